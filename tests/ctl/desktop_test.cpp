// The desktop window: its background.
#include <gtest/gtest.h>

#include "support/desktop.h"

namespace {

// After one pump the desktop shows the system background colour, at an inner point and in the last
// pixel alike.
TEST(DesktopTest, PaintsTheBackgroundColour) {
    pm::test::Desktop d(320, 240);
    d.pump();
    const uint32_t bg = uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)) & 0xFFFFFF;
    EXPECT_EQ(d.pixel(HWND_DESKTOP, 10, 10), bg);
    EXPECT_EQ(d.pixel(HWND_DESKTOP, 319, 239), bg);
}

}  // namespace
