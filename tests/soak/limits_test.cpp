// Limits: the frame grown two hundred times in a row stays within the window system's size limit,
// its surface within the desktop, and the program answers as before; an allocation that fails
// while a GradButton is made fails that one creation and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "allochook.h"
#include "hsapp.h"
#include "pm/win/system.h"
#include "program.h"

namespace {

using soak::heap_bytes;
using soak::Program;

std::string status_of(ULONG rgb) {
    char sz[CCHSTATUS];
    FormatStatus(rgb, sz);
    return sz;
}

TEST(Limits, GrowingTwoHundredTimesStaysBoundedAndAnswers) {
    Program p;
    ASSERT_TRUE(p.start());
    const size_t heap_start = heap_bytes();
    const pm::Host& host = p.desk().sys().host();
    // The largest surfaces there can be: the main window's and the composited desktop's, each
    // no larger than the desktop, and some room for what the pixels of a larger one would be.
    const size_t bound = heap_start + 2 * size_t(host.width()) * size_t(host.height()) * 4 + (4u << 20);
    const POINTL grow = p.centre(p.button(IDB_GROW));
    LONG last_cx = 0, last_cy = 0;
    int still = 0;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE("grow " + std::to_string(i + 1));
        // The client grows about its centre, so the grow button stays where it was.
        const POINTL now = p.centre(p.button(IDB_GROW));
        ASSERT_LE(std::abs(now.x - grow.x), 1);
        ASSERT_LE(std::abs(now.y - grow.y), 1);
        p.desk().click(now.x, now.y);
        SWP frame{}, client{};
        WinQueryWindowPos(p.frame(), &frame);
        WinQueryWindowPos(p.client(), &client);
        ASSERT_LE(frame.cx, pm::kMaxWindowExtent);
        ASSERT_LE(frame.cy, pm::kMaxWindowExtent);
        ASSERT_EQ(client.cx, cxClient);
        ASSERT_EQ(client.cy, cyClient);
        ASSERT_GE(client.cx, last_cx);
        ASSERT_GE(client.cy, last_cy);
        if (client.cx == last_cx && client.cy == last_cy) ++still;
        last_cx = client.cx;
        last_cy = client.cy;
        ASSERT_EQ(p.text(p.button(IDB_STATUS)), status_of(rgbCurrent));
        const size_t heap = heap_bytes();
        ASSERT_LE(heap, bound) << "the heap grew from " << heap_start << " to " << heap << " bytes";
    }
    // It reached the limit long before the two hundredth step and stayed there.
    EXPECT_GT(still, 100);
    EXPECT_GT(last_cx, host.width());
    EXPECT_GT(last_cy, host.height());

    // It still answers: a colour step shows at once, and shrinking works again.
    const ULONG rgb = rgbCurrent;
    p.click(p.button(IDB_REDUP));
    EXPECT_EQ(rgbCurrent, rgb + 0x010000);
    EXPECT_EQ(p.text(p.button(IDB_STATUS)), status_of(rgbCurrent));
    EXPECT_TRUE(WinIsWindowEnabled(p.button(IDB_SHRINK)));
    p.click(p.button(IDB_SHRINK));
    SWP client{};
    WinQueryWindowPos(p.client(), &client);
    EXPECT_LT(client.cx, last_cx);
    EXPECT_LT(client.cy, last_cy);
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
        if (missing == 0) EXPECT_EQ(p.text(p.button(IDB_STATUS)), "Status Bar");
        EXPECT_EQ(cButtonBlocksLive, 2 * present);
        // The program goes on with what it has.
        WinSendMsg(p.client(), WM_COMMAND, MPFROMSHORT(IDB_GREENUP), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        p.desk().pump();
        EXPECT_EQ(rgbCurrent, 0x00CCCDCCu);
        if (p.button(IDB_STATUS)) EXPECT_EQ(p.text(p.button(IDB_STATUS)), status_of(rgbCurrent));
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
