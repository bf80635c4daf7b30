// Windows: creation, WM_CREATE failure, destruction order, handle reuse, words, text.
#include <gtest/gtest.h>

#include <cstring>

#include "support/desktop.h"
#include "support/recorder.h"
#include "pm/win/testing.h"

namespace pm::test {
namespace {

// WinCreateWindow of a window whose WM_CREATE makes a child and then refuses: the child gets
// WM_CREATE and, when its parent's creation fails, WM_DESTROY.
const Expect kRefusedCreationSeq[] = {sent(WM_CREATE), sent(WM_DESTROY)};
// WinSetWindowText, then WinQueryWindowTextLength and WinQueryWindowText: one window-parameter
// message each.
const Expect kTextRoundTripSeq[] = {sent(WM_SETWINDOWPARAMS), sent(WM_QUERYWINDOWPARAMS), sent(WM_QUERYWINDOWPARAMS)};

// Window procedure of the "Refuse" class. It never touches the recorder, so in the refusal test
// the log holds only what its "Rec" child received.
MRESULT EXPENTRY RefuseCreateProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        // A child made during WM_CREATE must go too when creation is refused.
        WinCreateWindow(hwnd, "Rec", "child", WS_VISIBLE, 0, 0, 5, 5, hwnd, HWND_TOP, 7, nullptr, nullptr);
        // A nonzero reply to WM_CREATE cancels the creation, and WinCreateWindow then returns
        // NULLHANDLE to its caller.
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Each test gets its own desktop and recorder. Members are built in the order declared and
// destroyed in reverse, so the desktop is there before the recorder and outlives it.
struct WindowTest : ::testing::Test {
    Desktop desk{200, 200};
    Recorder rec;
    void SetUp() override {
        Recorder::register_class(desk.hab(), "Rec");
        WinRegisterClass(desk.hab(), "Refuse", RefuseCreateProc, 0, 0);
    }
    // The parent is passed as the owner too, which TreeQueriesFollowZOrder relies on for QW_OWNER.
    // HWND_TOP puts each new window above its siblings.
    HWND make(HWND parent, ULONG id, LONG x = 0, LONG y = 0, LONG cx = 50, LONG cy = 50, PCSZ text = "w") {
        return WinCreateWindow(parent, "Rec", text, WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, id, nullptr,
                               nullptr);
    }
};

TEST_F(WindowTest, CreateDeliversCreateStructBeforeReturning) {
    HWND w = make(HWND_DESKTOP, 3, 10, 20, 30, 40, "hello");
    ASSERT_TRUE(w);
    // No message loop has run, so a WM_CREATE in the log can only have been delivered inside
    // WinCreateWindow.
    auto created = rec.filtered({WM_CREATE});
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].how, How::Sent);
    EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 3);
    RECTL r;
    // The rectangle is in the window's own coordinates with its origin at 0, so the right edge is
    // the width 30, not 10 + 30.
    WinQueryWindowRect(w, &r);
    EXPECT_EQ(r.xRight, 30);
    EXPECT_EQ(r.yTop, 40);
    char buf[16];
    // The count returned leaves out the terminating zero: 5 for "hello".
    EXPECT_EQ(WinQueryWindowText(w, sizeof buf, buf), 5);
    EXPECT_STREQ(buf, "hello");
}

TEST_F(WindowTest, RefusedCreationLeavesNothingBehind) {
    // Compared with the count afterwards rather than with a fixed number, so windows that the
    // desktop itself may have don't matter.
    const size_t before = pm::testing::window_count();
    HWND w = WinCreateWindow(HWND_DESKTOP, "Refuse", "", WS_VISIBLE, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
    EXPECT_EQ(w, NULLHANDLE);
    EXPECT_EQ(pm::testing::window_count(), before);
    EXPECT_TRUE(rec.matches(kRefusedCreationSeq));
}

// WM_DESTROY goes down the tree, so a window hears of its end before its children do. Destroying
// the parent is enough to make all three handles invalid.
TEST_F(WindowTest, DestroySendsDestroyParentFirstAndInvalidatesHandles) {
    HWND parent = make(HWND_DESKTOP, 1);
    HWND child = make(parent, 2);
    HWND grandchild = make(child, 3);
    rec.clear();
    ASSERT_TRUE(WinDestroyWindow(parent));
    auto d = rec.filtered({WM_DESTROY});
    // Must stop the test on a wrong count, because the lines below index up to d[2].
    ASSERT_EQ(d.size(), 3u) << rec.dump();
    EXPECT_EQ(d[0].hwnd, parent);
    EXPECT_EQ(d[1].hwnd, child);
    EXPECT_EQ(d[2].hwnd, grandchild);
    for (HWND h : {parent, child, grandchild}) EXPECT_FALSE(WinIsWindow(desk.hab(), h));
}

TEST_F(WindowTest, StaleHandleNeverReachesANewWindowAndEveryCallFailsCleanly) {
    HWND old = make(HWND_DESKTOP, 1);
    WinDestroyWindow(old);
    // Made after the old window is gone, when its place could be reused. The new handle must still
    // differ, or the calls below would act on this window.
    HWND fresh = make(HWND_DESKTOP, 2);
    ASSERT_NE(old, fresh);
    rec.clear();
    // The other arguments are usable, so that the stale handle is the reason for each failure.
    RECTL r{};
    POINTL p{1, 1};
    EXPECT_EQ(WinSendMsg(old, WM_USER, 0, 0), nullptr);
    EXPECT_FALSE(WinPostMsg(old, WM_USER, 0, 0));
    EXPECT_FALSE(WinSetWindowPos(old, NULLHANDLE, 0, 0, 5, 5, SWP_SIZE));
    EXPECT_FALSE(WinQueryWindowRect(old, &r));
    EXPECT_FALSE(WinSetWindowText(old, "x"));
    EXPECT_FALSE(WinInvalidateRect(old, nullptr, FALSE));
    EXPECT_FALSE(WinMapWindowPoints(old, HWND_DESKTOP, &p, 1));
    EXPECT_FALSE(WinEnableWindow(old, FALSE));
    EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, old));
    EXPECT_FALSE(WinDestroyWindow(old));
    EXPECT_EQ(WinQueryWindow(old, QW_PARENT), NULLHANDLE);
    EXPECT_EQ(WinGetPS(old), NULLHANDLE);
    EXPECT_EQ(WinQueryWindowULong(old, QWL_STYLE), 0u);
    // Both windows are of the recorded class, so an empty log shows that none of the calls reached
    // the old procedure or the new window's.
    EXPECT_TRUE(rec.log().empty()) << rec.dump();
    EXPECT_TRUE(WinIsWindow(desk.hab(), fresh));
}

TEST_F(WindowTest, WindowWordsStartAtZeroAndKeepFullPointers) {
    HWND w = make(HWND_DESKTOP, 1);
    EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), nullptr);
    int object = 0;
    ASSERT_TRUE(WinSetWindowPtr(w, QWL_USER, &object));
    EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &object);
    // The same word read as a ULONG gives the low part of the pointer when ULONG is the narrower
    // type; only the Ptr call returns it whole.
    EXPECT_EQ(WinQueryWindowULong(w, QWL_USER), ULONG(uintptr_t(&object)));
    // Beyond the 4 bytes the class asked for, every access fails.
    EXPECT_FALSE(WinSetWindowULong(w, 4, 1));
    EXPECT_FALSE(WinSetWindowPtr(w, 4, &object));
    EXPECT_EQ(WinQueryWindowPtr(w, 4), nullptr);
    // Negative indexes belong to predefined words such as QWL_STYLE; one that names none of them
    // is refused as well.
    EXPECT_FALSE(WinSetWindowULong(w, -100, 1));
}

TEST_F(WindowTest, TextRoundTripsThroughTheWindowParameterMessages) {
    HWND w = make(HWND_DESKTOP, 1);
    rec.clear();
    ASSERT_TRUE(WinSetWindowText(w, "Red: 204 Green: 204 Blue: 204"));
    EXPECT_EQ(WinQueryWindowTextLength(w), 29);
    char small[5];
    EXPECT_EQ(WinQueryWindowText(w, sizeof small, small), 4);  // cut to fit with its zero
    EXPECT_STREQ(small, "Red:");
    // Checked before the next WinSetWindowText, which would add its own messages to the log.
    EXPECT_TRUE(rec.matches(kTextRoundTripSeq));
    // Null text is accepted and leaves the window with an empty text.
    ASSERT_TRUE(WinSetWindowText(w, nullptr));
    EXPECT_EQ(WinQueryWindowTextLength(w), 0);
}

TEST_F(WindowTest, TreeQueriesFollowZOrder) {
    HWND parent = make(HWND_DESKTOP, 1);
    // HWND_BOTTOM puts each new child below those already there, so a stays on top and b lies
    // under it. QW_NEXT then leads down from a to b and QW_PREV back up.
    HWND a = WinCreateWindow(parent, "Rec", "", WS_VISIBLE, 0, 0, 5, 5, parent, HWND_BOTTOM, 10, nullptr, nullptr);
    HWND b = WinCreateWindow(parent, "Rec", "", WS_VISIBLE, 0, 0, 5, 5, parent, HWND_BOTTOM, 11, nullptr, nullptr);
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), a);
    EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM), b);
    EXPECT_EQ(WinQueryWindow(a, QW_NEXT), b);
    EXPECT_EQ(WinQueryWindow(b, QW_PREV), a);
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), parent);
    EXPECT_EQ(WinQueryWindow(a, QW_OWNER), parent);
    EXPECT_EQ(WinWindowFromID(parent, 11), b);
    EXPECT_EQ(WinWindowFromID(parent, 12), NULLHANDLE);
    EXPECT_EQ(WinQueryAnchorBlock(a), desk.hab());
}

// A plain TEST, not TEST_F: no Desktop is made here, so the calls run without an anchor block and
// each must return its own failure value.
TEST(WindowNoQueue, CallsFromAThreadWithoutAnAnchorBlockFail) {
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "x", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr), NULLHANDLE);
    EXPECT_FALSE(WinPostMsg(HWND_DESKTOP, WM_USER, 0, 0));
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER), 0);
    EXPECT_FALSE(WinRegisterClass(NULLHANDLE, "x", WinDefWindowProc, 0, 0));
}

}  // namespace
}  // namespace pm::test
