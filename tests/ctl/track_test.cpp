// Moving and sizing a frame: by dragging, from the keyboard and from the system menu.
#include <gtest/gtest.h>

#include "world.h"

namespace {

using namespace ctltest;
using pm::Rect;
using pm::test::Desktop;

// Moves and sizes a real frame through the whole input path and compares the final rectangle.
// Tracking starts from a press on the title bar or border, from Alt+F7 or Alt+F8, or from a system
// menu item, and ends with a release, a press, Enter or Esc. Input is queued first and pumped
// afterwards, so the tracking loop finds the later events waiting. The frame starts at 200, 200 to
// 600, 500, and the expected rectangles are worked out from there.
constexpr ULONG kFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;

// Gives each test an active frame of 400x300 at 200, 200, with its messages already processed.
class TrackTest : public ::testing::Test {
protected:
    TrackTest() {
        register_client(d.hab());
        frame = make_frame(kFlags, &client);
        WinSetWindowPos(frame, NULLHANDLE, 200, 200, 400, 300, SWP_MOVE | SWP_SIZE);
        d.pump();
    }
    Desktop d;
    HWND frame = NULLHANDLE, client = NULLHANDLE;
};

TEST_F(TrackTest, DraggingTheTitleBarMovesTheFrame) {
    const POINTL p = centre(WinWindowFromID(frame, FID_TITLEBAR));
    d.press(p.x, p.y);
    d.move(p.x + 10, p.y - 5);
    // The release is 30 right and 20 down from the press, and that total decides the result: 200 +
    // 30 = 230 and 200 - 20 = 180. The earlier move must not be added to it.
    d.release(p.x + 30, p.y - 20);
    d.pump();
    EXPECT_EQ(parent_rect(frame), (Rect{230, 180, 630, 480}));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(TrackTest, AClickOnTheTitleBarWithoutMovingLeavesTheFrameWhereItIs) {
    const POINTL p = centre(WinWindowFromID(frame, FID_TITLEBAR));
    d.click(p.x, p.y);
    EXPECT_EQ(parent_rect(frame), (Rect{200, 200, 600, 500}));
}

TEST_F(TrackTest, DraggingTheBorderOrACornerSizesTheFrame) {
    struct Case {
        POINTL at;  // frame coordinates
        LONG dx, dy;
        Rect want;
    } cases[] = {
        {{398, 150}, 50, 30, {200, 200, 650, 500}},    // right edge: width only
        {{1, 150}, -20, 0, {180, 200, 600, 500}},      // left edge
        {{200, 1}, 0, -40, {200, 160, 600, 500}},      // bottom edge
        {{1, 1}, 10, 10, {210, 210, 600, 500}},        // bottom-left corner: both
        {{399, 299}, 5, 7, {200, 200, 605, 507}},      // top-right corner
    };
    for (const Case& c : cases) {
        // Each case counts from the starting rectangle, so the previous case's sizing has to be
        // undone.
        WinSetWindowPos(frame, NULLHANDLE, 200, 200, 400, 300, SWP_MOVE | SWP_SIZE);
        const POINTL p = d.to_desktop(frame, c.at.x, c.at.y);
        d.press(p.x, p.y);
        // There is no move in between, so the release position itself must be applied. In the
        // first case its dy of 30 is ignored, because only the right edge is held.
        d.release(p.x + c.dx, p.y + c.dy);
        d.pump();
        EXPECT_EQ(parent_rect(frame), c.want) << c.at.x << "," << c.at.y;
    }
}

TEST_F(TrackTest, SizingStopsAtTheMinimumTrackingSize) {
    const POINTL p = d.to_desktop(frame, 1, 1);
    d.press(p.x, p.y);
    d.release(p.x + 1000, p.y + 1000);
    d.pump();
    const Rect r = parent_rect(frame);
    EXPECT_EQ(r.width(), WinQuerySysValue(HWND_DESKTOP, SV_CXMINTRACK));
    EXPECT_EQ(r.height(), WinQuerySysValue(HWND_DESKTOP, SV_CYMINTRACK));
    // The bottom-left corner is dragged, so the opposite corner must stay put even when the
    // minimum size stops the drag.
    EXPECT_EQ(r.x1, 600);
    EXPECT_EQ(r.y1, 500);
}

TEST_F(TrackTest, TheClientFollowsTheSizeAsItChanges) {
    const POINTL p = d.to_desktop(frame, 398, 150);
    d.press(p.x, p.y);
    d.release(p.x + 50, p.y);
    d.pump();
    RECTL r;
    WinQueryWindowRect(client, &r);
    // 400 + 50 = 450 is the new frame width, less a sizing border on each side.
    EXPECT_EQ(r.xRight, 450 - 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER));
}

TEST_F(TrackTest, TheBorderShowsTheSizingPointer) {
    struct Case {
        POINTL at;
        LONG sptr;
    } cases[] = {{{398, 150}, SPTR_SIZEWE}, {{200, 1}, SPTR_SIZENS}, {{1, 1}, SPTR_SIZENESW}, {{1, 299}, SPTR_SIZENWSE}};
    for (const Case& c : cases) {
        const POINTL p = d.to_desktop(frame, c.at.x, c.at.y);
        // No button is pressed: moving over the border is enough to change the pointer.
        d.move(p.x, p.y);
        d.pump();
        EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, c.sptr, FALSE)) << c.at.x;
    }
}

TEST_F(TrackTest, AltF7MovesWithTheArrowKeysUntilEnter) {
    stroke(d, VK_F7, 0, KC_ALT);
    stroke(d, VK_RIGHT);
    stroke(d, VK_RIGHT);
    stroke(d, VK_DOWN);
    stroke(d, VK_LEFT, 0, KC_CTRL);  // Ctrl: one pixel
    stroke(d, VK_ENTER);
    d.pump();
    // Arrows step by 8 and Ctrl with an arrow by 1: x is 200 + 8 + 8 - 1 = 215 and y is 200 - 8 =
    // 192.
    EXPECT_EQ(parent_rect(frame), (Rect{215, 192, 615, 492}));
}

TEST_F(TrackTest, EscPutsTheFrameBackWhereItWas) {
    stroke(d, VK_F7, 0, KC_ALT);
    stroke(d, VK_RIGHT);
    stroke(d, VK_UP);
    stroke(d, VK_ESC);
    d.pump();
    // The right and up steps alone would have left the frame at 208, 208.
    EXPECT_EQ(parent_rect(frame), (Rect{200, 200, 600, 500}));
}

TEST_F(TrackTest, AltF8SizesTheEdgeTheFirstArrowPicks) {
    stroke(d, VK_F8, 0, KC_ALT);
    stroke(d, VK_LEFT);   // picks the left edge
    stroke(d, VK_LEFT);   // and moves it out
    stroke(d, VK_UP);     // picks the top edge
    stroke(d, VK_DOWN);   // and moves it in
    stroke(d, VK_ENTER);
    d.pump();
    // The first arrow on each axis only chooses an edge; the second moves it by 8. The left edge
    // goes from 200 to 192 and the top edge from 500 to 492.
    EXPECT_EQ(parent_rect(frame), (Rect{192, 200, 600, 492}));
}

TEST_F(TrackTest, KeyboardTrackingFollowsTheMouseTooAndEndsWithAClick) {
    stroke(d, VK_F7, 0, KC_ALT);
    // The first move only tells the tracker where the pointer is. The second is 20 right and 10
    // down from it, which puts the frame at 220, 190.
    d.move(500, 300);
    d.move(520, 290);
    // With keyboard tracking it is the press that ends the track, not the release.
    d.press(520, 290);
    d.release(520, 290);
    d.pump();
    EXPECT_EQ(parent_rect(frame), (Rect{220, 190, 620, 490}));
}

TEST_F(TrackTest, MoveAndSizeFromTheSystemMenu) {
    // Alt+Space opens the menu on its first enabled item, Move.
    stroke(d, VK_SPACE, ' ', KC_ALT);
    // This Enter chooses Move and starts tracking; the one after the arrow accepts the new
    // position.
    stroke(d, VK_ENTER);
    stroke(d, VK_UP);
    stroke(d, VK_ENTER);
    d.pump();
    EXPECT_EQ(parent_rect(frame), (Rect{200, 208, 600, 508}));

    // "s" chooses Size.
    stroke(d, VK_SPACE, ' ', KC_ALT);
    stroke(d, 0, 's');
    // Picks the right edge without moving it, so the two arrows widen the frame by 8 only, to 608.
    stroke(d, VK_RIGHT);
    stroke(d, VK_RIGHT);
    stroke(d, VK_ENTER);
    d.pump();
    EXPECT_EQ(parent_rect(frame), (Rect{200, 208, 608, 508}));
}

TEST_F(TrackTest, AMaximisedFrameDoesNotMove) {
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    const Rect before = parent_rect(frame);
    const POINTL p = centre(WinWindowFromID(frame, FID_TITLEBAR));
    d.press(p.x, p.y);
    d.release(p.x + 30, p.y - 30);
    // The keyboard route is tried after the drag, so one comparison at the end covers both.
    stroke(d, VK_F7, 0, KC_ALT);
    stroke(d, VK_RIGHT);
    stroke(d, VK_ENTER);
    d.pump();
    EXPECT_EQ(parent_rect(frame), before);
}

}  // namespace
