// Leaks: a thousand About dialogs opened and closed, and whole program runs, leave nothing behind:
// no window, no button block, no heap growth. In the sanitizer build LeakSanitizer checks the
// whole process at its end as well; the program itself is run end to end under LeakSanitizer
// and valgrind by the tests in CMakeLists.txt.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "allochook.h"
#include "hsapp.h"
#include "program.h"

namespace {

using soak::heap_bytes;
using soak::Program;

// Three ways to close the dialog, in turn: a click on OK, the space bar on OK (it has the focus)
// and Esc. (Enter does not close it: the OK button is a GradButton, which does not answer
// WM_QUERYDLGCODE as a default push button would.)
void close_dialog(Program& p, int how) {
    const HWND dlg = p.dialog();
    ASSERT_NE(dlg, NULLHANDLE) << "the About dialog did not open";
    pm::test::Desktop& d = p.desk();
    switch (how % 3) {
    case 0: {
        const POINTL ok = p.centre(WinWindowFromID(dlg, DID_OK));
        d.press(ok.x, ok.y);
        d.release(ok.x, ok.y);
        break;
    }
    case 1:
        d.key_down(VK_SPACE, ' ');
        d.key_up(VK_SPACE, ' ');
        break;
    case 2:
        d.key_down(VK_ESC, 0x1B);
        d.key_up(VK_ESC, 0x1B);
        break;
    }
}

TEST(Leaks, AThousandAboutDialogsLeaveNothingBehind) {
    Program p;
    ASSERT_TRUE(p.start());
    const size_t windows = p.window_count();
    const std::string status = p.text(p.button(IDB_STATUS));
    size_t heap_early = 0;
    for (int i = 0; i < 1000; ++i) {
        bool opened = false;
        p.desk().at_idle([&] {
            opened = p.dialog() != NULLHANDLE;
            close_dialog(p, i);
        });
        p.click(p.button(IDB_ABOUT));
        ASSERT_FALSE(::testing::Test::HasFailure()) << "dialog " << i << " did not close";
        ASSERT_TRUE(opened) << "dialog " << i;
        ASSERT_EQ(p.dialog(), NULLHANDLE) << "dialog " << i << " is still open";
        ASSERT_EQ(p.window_count(), windows) << "after dialog " << i;
        ASSERT_EQ(cButtonBlocksLive, 2 * CBUTTONS) << "after dialog " << i;
        // Caches (glyphs, the dialog's surface) fill during the first few.
        if (i == 19) heap_early = heap_bytes();
    }
    EXPECT_EQ(p.text(p.button(IDB_STATUS)), status);
    const size_t heap_late = heap_bytes();
    EXPECT_LE(heap_late, heap_early + 64 * 1024)
        << "the heap grew by " << (heap_late - heap_early) << " bytes over 980 dialogs";
}

// The program started, used and ended three times in one process, as main would run it:
// each end leaves only the desktop's own windows, no button block, and the heap where the first
// end left it.
TEST(Leaks, ProgramRunsEndWithNothingLeft) {
    Program p;
    const size_t desktop_windows = p.window_count();
    size_t heap_first = 0, windows_first = 0;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        ASSERT_TRUE(p.start());
        for (USHORT id : {IDB_REDUP, IDB_GREENDOWN, IDB_BLUEUP, IDB_SHRINK, IDB_GROW, IDB_STATUS})
            p.click(p.button(id));
        p.desk().at_idle([&] { close_dialog(p, run); });
        p.click(p.button(IDB_ABOUT));
        // Closed as the user closes it: the frame's close request ends the message loop.
        WinPostMsg(p.frame(), WM_CLOSE, 0, 0);
        EXPECT_FALSE(p.desk().pump()) << "the close request did not end the message loop";
        p.stop();
        EXPECT_EQ(cButtonBlocksLive, 0);
        if (run == 0) {
            // The first frame with a window-list entry makes the window list, which stays.
            EXPECT_LE(p.window_count(), desktop_windows + 1);
            windows_first = p.window_count();
            heap_first = heap_bytes();
        } else {
            EXPECT_EQ(p.window_count(), windows_first);
            EXPECT_LE(heap_bytes(), heap_first + 16 * 1024);
        }
    }
}

}  // namespace
