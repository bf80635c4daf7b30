// The clipboard and the alarm: the PM calls over the headless host's clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/desktop.h"
#include "pm/host/headless/headless.h"

namespace pm::test {
namespace {

struct ClipboardTest : ::testing::Test {
    Desktop desk{200, 200};
    HeadlessHost& host() { return desk.host(); }
    std::string query() {
        const CLIPDATA p = WinQueryClipbrdData(desk.hab(), CF_TEXT);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string("<none>");
    }
};

TEST_F(ClipboardTest, SetTextReachesTheHostWhenTheClipboardCloses) {
    char text[] = "#12AB34";
    ASSERT_TRUE(WinOpenClipbrd(desk.hab()));
    EXPECT_TRUE(WinEmptyClipbrd(desk.hab()));
    EXPECT_TRUE(WinSetClipbrdData(desk.hab(), CLIPDATA(text), CF_TEXT, CFI_POINTER));
    // The text was copied: the caller's buffer is its own again.
    std::memset(text, 'x', sizeof text - 1);
    EXPECT_EQ(query(), "#12AB34");
    EXPECT_FALSE(host().clipboard_text());  // not yet on the host
    EXPECT_TRUE(WinCloseClipbrd(desk.hab()));
    EXPECT_EQ(host().clipboard_text().value_or("<none>"), "#12AB34");
}

TEST_F(ClipboardTest, QueryGivesTheHostsTextWhileOpen) {
    host().set_clipboard_text("rgb(1, 2, 3)");
    EXPECT_EQ(WinQueryClipbrdData(desk.hab(), CF_TEXT), 0u);  // not open
    ASSERT_TRUE(WinOpenClipbrd(desk.hab()));
    EXPECT_FALSE(WinOpenClipbrd(desk.hab()));  // one open at a time
    const CLIPDATA first = WinQueryClipbrdData(desk.hab(), CF_TEXT);
    // Fetched once: a change on the host while it is open does not move the program's text.
    host().set_clipboard_text("other");
    EXPECT_EQ(WinQueryClipbrdData(desk.hab(), CF_TEXT), first);
    EXPECT_EQ(query(), "rgb(1, 2, 3)");
    EXPECT_EQ(WinQueryClipbrdData(desk.hab(), CF_TEXT + 1), 0u);  // no other format
    EXPECT_TRUE(WinCloseClipbrd(desk.hab()));
    EXPECT_FALSE(WinCloseClipbrd(desk.hab()));
    // Only what the program changed goes back to the host.
    EXPECT_EQ(host().clipboard_text().value_or("<none>"), "other");
}

// Text another program holds is on its way, not waited for: the query gives nothing, the format
// info says it comes, and the viewer (only while it is a window) is posted WM_DRAWCLIPBOARD once
// it is in; the next open gives it.
TEST_F(ClipboardTest, AnotherProgramsTextArrivesAsAMessageToTheViewer) {
    const HWND viewer = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1,
                                        nullptr, nullptr);
    ASSERT_NE(viewer, NULLHANDLE);
    EXPECT_TRUE(WinSetClipbrdViewer(desk.hab(), viewer));
    EXPECT_EQ(WinQueryClipbrdViewer(desk.hab()), viewer);
    host().hold_clipboard_elsewhere();
    ULONG fl = 0;
    ASSERT_TRUE(WinOpenClipbrd(desk.hab()));
    EXPECT_EQ(query(), "<none>");
    EXPECT_TRUE(WinQueryClipbrdFmtInfo(desk.hab(), CF_TEXT, &fl));
    EXPECT_EQ(fl, ULONG(CFI_POINTER));
    EXPECT_TRUE(WinCloseClipbrd(desk.hab()));
    host().answer_clipboard("rgb(1, 2, 3)");
    QMSG qmsg{};
    ASSERT_TRUE(WinPeekMsg(desk.hab(), &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(qmsg.hwnd, viewer);
    EXPECT_EQ(qmsg.msg, ULONG(WM_DRAWCLIPBOARD));
    ASSERT_TRUE(WinOpenClipbrd(desk.hab()));
    EXPECT_EQ(query(), "rgb(1, 2, 3)");
    EXPECT_TRUE(WinCloseClipbrd(desk.hab()));
    EXPECT_EQ(host().clipboard_requests(), 1);

    // No text and nothing on its way: the format is not there.
    host().set_clipboard_text("");
    ASSERT_TRUE(WinOpenClipbrd(desk.hab()));
    EXPECT_FALSE(WinQueryClipbrdFmtInfo(desk.hab(), CF_TEXT, &fl));
    EXPECT_TRUE(WinCloseClipbrd(desk.hab()));

    // A viewer that went is posted nothing.
    WinDestroyWindow(viewer);
    EXPECT_EQ(WinQueryClipbrdViewer(desk.hab()), NULLHANDLE);
    host().hold_clipboard_elsewhere();
    ASSERT_TRUE(WinOpenClipbrd(desk.hab()));
    EXPECT_EQ(query(), "<none>");
    EXPECT_TRUE(WinCloseClipbrd(desk.hab()));
    host().answer_clipboard("late");
    EXPECT_FALSE(WinPeekMsg(desk.hab(), &qmsg, NULLHANDLE, WM_DRAWCLIPBOARD, WM_DRAWCLIPBOARD, PM_REMOVE));
}

TEST_F(ClipboardTest, TheClipboardsOwnTextCanBeSetAgain) {
    host().set_clipboard_text("a text long enough to live on the heap, not inside the string");
    ASSERT_TRUE(WinOpenClipbrd(desk.hab()));
    const CLIPDATA own = WinQueryClipbrdData(desk.hab(), CF_TEXT);
    ASSERT_NE(own, 0u);
    EXPECT_TRUE(WinSetClipbrdData(desk.hab(), own + 2, CF_TEXT, CFI_POINTER));
    EXPECT_EQ(query(), "text long enough to live on the heap, not inside the string");
    EXPECT_TRUE(WinCloseClipbrd(desk.hab()));
}

TEST_F(ClipboardTest, CallsWantItOpenAndDataTheyCanKeep) {
    char text[] = "abc";
    EXPECT_FALSE(WinEmptyClipbrd(desk.hab()));
    EXPECT_FALSE(WinSetClipbrdData(desk.hab(), CLIPDATA(text), CF_TEXT, CFI_POINTER));
    EXPECT_FALSE(WinOpenClipbrd(desk.hab() + 1));
    ASSERT_TRUE(WinOpenClipbrd(desk.hab()));
    EXPECT_FALSE(WinSetClipbrdData(desk.hab(), 0, CF_TEXT, CFI_POINTER));               // rendered later
    EXPECT_FALSE(WinSetClipbrdData(desk.hab(), CLIPDATA(text), CF_TEXT, 0));             // not a pointer
    EXPECT_FALSE(WinSetClipbrdData(desk.hab(), CLIPDATA(text), CF_TEXT + 1, CFI_POINTER));
    // Text beyond the limit is refused whole, never cut.
    std::string big(CLIP_MAXTEXT + 1, 'a');
    EXPECT_FALSE(WinSetClipbrdData(desk.hab(), CLIPDATA(big.c_str()), CF_TEXT, CFI_POINTER));
    big.pop_back();
    EXPECT_TRUE(WinSetClipbrdData(desk.hab(), CLIPDATA(big.c_str()), CF_TEXT, CFI_POINTER));
    EXPECT_EQ(query().size(), size_t(CLIP_MAXTEXT));
    // Emptying takes it away again; closing then leaves the host with no text.
    EXPECT_TRUE(WinEmptyClipbrd(desk.hab()));
    EXPECT_EQ(query(), "<none>");
    EXPECT_TRUE(WinCloseClipbrd(desk.hab()));
    EXPECT_FALSE(host().clipboard_text());

    // A host text beyond the limit is not offered.
    host().set_clipboard_text(std::string(CLIP_MAXTEXT + 1, 'b'));
    ASSERT_TRUE(WinOpenClipbrd(desk.hab()));
    EXPECT_EQ(query(), "<none>");
    EXPECT_TRUE(WinCloseClipbrd(desk.hab()));
}

TEST_F(ClipboardTest, AlarmIsCountedAndChecksItsArguments) {
    const int before = host().alarms();
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_NOTE));
    EXPECT_FALSE(WinAlarm(HWND_DESKTOP, 7));
    EXPECT_FALSE(WinAlarm(HWND(0x1234), WA_ERROR));
    EXPECT_EQ(host().alarms(), before + 2);
}

}  // namespace
}  // namespace pm::test
