// Reference images of the window system's own windows: a standard frame, its open system menu,
// and a dialog built from a template.
#include <gtest/gtest.h>

#include "resources.h"
#include "support/reference.h"
#include "world.h"

namespace {

using namespace ctltest;
using pm::test::Desktop;

// Each test sets up its own 400 by 300 desktop, registers the window class it needs, creates a
// window and pumps messages before the picture is taken, so that pending painting is in it. The
// shot helper cuts the drawn desktop down to one rectangle, and that crop is compared with a
// stored image by name.
constexpr ULONG kMainFlags = 0x00000C3B;

pm::Surface shot(Desktop& d, const pm::Rect& r) { return pm::test::crop(d.frame(), r); }

TEST(CtlReferenceTest, StandardFrame) {
    Desktop d(400, 300);
    register_client(d.hab());
    HWND client = NULLHANDLE;
    const HWND frame = make_frame(kMainFlags, &client, "Reference");
    WinSetWindowPos(frame, NULLHANDLE, 20, 60, 300, 200, SWP_MOVE | SWP_SIZE);
    d.pump();
    EXPECT_TRUE(pm::test::matches_reference(shot(d, desktop_rect(frame)), "ctl_frame"));
}

TEST(CtlReferenceTest, SystemMenu) {
    Desktop d(400, 300);
    register_client(d.hab());
    const HWND frame = make_frame(kMainFlags, nullptr, "Reference");
    WinSetWindowPos(frame, NULLHANDLE, 20, 40, 300, 250, SWP_MOVE | SWP_SIZE);
    stroke(d, VK_SPACE, ' ', KC_ALT);
    stroke(d, VK_DOWN);  // on Size
    d.pump();
    const pm::Rect r = desktop_rect(frame);
    // With the frame at y 40 to 290, this takes x 20 to 220 and y 30 to 290, measured down from
    // the top edge.
    EXPECT_TRUE(pm::test::matches_reference(shot(d, {r.x0, r.y1 - 260, r.x0 + 200, r.y1}), "ctl_sysmenu"));
}

TEST(CtlReferenceTest, DialogFromATemplate) {
    Desktop d(400, 300);
    register_test_button(d.hab());
    const HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgVisible, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    d.pump();
    EXPECT_TRUE(pm::test::matches_reference(shot(d, desktop_rect(dlg)), "ctl_dialog"));
}

}  // namespace
