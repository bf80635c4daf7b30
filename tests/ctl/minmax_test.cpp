// Minimising, maximising and restoring: the buttons, the title bar, the window list and the
// positions they lead to.
#include <gtest/gtest.h>

#include "pm/ctl/framegeom.h"
#include "pm/ctl/windowlist.h"
#include "pm/win/testing.h"
#include "world.h"

namespace {

using namespace ctltest;
using pm::Rect;
using pm::test::Desktop;

// There is no shell flag here, so the frame starts empty and the fixture places it itself.
constexpr ULONG kFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;

// Each test starts with one active frame at {200, 200, 600, 500}, the rectangle that restoring has
// to bring back. The frame is placed after creation and the queue is pumped, so clicks and pixel
// reads find a painted frame.
class MinMaxTest : public ::testing::Test {
protected:
    MinMaxTest() {
        register_client(d.hab());
        frame = make_frame(kFlags, &client);
        WinSetWindowPos(frame, NULLHANDLE, 200, 200, 400, 300, SWP_MOVE | SWP_SIZE);
        d.pump();
    }
    // The min/max buttons: the minimise button at the left, the maximise (or restore) one right.
    POINTL button(int i) {
        // The control is looked up and converted anew on each call, because maximising and
        // restoring move it. Do not keep the point across a change of size.
        const HWND mm = WinWindowFromID(frame, FID_MINMAX);
        const LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
        // This is the middle of button i across: with buttons 20 wide, button 1 is hit at x = 30.
        return d.to_desktop(mm, i * w + w / 2, 10);
    }
    // The expected rectangle is worked out from the current work area, so it stays right after the
    // desktop changes size. The sizing border lies just outside the area on each side.
    Rect maximized() {
        const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
        const Rect work = pm::ctl::work_area();
        return {work.x0 - b, work.y0 - b, work.x1 + b, work.y1 + b};
    }
    Desktop d;
    HWND frame = NULLHANDLE, client = NULLHANDLE;
};

TEST_F(MinMaxTest, MaximiseFillsTheWorkAreaAndRestoreComesBack) {
    const POINTL max = button(1);
    d.click(max.x, max.y);
    EXPECT_TRUE(style_of(frame) & WS_MAXIMIZED);
    EXPECT_EQ(parent_rect(frame), maximized());
    // The work area leaves the window list free.
    EXPECT_EQ(pm::ctl::work_area().y0, WinQuerySysValue(HWND_DESKTOP, SV_CYWINDOWLIST));

    // The same button is now the restore button.
    const POINTL restore = button(1);
    // The point had to be taken again after maximising, since the button moved with the frame's
    // right edge.
    d.click(restore.x, restore.y);
    EXPECT_FALSE(style_of(frame) & WS_MAXIMIZED);
    EXPECT_EQ(parent_rect(frame), (Rect{200, 200, 600, 500}));
}

TEST_F(MinMaxTest, TheRestoreButtonLooksDifferentFromTheMaximiseButton) {
    const HWND mm = WinWindowFromID(frame, FID_MINMAX);
    const LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    // This copies the pixels of the right-hand button only: x starts at w, past the minimise
    // button, and 20 rows are read.
    auto glyph = [&] {
        std::vector<uint32_t> px;
        for (LONG y = 0; y < 20; ++y)
            for (LONG x = 0; x < w; ++x) px.push_back(d.pixel(mm, w + x, y));
        return px;
    };
    const auto before = glyph();
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    // The glyph is read from the screen, so the repaint has to happen before the comparison. The
    // same holds after restoring.
    d.pump();
    EXPECT_NE(glyph(), before);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    d.pump();
    EXPECT_EQ(glyph(), before);
}

// Two presses with no time passing between them make the double click.
TEST_F(MinMaxTest, ADoubleClickOnTheTitleBarMaximisesAndRestores) {
    const POINTL p = centre(WinWindowFromID(frame, FID_TITLEBAR));
    d.press(p.x, p.y);
    d.release(p.x, p.y);
    d.press(p.x, p.y);
    d.release(p.x, p.y);
    d.pump();
    EXPECT_TRUE(style_of(frame) & WS_MAXIMIZED);
    // Letting a second go by keeps the next press from being paired with the earlier clicks.
    d.advance(1000);
    // The title bar is somewhere else now that the frame is maximised, so its centre is taken
    // again.
    const POINTL q = centre(WinWindowFromID(frame, FID_TITLEBAR));
    d.press(q.x, q.y);
    d.release(q.x, q.y);
    d.press(q.x, q.y);
    d.release(q.x, q.y);
    d.pump();
    EXPECT_EQ(parent_rect(frame), (Rect{200, 200, 600, 500}));
}

TEST_F(MinMaxTest, MinimiseHidesTheFrameAndTheWindowListRestoresIt) {
    const HWND other = make_frame(kFlags, nullptr, "Other");
    // This frame starts at x = 650, right of the first one's edge at 600, so neither covers the
    // other's buttons.
    WinSetWindowPos(other, NULLHANDLE, 650, 100, 300, 200, SWP_MOVE | SWP_SIZE);
    // Creating the second frame made it active. The first must be active again so that minimising
    // it has an activation to hand over.
    WinSetActiveWindow(HWND_DESKTOP, frame);
    d.pump();

    const POINTL min = button(0);
    d.click(min.x, min.y);
    EXPECT_TRUE(style_of(frame) & WS_MINIMIZED);
    EXPECT_FALSE(WinIsWindowVisible(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other);

    // Its entry is still in the list, first (frames are listed in the order they were made).
    const HWND list = pm::ctl::window_list(false);
    ASSERT_NE(list, NULLHANDLE);
    const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYWINDOWLIST);
    // The point lies 20 pixels in from the list's left end, inside the first entry. That entry
    // belongs to the fixture's frame because it was created before the other one.
    const POINTL entry = d.to_desktop(list, 20, cy / 2);
    d.click(entry.x, entry.y);
    EXPECT_FALSE(style_of(frame) & WS_MINIMIZED);
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_EQ(parent_rect(frame), (Rect{200, 200, 600, 500}));
}

// Alt+F9 minimises from the keyboard. With no other frame to activate, the focus must go to the
// window list, or Enter would have nowhere to act and the frame could not be brought back without
// the mouse.
TEST_F(MinMaxTest, MinimisingTheLastFrameGivesTheKeyboardToTheWindowList) {
    stroke(d, VK_F9, 0, KC_ALT);
    d.pump();
    EXPECT_FALSE(WinIsWindowVisible(frame));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), pm::ctl::window_list(false));
    stroke(d, VK_ENTER);
    d.pump();
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

// Restoring undoes one step at a time: from minimised to maximised, then from maximised to the
// normal place. The normal rectangle therefore has to survive both changes and must not be
// overwritten by the maximised one.
TEST_F(MinMaxTest, AFrameMinimisedWhileMaximisedComesBackMaximised) {
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_FALSE(WinIsWindowVisible(frame));
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_TRUE(style_of(frame) & WS_MAXIMIZED);
    EXPECT_EQ(parent_rect(frame), maximized());
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(parent_rect(frame), (Rect{200, 200, 600, 500}));
}

// Showing the window must not bypass the minimised state, or it would be visible with WS_MINIMIZED
// still set.
TEST_F(MinMaxTest, AMinimisedFrameIsShownOnlyByRestoringIt) {
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    WinShowWindow(frame, TRUE);
    EXPECT_FALSE(WinIsWindowVisible(frame));
    EXPECT_TRUE(style_of(frame) & WS_MINIMIZED);
}

TEST_F(MinMaxTest, SettingAMaximisedFrameToItsOwnRectangleKeepsItMaximised) {
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    const Rect r = parent_rect(frame);
    // The call takes a width and height, not the far corner. A move that changes nothing must not
    // count as leaving the maximised state.
    WinSetWindowPos(frame, NULLHANDLE, r.x0, r.y0, r.width(), r.height(), SWP_MOVE | SWP_SIZE);
    EXPECT_TRUE(style_of(frame) & WS_MAXIMIZED);
    // Moved anywhere else by the program, it is no longer maximised.
    WinSetWindowPos(frame, NULLHANDLE, 10, 30, 300, 200, SWP_MOVE | SWP_SIZE);
    EXPECT_FALSE(style_of(frame) & WS_MAXIMIZED);
    EXPECT_EQ(parent_rect(frame), (Rect{10, 30, 310, 230}));
}

TEST_F(MinMaxTest, AFrameWithoutButtonsIgnoresTheCommands) {
    const HWND plain = make_frame(FCF_TITLEBAR | FCF_SIZEBORDER, nullptr, "Plain");
    WinSetWindowPos(plain, NULLHANDLE, 10, 30, 300, 200, SWP_MOVE | SWP_SIZE);
    // The commands are sent straight to the frame, as there is no button to press. WinSendMsg
    // returns after the message is handled, so the result can be checked without pumping.
    WinSendMsg(plain, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
    WinSendMsg(plain, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr);
    EXPECT_EQ(parent_rect(plain), (Rect{10, 30, 310, 230}));
    EXPECT_TRUE(WinIsWindowVisible(plain));
}

TEST_F(MinMaxTest, MaximisedFramesFollowTheDesktopSize) {
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    d.client().resize_desktop(800, 600);
    // maximized() is evaluated after the resize and so gives the rectangle for the new desktop.
    // The frame has to follow without another SWP_MAXIMIZE.
    EXPECT_EQ(parent_rect(frame), maximized());
    EXPECT_EQ(parent_rect(pm::ctl::window_list(false)).width(), 800);
}

}  // namespace
