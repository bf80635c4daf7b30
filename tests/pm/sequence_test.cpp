// Message sequences of the window manager's calls, compared whole: each expected sequence is a
// named table under a comment naming the call that produces it, checked by Recorder::sequence,
// which prints the expected and the recorded sequence in full when they differ.
#include <gtest/gtest.h>

#include "support/desktop.h"
#include "support/recorder.h"

namespace pm::test {
namespace {

// WinCreateWindow of a visible window: WM_CREATE; it is painted later, from the queue.
const Expect kCreateSeq[] = {sent(WM_CREATE)};

// The first pump after it: WM_PAINT, whose default processing asks for the background.
const Expect kFirstPaintSeq[] = {posted(WM_PAINT), defproc(WM_ERASEBACKGROUND)};

// WinSetWindowPos(SWP_MOVE | SWP_SIZE) from 100 x 80 to 120 x 90: WM_SIZE (old size, new size),
// then WM_MOVE.
const Expect kMoveSizeSeq[] = {with(sent(WM_SIZE), MPFROM2SHORT(100, 80), MPFROM2SHORT(120, 90)), sent(WM_MOVE)};

// WinSetFocus to a child of an inactive top-level window: the window is activated (and takes the
// focus as it is), then hands the focus on to the child.
const Expect kFocusChildSeq[] = {
    with(sent(WM_ACTIVATE), MPFROMLONG(TRUE), 0),  // the top-level window
    sent(WM_SETFOCUS),                             // the top-level window, gaining
    sent(WM_SETFOCUS),                             // the top-level window, losing
    sent(WM_SETFOCUS),                             // the child, gaining
};

// WinEnableWindow(FALSE): WM_ENABLE with FALSE.
const Expect kDisableSeq[] = {with(sent(WM_ENABLE), MPFROMLONG(FALSE), 0)};

// A click of button 1 (Desktop::click): press and release, each after the pointer moved there
// (a move to where the pointer already is may or may not come).
const Expect kClickSeq[] = {optional(posted(WM_MOUSEMOVE)), posted(WM_BUTTON1DOWN), optional(posted(WM_MOUSEMOVE)),
                            posted(WM_BUTTON1UP)};

// WinShowWindow(FALSE) of a window whose child has the focus: the child loses the focus, then
// the window hears it is hidden.
const Expect kHideSeq[] = {with(sent(WM_SETFOCUS), 0, MPFROMLONG(FALSE)), with(sent(WM_SHOW), MPFROMLONG(FALSE), 0)};

// WinDestroyWindow of a window with a child: WM_DESTROY to the window, then to the child.
const Expect kDestroySeq[] = {sent(WM_DESTROY), sent(WM_DESTROY)};

struct SequenceTest : ::testing::Test {
    Desktop desk{400, 300};
    Recorder rec;
    void SetUp() override { Recorder::register_class(desk.hab(), "Seq"); }
    HWND make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, USHORT id) {
        return WinCreateWindow(parent, "Seq", "", WS_VISIBLE, x, y, cx, cy,
                               parent == HWND_DESKTOP ? NULLHANDLE : parent, HWND_TOP, id, nullptr, nullptr);
    }
    HWND logged_window(size_t i) const { return i < rec.log().size() ? rec.log()[i].hwnd : NULLHANDLE; }
};

TEST_F(SequenceTest, AWindowsLifeFromCreationToDestruction) {
    const HWND w = make(HWND_DESKTOP, 10, 10, 100, 80, 1);
    EXPECT_TRUE(rec.sequence(kCreateSeq, "WinCreateWindow"));
    rec.clear();
    desk.pump();
    EXPECT_TRUE(rec.sequence(kFirstPaintSeq, "first pump"));

    rec.clear();
    WinSetWindowPos(w, HWND_TOP, 20, 20, 120, 90, SWP_MOVE | SWP_SIZE);
    EXPECT_TRUE(rec.sequence(kMoveSizeSeq, "WinSetWindowPos"));

    const HWND c = make(w, 5, 5, 20, 20, 2);
    rec.clear();
    WinSetFocus(HWND_DESKTOP, c);
    EXPECT_TRUE(rec.sequence(kFocusChildSeq, "WinSetFocus"));
    EXPECT_EQ(logged_window(0), w);
    EXPECT_EQ(logged_window(2), w);
    EXPECT_EQ(logged_window(3), c);

    rec.clear();
    WinEnableWindow(c, FALSE);
    EXPECT_TRUE(rec.sequence(kDisableSeq, "WinEnableWindow"));
    WinEnableWindow(c, TRUE);
    desk.pump();

    rec.clear();
    const POINTL p = desk.to_desktop(c, 3, 3);
    desk.click(p.x, p.y);
    EXPECT_TRUE(rec.sequence(kClickSeq, "click"));
    EXPECT_EQ(logged_window(1), c);

    rec.clear();
    WinShowWindow(w, FALSE);
    EXPECT_TRUE(rec.sequence(kHideSeq, "WinShowWindow"));
    EXPECT_EQ(logged_window(0), c);

    rec.clear();
    WinDestroyWindow(w);
    EXPECT_TRUE(rec.sequence(kDestroySeq, "WinDestroyWindow"));
    EXPECT_EQ(logged_window(0), w);
    EXPECT_EQ(logged_window(1), c);
}

// The comparison itself: optional entries may be missing, nothing else may, and a failure shows
// both sequences whole.
TEST(RecorderSequence, OptionalEntriesMayBeMissingAndFailuresPrintEverything) {
    Recorder rec;
    rec.record(1, WM_BUTTON1DOWN, nullptr, nullptr, How::Posted);
    rec.record(1, WM_BUTTON1UP, nullptr, nullptr, How::Posted);
    EXPECT_TRUE(rec.sequence(kClickSeq, "without the moves"));

    const Expect extra[] = {posted(WM_BUTTON1DOWN)};
    const ::testing::AssertionResult r = rec.sequence(extra, "one press");
    ASSERT_FALSE(r);
    const std::string text = r.message();
    EXPECT_NE(text.find("one press"), std::string::npos) << text;
    EXPECT_NE(text.find("WM_BUTTON1UP) was not expected"), std::string::npos) << text;
    EXPECT_NE(text.find("recorded:\n  hwnd=0x00000001 WM_BUTTON1DOWN"), std::string::npos) << text;

    const Expect longer[] = {posted(WM_BUTTON1DOWN), posted(WM_BUTTON1UP), posted(WM_CHAR)};
    EXPECT_FALSE(rec.sequence(longer, "ended early"));
    const Expect wrong_how[] = {sent(WM_BUTTON1DOWN), posted(WM_BUTTON1UP)};
    EXPECT_FALSE(rec.sequence(wrong_how, "sent, not posted"));
}

}  // namespace
}  // namespace pm::test
