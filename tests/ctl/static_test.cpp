// Statics: text placement and colours, icons from the program's pointers, the other kinds.
#include <gtest/gtest.h>

#include "resources.h"
#include "world.h"

namespace {

using namespace ctltest;
using pm::Rect;
using pm::test::Desktop;

// Checks how static controls draw, reading back pixels from a test desktop. Each test gets a fresh
// frame and client, makes statics as children of that client, and pumps the queue so they are
// painted before any pixel is read. Colours are compared with the system colours, with
// presentation parameters the test sets itself, or with the test program's red and blue pointers.
// Coordinates run from the bottom left, so the largest y is a window's top row.
class StaticTest : public ::testing::Test {
protected:
    StaticTest() {
        register_client(d.hab());
        frame = make_frame(FCF_TITLEBAR | FCF_SIZEBORDER, &client);
        WinSetWindowPos(frame, NULLHANDLE, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE);
    }
    HWND make_static(ULONG style, PCSZ text, LONG x, LONG y, LONG cx, LONG cy) {
        return WinCreateWindow(client, WC_STATIC, text, WS_VISIBLE | style, x, y, cx, cy, client, HWND_TOP, 1, nullptr,
                               nullptr);
    }
    // The columns of a window that hold a pixel other than `bg`: first and last.
    std::pair<LONG, LONG> ink_columns(HWND hwnd, uint32_t bg) {
        // Scans column by column and leaves a column at its first pixel that isn't `bg`. A window
        // with no ink gives {-1, -1}.
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        LONG first = -1, last = -1;
        for (LONG x = 0; x < r.xRight; ++x)
            for (LONG y = 0; y < r.yTop; ++y)
                if (d.pixel(hwnd, x, y) != bg) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    Desktop d;
    HWND frame = NULLHANDLE, client = NULLHANDLE;
};

TEST_F(StaticTest, TextIsPlacedByItsAlignmentBits) {
    const HWND left = make_static(SS_TEXT | DT_LEFT, "Hello", 10, 200, 200, 20);
    const HWND centre = make_static(SS_TEXT | DT_CENTER, "Hello", 10, 170, 200, 20);
    const HWND right = make_static(SS_TEXT | DT_RIGHT, "Hello", 10, 140, 200, 20);
    d.pump();
    const uint32_t bg = sysclr(SYSCLR_DIALOGBACKGROUND);
    const auto [l0, l1] = ink_columns(left, bg);
    const auto [c0, c1] = ink_columns(centre, bg);
    const auto [r0, r1] = ink_columns(right, bg);
    // A blank static gives -1, which would pass the next check, so the test stops here.
    ASSERT_GE(l0, 0);
    EXPECT_LT(l0, 3);
    EXPECT_GT(r1, 196);
    // The gap on the left is c0 and on the right 199 - c1: ink in columns 80 to 119 leaves 80 on
    // both sides. Up to 2 pixels of difference is allowed.
    EXPECT_NEAR(c0, 200 - 1 - c1, 2);
    // The same string must cover the same number of columns wherever it is placed.
    EXPECT_EQ(l1 - l0, c1 - c0);
    EXPECT_EQ(l1 - l0, r1 - r0);
    EXPECT_EQ(d.pixel(left, 199, 19), bg);
}

TEST_F(StaticTest, TextTakesItsColoursFromPresentationParameters) {
    const HWND s = make_static(SS_TEXT | DT_CENTER | DT_VCENTER, "Colour", 10, 10, 200, 30);
    ULONG red = 0xFF0000, yellow = 0xFFFF00;
    WinSetPresParam(s, PP_FOREGROUNDCOLOR, sizeof red, &red);
    WinSetPresParam(s, PP_BACKGROUNDCOLOR, sizeof yellow, &yellow);
    d.pump();
    EXPECT_EQ(d.pixel(s, 1, 1), 0xFFFF00u);
    bool red_seen = false;
    // No glyph position is assumed: one pure red pixel anywhere is enough, and the search ends
    // with the column that has it.
    for (LONG x = 0; x < 200 && !red_seen; ++x)
        for (LONG y = 0; y < 30; ++y) red_seen |= d.pixel(s, x, y) == 0xFF0000u;
    EXPECT_TRUE(red_seen);
}

TEST_F(StaticTest, AnIconStaticShowsThePointerItsTextNamesAtThePointersSize) {
    // Created with no size, so the size checked below has to come from the pointer, while the
    // position stays at 20, 20.
    const HWND icon = make_static(SS_ICON, "#100", 20, 20, 0, 0);
    d.pump();
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER);
    EXPECT_EQ(parent_rect(icon), Rect::from_size(20, 20, cx, cy));
    EXPECT_EQ(d.pixel(icon, 0, 0), 0xFF0000u);
    EXPECT_EQ(d.pixel(icon, cx - 1, cy - 1), 0xFF0000u);
    // Another id, without the '#', another icon.
    WinSetWindowText(icon, "101");
    d.pump();
    EXPECT_EQ(d.pixel(icon, 5, 5), 0x0000FFu);
}

TEST_F(StaticTest, AnIconStaticWithoutSuchAPointerShowsItsBackground) {
    for (PCSZ text : {"#999", "abc", "", "#", "70000"}) {
        const HWND icon = make_static(SS_ICON, text, 20, 20, 40, 40);
        d.pump();
        EXPECT_EQ(d.pixel(icon, 5, 5), sysclr(SYSCLR_DIALOGBACKGROUND)) << text;
        // Every round uses the same place, so the old static must go before the next one is read.
        WinDestroyWindow(icon);
    }
}

TEST_F(StaticTest, RectanglesAndFramesUseTheirColours) {
    const uint32_t fg = sysclr(SYSCLR_WINDOWSTATICTEXT), bg = sysclr(SYSCLR_DIALOGBACKGROUND);
    const HWND fill = make_static(SS_FGNDRECT, "", 10, 10, 30, 30);
    // The trailing underscore keeps this from hiding the fixture's `frame`.
    const HWND frame_ = make_static(SS_FGNDFRAME, "", 50, 10, 30, 30);
    const HWND group = make_static(SS_GROUPBOX, "Group", 90, 10, 120, 60);
    d.pump();
    EXPECT_EQ(d.pixel(fill, 15, 15), fg);
    // Column 0 lies on the outline, while 15, 15 is the middle of the 30x30 box and must stay
    // unfilled.
    EXPECT_EQ(d.pixel(frame_, 0, 15), fg);
    EXPECT_EQ(d.pixel(frame_, 15, 15), bg);
    EXPECT_EQ(d.pixel(group, 0, 10), fg);
    EXPECT_EQ(d.pixel(group, 60, 20), bg);
}

TEST_F(StaticTest, StaticsNeverTakeTheFocus) {
    const HWND s = make_static(SS_TEXT, "x", 10, 10, 30, 10);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(s, WM_QUERYDLGCODE, nullptr, nullptr)), ULONG(DLGC_STATIC));
}

}  // namespace
