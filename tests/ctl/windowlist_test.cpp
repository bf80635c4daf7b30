// The window list: its entries, its place on the desktop and its keys.
#include <gtest/gtest.h>

#include "pm/ctl/windowlist.h"
#include "world.h"

namespace {

using namespace ctltest;
using pm::Rect;
using pm::test::Desktop;

// Checks the window list, the strip along the bottom of the desktop with an entry for each
// task-list frame. The tests make frames, then click entries or use Ctrl+Esc and the arrow keys,
// and look at which frame is active and which window has the focus. Those two differ while the
// list has the keyboard: the focus is on the list and the frame stays active. Entries have no
// windows that the tests can ask about, so their positions are computed from the font.
constexpr ULONG kFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;

// Starts with no frames, so each test decides which entries exist and in what order.
class WindowListTest : public ::testing::Test {
protected:
    WindowListTest() { register_client(d.hab()); }
    // Gives NULLHANDLE until a frame with FCF_TASKLIST has been made, so the handle is asked for
    // afresh at each use.
    HWND list() { return pm::ctl::window_list(false); }
    // A point on the face of entry i (entries start at the left, in the order frames were made).
    POINTL entry(int i) {
        const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYWINDOWLIST);
        FONTMETRICS fm{};
        const HPS hps = WinGetPS(list());
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        // An entry is 24 average characters wide with a gap of 2 before it. With 6-pixel
        // characters, w is 144 and entry 1 gives x = 2 + 146 + 4 = 152. This must agree with the
        // list's own layout.
        const LONG w = 24 * fm.lAveCharWidth, pad = 2;
        return d.to_desktop(list(), pad + i * (w + pad) + 4, cy / 2);
    }
    Desktop d;
};

TEST_F(WindowListTest, AppearsAlongTheBottomWithTheFirstTaskListFrame) {
    make_frame(kFlags & ~ULONG(FCF_TASKLIST), nullptr, "Not listed");
    EXPECT_EQ(list(), NULLHANDLE);
    const HWND frame = make_frame(kFlags, nullptr, "Listed");
    ASSERT_NE(list(), NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(list()));
    RECTL desk;
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    EXPECT_EQ(parent_rect(list()), (Rect{0, 0, desk.xRight, WinQuerySysValue(HWND_DESKTOP, SV_CYWINDOWLIST)}));
    WinDestroyWindow(frame);
    // Destroying the last listed frame takes the list off the screen, although an unlisted frame
    // is still there.
    EXPECT_FALSE(WinIsWindowVisible(list()));
}

TEST_F(WindowListTest, StaysOnTopOfTheFrames) {
    const HWND frame = make_frame(kFlags);
    // At y = 0 the frame overlaps the list's strip, so the stacking order matters.
    WinSetWindowPos(frame, NULLHANDLE, 10, 0, 300, 200, SWP_MOVE | SWP_SIZE);
    const HWND other = make_frame(kFlags, nullptr, "Other");
    WinSetActiveWindow(HWND_DESKTOP, frame);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), list());
    WinSetActiveWindow(HWND_DESKTOP, other);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), list());
}

TEST_F(WindowListTest, TheEntryOfTheActiveFrameLooksPressed) {
    const HWND one = make_frame(kFlags, nullptr, "One");
    make_frame(kFlags, nullptr, "Two");
    d.pump();
    auto face = [&](int i) {
        const POINTL p = entry(i);
        POINTL q = p;
        // entry() answers in desktop coordinates, while pixel() wants the list's own.
        WinMapWindowPoints(HWND_DESKTOP, list(), &q, 1);
        return d.pixel(list(), q.x, q.y);
    };
    // "Two" was made last and is active, so its entry has the lighter face until the activation
    // changes.
    EXPECT_EQ(face(0), sysclr(SYSCLR_BUTTONMIDDLE));
    EXPECT_EQ(face(1), sysclr(SYSCLR_BUTTONLIGHT));
    WinSetActiveWindow(HWND_DESKTOP, one);
    d.pump();
    EXPECT_EQ(face(0), sysclr(SYSCLR_BUTTONLIGHT));
    EXPECT_EQ(face(1), sysclr(SYSCLR_BUTTONMIDDLE));
}

TEST_F(WindowListTest, AClickSwitchesToTheFrameWithoutTheListTakingTheActivation) {
    HWND c1 = NULLHANDLE;
    const HWND one = make_frame(kFlags, &c1, "One");
    make_frame(kFlags, nullptr, "Two");
    d.pump();
    const POINTL p = entry(0);
    d.click(p.x, p.y);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), one);
    // The focus must end on the client and not stay on the list that was clicked.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c1);
}

TEST_F(WindowListTest, CtrlEscThenArrowsAndEnterSwitchFromTheKeyboard) {
    HWND c1 = NULLHANDLE, c2 = NULLHANDLE;
    make_frame(kFlags, &c1, "One");
    const HWND two = make_frame(kFlags, &c2, "Two");
    const HWND three = make_frame(kFlags, nullptr, "Three");
    // Makes the middle frame active, so that one step to the right from its entry reaches "Three".
    WinSetActiveWindow(HWND_DESKTOP, two);
    stroke(d, VK_ESC, 0, KC_CTRL);
    d.pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), two);
    stroke(d, VK_RIGHT);
    stroke(d, VK_ENTER);
    d.pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), three);

    // Esc gives the focus back to where it was.
    WinSetActiveWindow(HWND_DESKTOP, two);
    stroke(d, VK_ESC, 0, KC_CTRL);
    // The selection moves to "One", but Esc must drop that choice and not switch.
    stroke(d, VK_LEFT);
    stroke(d, VK_ESC);
    d.pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c2);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), two);
}

TEST_F(WindowListTest, EnterOnTheActiveFramesEntryGivesItTheKeyboardBack) {
    HWND c1 = NULLHANDLE;
    make_frame(kFlags, &c1, "One");
    stroke(d, VK_ESC, 0, KC_CTRL);
    // The frame is already active, so no change of activation can bring the focus back; choosing
    // the entry has to do it.
    stroke(d, VK_ENTER);
    d.pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c1);
}

TEST_F(WindowListTest, AClickOnTheFrameTakesTheKeyboardBackFromTheList) {
    HWND c1 = NULLHANDLE;
    const HWND one = make_frame(kFlags, &c1, "One");
    stroke(d, VK_ESC, 0, KC_CTRL);
    d.pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list());
    const POINTL p = centre(WinWindowFromID(one, FID_TITLEBAR));
    d.click(p.x, p.y);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c1);
}

}  // namespace
