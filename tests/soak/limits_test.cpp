// Limits: the frame grown two hundred times in a row stays within the window system's size limit,
// its surface within the desktop, and the program answers as before; an allocation that fails
// while a GradButton is made fails that one creation and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "allochook.h"
#include "hsapp.h"
#include "pm/win/testing.h"
#include "program.h"

namespace {

using soak::heap_bytes;
using soak::Program;

std::string status_of(ULONG rgb) {
    char sz[CCHSTATUS];
    FormatStatus(rgb, sz);
    return sz;
}

// Two hundred grow steps in a row. The client grows by a tenth each time until the frame reaches
// the window system's size limit; from then on the frame keeps its size, and (since the step
// asks for a frame a twentieth larger on each side, of which only the lower-left corner can be
// had) it moves down and to the left, off the desktop. While the grow button is on the desktop
// the step is a click on it, after that the command it would post.
TEST(Limits, GrowingTwoHundredTimesStaysBoundedAndAnswers) {
    Program p;
    ASSERT_TRUE(p.start());
    const size_t heap_start = heap_bytes();
    const pm::Host& host = p.desk().host();
    const RECTL desktop{0, 0, host.width(), host.height()};
    // The largest surfaces there can be: the main window's and the composited desktop's, each
    // no larger than the desktop, and some room besides.
    const size_t bound = heap_start + 2 * size_t(host.width()) * size_t(host.height()) * 4 + (4u << 20);
    LONG last_cx = 0, last_cy = 0;
    int at_limit = 0, clicks = 0;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE("grow " + std::to_string(i + 1));
        POINTL g = p.centre(p.button(IDB_GROW));
        if (WinPtInRect(p.desk().hab(), const_cast<PRECTL>(&desktop), &g)) {
            p.desk().click(g.x, g.y);
            ++clicks;
        } else {
            WinPostMsg(p.client(), WM_COMMAND, MPFROMSHORT(IDB_GROW), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
            ASSERT_TRUE(p.desk().pump());
        }
        SWP frame{}, client{};
        WinQueryWindowPos(p.frame(), &frame);
        WinQueryWindowPos(p.client(), &client);
        ASSERT_LE(frame.cx, pm::kMaxWindowExtent);
        ASSERT_LE(frame.cy, pm::kMaxWindowExtent);
        ASSERT_EQ(client.cx, cxClient);
        ASSERT_EQ(client.cy, cyClient);
        ASSERT_GE(client.cx, last_cx);
        ASSERT_GE(client.cy, last_cy);
        if (client.cx == last_cx && client.cy == last_cy) ++at_limit;
        last_cx = client.cx;
        last_cy = client.cy;
        ASSERT_EQ(p.text(p.button(IDB_STATUS)), status_of(rgbCurrent));
        ASSERT_TRUE(WinIsWindowEnabled(p.button(IDB_SHRINK)));
        const size_t heap = heap_bytes();
        ASSERT_LE(heap, bound) << "the heap grew from " << heap_start << " to " << heap << " bytes";
    }
    // The limit came long before the two hundredth step.
    EXPECT_GT(at_limit, 100);
    EXPECT_GT(clicks, 10);
    EXPECT_GT(last_cx, host.width());
    EXPECT_GT(last_cy, host.height());

    // It still answers the user: Alt+F10 maximises it back onto the desktop, where a click on
    // red ">" steps the colour at once.
    p.desk().key_down(VK_F10, 0, KC_ALT);
    p.desk().key_up(VK_F10, 0, KC_ALT);
    ASSERT_TRUE(p.desk().pump());
    EXPECT_TRUE(WinQueryWindowULong(p.frame(), QWL_STYLE) & WS_MAXIMIZED);
    const ULONG rgb = rgbCurrent;
    p.click(p.button(IDB_REDUP));
    EXPECT_EQ(rgbCurrent, rgb + 0x010000);
    EXPECT_EQ(p.text(p.button(IDB_STATUS)), status_of(rgbCurrent));
    EXPECT_LE(heap_bytes(), bound);
}

class FailedCreation : public ::testing::Test {
protected:
    void TearDown() override { cButtonAllocsBeforeFailure = -1; }
};

// A button made in the running program while memory runs out: no window, no block, nothing else
// changed, and the program goes on.
TEST_F(FailedCreation, ABreakInTheRunningProgramFailsOnlyThatButton) {
    Program p;
    ASSERT_TRUE(p.start());
    const size_t windows = p.window_count();
    for (LONG n : {0, 1}) {   // the record, then the text copy
        SCOPED_TRACE("allocation " + std::to_string(n + 1) + " fails");
        cButtonAllocsBeforeFailure = n;
        const HWND h = WinCreateWindow(p.client(), "GradButton", "Extra", WS_VISIBLE, 4, 4, 60, 20, p.client(),
                                       HWND_TOP, 77, nullptr, nullptr);
        EXPECT_EQ(h, NULLHANDLE);
        EXPECT_EQ(WinWindowFromID(p.client(), 77), NULLHANDLE);
        EXPECT_EQ(p.window_count(), windows);
        EXPECT_EQ(cButtonBlocksLive, 2 * CBUTTONS);
        EXPECT_EQ(cButtonAllocsBeforeFailure, -1);
    }
    const ULONG rgb = rgbCurrent;
    p.click(p.button(IDB_BLUEUP));
    EXPECT_EQ(rgbCurrent, rgb + 1);
    EXPECT_EQ(p.text(p.button(IDB_STATUS)), status_of(rgbCurrent));
}

// The About dialog's OK button cannot be made: the dialog does not open, leaves nothing behind,
// and the next About opens it as usual.
TEST_F(FailedCreation, TheDialogsOkButtonFailsAndTheDialogDoesNotOpen) {
    Program p;
    ASSERT_TRUE(p.start());
    const size_t windows = p.window_count();
    const std::string status = p.text(p.button(IDB_STATUS));
    for (LONG n : {0, 1}) {
        SCOPED_TRACE("allocation " + std::to_string(n + 1) + " fails");
        cButtonAllocsBeforeFailure = n;
        p.click(p.button(IDB_ABOUT));   // a dialog that opened would wait here for input, and fail the test
        EXPECT_EQ(p.dialog(), NULLHANDLE);
        EXPECT_EQ(p.window_count(), windows);
        EXPECT_EQ(cButtonBlocksLive, 2 * CBUTTONS);
        EXPECT_EQ(p.text(p.button(IDB_STATUS)), status);
    }
    bool opened = false;
    p.desk().at_idle([&] {
        opened = p.dialog() != NULLHANDLE;
        p.desk().key_down(VK_ESC, 0x1B);
        p.desk().key_up(VK_ESC, 0x1B);
    });
    p.click(p.button(IDB_ABOUT));
    EXPECT_TRUE(opened);
    EXPECT_EQ(p.window_count(), windows);
}

// Each allocation of the program's start-up fails in turn (ten buttons, each a record and a text
// copy, and the status text): the one button, or the status text, is missing, the other buttons
// are there and work, and the program ends with nothing left.
TEST_F(FailedCreation, EachAllocationOfTheStartFailsThatPieceOnly) {
    Program p;
    {
        ASSERT_TRUE(p.start());
        p.stop();
    }
    const size_t desktop_windows = p.window_count();
    for (LONG n = 0; n < 2 * CBUTTONS + 1; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n + 1) + " of the start fails");
        cButtonAllocsBeforeFailure = n;
        ASSERT_TRUE(p.start());
        EXPECT_EQ(cButtonAllocsBeforeFailure, -1) << "the start made fewer allocations than expected";
        int missing = 0, present = 0;
        for (USHORT id = 0; id < CBUTTONS; ++id) {
            if (p.button(id)) ++present;
            else ++missing;
        }
        EXPECT_LE(missing, 1);
        // With every button there, the failure was the status text: it keeps its creation text
        // until the first command writes it.
        if (missing == 0) {
            EXPECT_EQ(p.text(p.button(IDB_STATUS)), "Status Bar");
        }
        EXPECT_EQ(cButtonBlocksLive, 2 * present);
        // The program goes on with what it has.
        WinSendMsg(p.client(), WM_COMMAND, MPFROMSHORT(IDB_GREENUP), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        p.desk().pump();
        EXPECT_EQ(rgbCurrent, 0x00CCCDCCu);
        if (p.button(IDB_STATUS)) {
            EXPECT_EQ(p.text(p.button(IDB_STATUS)), status_of(rgbCurrent));
        }
        p.stop();
        EXPECT_EQ(cButtonBlocksLive, 0);
        EXPECT_EQ(p.window_count(), desktop_windows);
    }
    // One more than the start makes: nothing fails, and the hook is still armed after it.
    cButtonAllocsBeforeFailure = 2 * CBUTTONS + 1;
    ASSERT_TRUE(p.start());
    EXPECT_EQ(cButtonAllocsBeforeFailure, 0);
}

}  // namespace
