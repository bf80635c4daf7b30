// Programs that do unexpected things from inside the window system's own calls: destroy windows
// from focus and destroy handlers, move them while they die, own themselves, nest without end,
// pass extreme rectangles. None of it may crash, hang, or reach a freed window (the sanitizer
// build runs these too).
#include <gtest/gtest.h>

#include <climits>

#include "pm/win/testing.h"
#include "support/desktop.h"

namespace pm::test {
namespace {

// Plants window procedures that call back into the window manager in the middle of its own work,
// then checks which windows are left. Each test gets a fresh 200 x 200 desktop from the fixture,
// which registers the classes and makes small visible windows. g_other is the one piece of state
// that outlives a test, so a test using the RunAway class sets it before it destroys anything.
HWND g_other = NULLHANDLE;  // what the procedures below act on

// Destroys itself when it loses the focus.
MRESULT EXPENTRY SelfDestroyOnBlurProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The low half of mp2 is zero when the focus is being lost. The default procedure still runs
    // afterwards, with a handle that has just been destroyed.
    if (msg == WM_SETFOCUS && !SHORT1FROMMP(mp2)) WinDestroyWindow(hwnd);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// On WM_DESTROY, moves itself to the desktop and destroys its old parent (g_other).
MRESULT EXPENTRY RunAwayProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DESTROY) {
        // The move has to come first: while this window is still a child of g_other, destroying
        // g_other would take it along in the ordinary way.
        WinSetParent(hwnd, HWND_DESKTOP, FALSE);
        WinDestroyWindow(g_other);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Robustness : ::testing::Test {
    Desktop desk{200, 200};
    void SetUp() override {
        WinRegisterClass(desk.hab(), "Plain", WinDefWindowProc, 0, 4);
        WinRegisterClass(desk.hab(), "Blur", SelfDestroyOnBlurProc, 0, 0);
        WinRegisterClass(desk.hab(), "RunAway", RunAwayProc, 0, 0);
    }
    // The parent is passed as the owner too. A failed creation comes back as NULLHANDLE, which the
    // nesting test uses to find the limit.
    HWND make(HWND parent, PCSZ cls = "Plain", LONG x = 0, LONG y = 0) {
        return WinCreateWindow(parent, cls, "", WS_VISIBLE, x, y, 20, 20, parent, HWND_TOP, 1, nullptr, nullptr);
    }
};

TEST_F(Robustness, AWindowThatDestroysItselfWhenItLosesTheFocusWhileBeingDestroyed) {
    HWND top = make(HWND_DESKTOP);
    HWND child = make(top, "Blur");
    // With the focus in the child, destroying the top window takes the focus away and so re-enters
    // WinDestroyWindow for a window already going down.
    WinSetFocus(HWND_DESKTOP, child);
    EXPECT_TRUE(WinDestroyWindow(top));
    EXPECT_FALSE(WinIsWindow(desk.hab(), top));
    EXPECT_FALSE(WinIsWindow(desk.hab(), child));
}

TEST_F(Robustness, AWindowThatLeavesItsDyingParentAndDestroysItIsNotKept) {
    HWND top = make(HWND_DESKTOP);
    g_other = top;
    HWND child = make(top, "RunAway");
    EXPECT_TRUE(WinDestroyWindow(child));
    EXPECT_FALSE(WinIsWindow(desk.hab(), child));
    EXPECT_FALSE(WinIsWindow(desk.hab(), top));
    // And a window dying with its parent cannot run away from it either.
    HWND parent = make(HWND_DESKTOP);
    // With no second window to destroy, the handler's attempt to change parents is tested alone.
    g_other = NULLHANDLE;
    HWND kid = make(parent, "RunAway");
    EXPECT_TRUE(WinDestroyWindow(parent));
    EXPECT_FALSE(WinIsWindow(desk.hab(), kid)) << "no window survives its parent's destruction";
}

TEST_F(Robustness, OwnerChainsNeverCloseIntoACycle) {
    HWND a = make(HWND_DESKTOP), b = make(HWND_DESKTOP), c = make(HWND_DESKTOP);
    EXPECT_TRUE(WinSetOwner(b, a));
    EXPECT_TRUE(WinSetOwner(c, b));
    EXPECT_FALSE(WinSetOwner(a, c));
    EXPECT_FALSE(WinSetOwner(a, a));
    ULONG rgb = 0xFF;
    EXPECT_TRUE(WinSetPresParam(a, PP_BACKGROUNDCOLOR, 4, &rgb));
    ULONG got = 0;
    // Only a has the colour, so the query has to climb from c through b to a. A cycle of owners
    // would give this climb no end.
    EXPECT_EQ(WinQueryPresParam(c, PP_BACKGROUNDCOLOR, 0, nullptr, 4, &got, 0), 4u);
    EXPECT_EQ(got, 0xFFu);
}

TEST_F(Robustness, MovingAWindowToAnotherParentEndsItsOpenPresentationSpaces) {
    HWND top = make(HWND_DESKTOP);
    HWND other = make(HWND_DESKTOP, "Plain", 100, 100);
    HPS hps = WinGetPS(top);
    ASSERT_TRUE(hps);
    ASSERT_TRUE(WinSetParent(top, other, TRUE));
    RECTL r{0, 0, 10, 10};
    EXPECT_FALSE(WinFillRect(hps, &r, CLR_RED)) << "the PS drew on a surface the window no longer has";
    EXPECT_FALSE(WinReleasePS(hps));
}

TEST_F(Robustness, NestingStopsAtAFixedDepth) {
    HWND parent = make(HWND_DESKTOP);
    int made = 1;
    for (; made < 1000; ++made) {
        // Each level adds 1 << 23 = 8388608 to both coordinates, except the first window, which
        // stands at 0,0. Hence the kMaxWindowDepth - 1 offsets in the sum below.
        HWND next = make(parent, "Plain", 1 << 23, 1 << 23);
        if (!next) break;
        parent = next;
    }
    EXPECT_EQ(made, kMaxWindowDepth);
    POINTL p{INT_MAX, INT_MIN};
    EXPECT_TRUE(WinMapWindowPoints(parent, HWND_DESKTOP, &p, 1));
    EXPECT_EQ(p.x, INT_MAX) << "saturated, not wrapped";
    EXPECT_EQ(p.y, INT_MIN + (kMaxWindowDepth - 1) * (1 << 23));
    desk.pump();
}

TEST_F(Robustness, ExtremeRectanglesSaturate) {
    RECTL r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_TRUE(WinOffsetRect(NULLHANDLE, &r, 10, -10));
    EXPECT_EQ(r.xRight, INT_MAX);
    EXPECT_EQ(r.yBottom, INT_MIN);
    // The left edge went to INT_MIN + 10 above and now moves back by 5, while the right edge stays
    // pinned at INT_MAX.
    EXPECT_TRUE(WinInflateRect(NULLHANDLE, &r, 5, 5));
    EXPECT_EQ(r.xLeft, INT_MIN + 5);
    EXPECT_EQ(r.xRight, INT_MAX);
    HWND top = make(HWND_DESKTOP);
    // A child at 5,5 makes the calls below carry the extreme rectangle into a second coordinate
    // system.
    make(top, "Plain", 5, 5);
    RECTL all{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_TRUE(WinValidateRect(top, &all, TRUE));
    EXPECT_TRUE(WinInvalidateRect(top, &all, TRUE));
    desk.pump();
}

TEST_F(Robustness, TheWindowSystemsOwnRecordsAreOutOfThePrograms) {
    HWND st = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "text", WS_VISIBLE | SS_TEXT, 0, 0, 60, 20, NULLHANDLE,
                              HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(st);
    EXPECT_TRUE(WinSetWindowPtr(st, QWL_USER, &g_other)) << "QWL_USER stays the program's";
    EXPECT_FALSE(WinSetWindowULong(st, 8, 0x12345678));
    // Painting makes the control use its own data, which must leave the program's pointer as it
    // was.
    WinInvalidateRect(st, nullptr, FALSE);
    desk.pump();
    EXPECT_EQ(WinQueryWindowPtr(st, QWL_USER), &g_other);
}

}  // namespace
}  // namespace pm::test
