// The focus cue of GradButton: where its rectangle lies, and the pixels a button shows once a key
// has moved the focus to it, against those it shows without the cue.
#include <gtest/gtest.h>

#include <vector>

#include "focuscue.h"
#include "world.h"

namespace buttons_test {
namespace {

TEST(FocusCueFrame, SidesClearTheOutlineAndTheRoundedEnds) {
    struct Case {
        LONG cx, cy;
        ULONG flStyle;
        BOOL fRoom;
        RECTL rcl;  // the sides, inclusive
    } const cases[] = {
        {36, 18, 0, TRUE, {2, 2, 33, 15}},
        {36, 18, GBS_OPENRIGHT, TRUE, {2, 2, 33, 15}},           // an open end keeps the inset
        {36, 36, GBS_ICON | GBS_OPENLEFT, TRUE, {2, 2, 33, 33}},
        {72, 18, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, TRUE, {9, 2, 62, 15}},  // the ends' centres
        {100, 35, GBS_ROUNDLEFT, TRUE, {17, 2, 97, 32}},
        {5, 5, 0, TRUE, {2, 2, 2, 2}},                            // one dot
        {4, 5, 0, FALSE, {}},
        {5, 4, 0, FALSE, {}},
        {0, 0, 0, FALSE, {}},
        {20, 36, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, FALSE, {}},      // the ends overlap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cx << " x " << c.cy << " style " << c.flStyle);
        RECTL rcl{};
        EXPECT_EQ(ButtonFocusCueFrame(c.cx, c.cy, c.flStyle, &rcl), c.fRoom);
        if (!c.fRoom)
            continue;
        EXPECT_EQ(rcl.xLeft, c.rcl.xLeft);
        EXPECT_EQ(rcl.yBottom, c.rcl.yBottom);
        EXPECT_EQ(rcl.xRight, c.rcl.xRight);
        EXPECT_EQ(rcl.yTop, c.rcl.yTop);
    }
}

TEST(FocusCueFrame, DotsAlternateOnTheSidesOutsideTheLabelBox) {
    const RECTL rclCue = {2, 2, 33, 15};
    const RECTL rclLabel = {12, 1, 24, 17};  // right and top exclusive
    struct Case {
        LONG x, y;
        BOOL fDot;
    } const cases[] = {
        {2, 2, TRUE},   {3, 2, FALSE}, {4, 2, TRUE},  {2, 3, FALSE}, {2, 4, TRUE},
        {33, 15, TRUE}, {33, 14, FALSE}, {32, 15, FALSE},
        {11, 15, TRUE}, {13, 15, FALSE}, {10, 2, TRUE}, {12, 2, FALSE}, {22, 2, FALSE}, {24, 2, TRUE},  // the label
        {6, 6, FALSE},                                                                 // inside
        {1, 1, FALSE},  {34, 2, FALSE}, {2, 16, FALSE},                                 // outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonFocusCueDot(&rclCue, &rclLabel, c.x, c.y), c.fDot) << c.x << ", " << c.y;
}

TEST(FocusCueFrame, TheLabelBoxSpansAdvanceAndCell) {
    POINTL aptl[TXTBOX_COUNT] = {{0, 12}, {0, -4}, {9, 12}, {9, -4}, {10, 0}};
    RECTL rcl = ButtonTextBoxRect(POINTL{20, 5}, aptl);
    EXPECT_EQ(rcl.xLeft, 20);
    EXPECT_EQ(rcl.xRight, 30);
    EXPECT_EQ(rcl.yBottom, 1);
    EXPECT_EQ(rcl.yTop, 17);
}

// Moves the focus to the window in its window word 0 when a key reaches it, as a program's Tab
// handling does.
MRESULT EXPENTRY FocusMoverProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP)) {
        WinSetFocus(HWND_DESKTOP, WinQueryWindowULong(hwnd, 0));
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class FocusCue : public ButtonWorld {
protected:
    void SetUp() override {
        ButtonWorld::SetUp();
        WinRegisterClass(desk.hab(), "FocusMover", FocusMoverProc, 0, 4);
        hwndMover = WinCreateWindow(hwndOwner, "FocusMover", "", WS_VISIBLE, 400, 300, 20, 20, hwndOwner,
                                    HWND_TOP, 99, nullptr, nullptr);
        ASSERT_NE(hwndMover, NULLHANDLE);
    }
    std::vector<uint32_t> Pixels(HWND hwnd, LONG cx, LONG cy) {
        desk.pump();
        std::vector<uint32_t> px;
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x) px.push_back(desk.pixel(hwnd, x, y));
        return px;
    }
    // The key that moves the focus to hwnd, as a keyboard user gives it.
    void Tab(HWND hwnd) {
        WinSetWindowULong(hwndMover, 0, hwnd);
        WinSetFocus(HWND_DESKTOP, hwndMover);
        desk.key_down(VK_TAB, '\t');
        desk.key_up(VK_TAB, '\t');
        desk.pump();
        ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), hwnd);
        ASSERT_TRUE(WinQueryFocusCue(HWND_DESKTOP));
    }
    HWND hwndMover = NULLHANDLE;
};

TEST_F(FocusCue, DotsInTheTextColourClearOfOutlineAndLabel) {
    struct Case {
        ULONG flStyle;
        PCSZ pszText;
        LONG cx, cy;
    } const cases[] = {
        {0, "Go", 100, 36},
        {GBS_OPENRIGHT, "<", 36, 18},
        {GBS_ROUNDLEFT | GBS_ROUNDRIGHT, "About", 72, 18},
        {GBS_ROUNDLEFT, "Wide label", 120, 25},
        {GBS_ICON | GBS_OPENLEFT, "100", 36, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pszText << " style " << c.flStyle);
        HWND hwnd = Create(c.flStyle, c.pszText, c.cx, c.cy);
        ASSERT_NE(hwnd, NULLHANDLE);
        // A red body sets the body apart from the outline's white and grey and the black label.
        WinSendMsg(hwnd, GBM_SETCOLOR, MPFROMLONG(0x00FF0000), 0);
        const std::vector<uint32_t> plain = Pixels(hwnd, c.cx, c.cy);

        Tab(hwnd);
        const std::vector<uint32_t> cued = Pixels(hwnd, c.cx, c.cy);
        auto at = [&](const std::vector<uint32_t>& v, LONG x, LONG y) { return v[size_t(y * c.cx + x)]; };
        auto outline_or_label = [&](LONG x, LONG y) {
            const uint32_t p = at(plain, x, y);
            const bool body = (p & 0x00FFFF) == 0 && (p >> 16) != 0;
            return !body;
        };
        int dots = 0;
        for (LONG y = 0; y < c.cy; ++y)
            for (LONG x = 0; x < c.cx; ++x) {
                if (at(cued, x, y) == at(plain, x, y))
                    continue;
                ++dots;
                ASSERT_EQ(at(cued, x, y), 0x000000u) << "at " << x << ", " << y;
                ASSERT_EQ((x + y) % 2, 0) << "at " << x << ", " << y;
                // Only body pixels change, and none that borders the outline or the label.
                for (LONG dy = -1; dy <= 1; ++dy)
                    for (LONG dx = -1; dx <= 1; ++dx) {
                        const LONG u = x + dx, v = y + dy;
                        ASSERT_TRUE(u >= 0 && v >= 0 && u < c.cx && v < c.cy) << "at " << x << ", " << y;
                        ASSERT_FALSE(outline_or_label(u, v)) << "at " << x << ", " << y << " next to " << u << ", " << v;
                    }
            }
        EXPECT_GT(dots, 10);

        // The next press of the mouse, anywhere, takes the cue away: the button is as it was.
        const POINTL p = desk.to_desktop(hwndOwner, 5, 5);
        desk.press(p.x, p.y);
        desk.release(p.x, p.y);
        desk.pump();
        EXPECT_FALSE(WinQueryFocusCue(HWND_DESKTOP));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwnd);
        EXPECT_EQ(Pixels(hwnd, c.cx, c.cy), plain);
        WinDestroyWindow(hwnd);
    }
}

TEST_F(FocusCue, OnlyTheFocusedButtonShowsIt) {
    HWND hwndA = Create(0, "A", 60, 30, 1, 20, 20);
    HWND hwndB = Create(0, "B", 60, 30, 2, 100, 20);
    const std::vector<uint32_t> plainA = Pixels(hwndA, 60, 30), plainB = Pixels(hwndB, 60, 30);
    Tab(hwndA);
    EXPECT_NE(Pixels(hwndA, 60, 30), plainA);
    EXPECT_EQ(Pixels(hwndB, 60, 30), plainB);
    Tab(hwndB);
    EXPECT_EQ(Pixels(hwndA, 60, 30), plainA);
    EXPECT_NE(Pixels(hwndB, 60, 30), plainB);
    // Pressed by the space bar it keeps the cue; a disabled one draws it grey.
    desk.key_down(VK_SPACE, ' ');
    desk.pump();
    EXPECT_EQ(desk.pixel(hwndB, 2, 2), 0x000000u);
    desk.key_up(VK_SPACE, ' ');
    WinEnableWindow(hwndB, FALSE);
    desk.pump();
    EXPECT_EQ(desk.pixel(hwndB, 2, 2), 0x888888u);
}

}  // namespace
}  // namespace buttons_test
