// One picture of every end combination of GradButton (square, open, round, open and round on
// each side) in text and icon buttons, raised, pressed and disabled, compared with a reference
// image.
#include <gtest/gtest.h>

#include "buttonp.h"
#include "support/reference.h"
#include "world.h"

namespace buttons_test {
namespace {

class Reference : public ButtonWorld {
protected:
    Reference() : ButtonWorld(900, 400) {}
};

TEST_F(Reference, EveryStyleCombination) {
    const ULONG kLeft[4] = {0, GBS_OPENLEFT, GBS_ROUNDLEFT, GBS_OPENLEFT | GBS_ROUNDLEFT};
    const ULONG kRight[4] = {0, GBS_OPENRIGHT, GBS_ROUNDRIGHT, GBS_OPENRIGHT | GBS_ROUNDRIGHT};
    // Blocks of 4 x 4 buttons: the left end by column, the right end by row.
    struct Block {
        ULONG fl;
        BYTE fb;
        bool fEnabled;
        ULONG clr;
    } const kBlocks[6] = {
        {0, 0, true, 0xCCCCCC},
        {0, GBF_MOUSEDOWN, true, 0xFFCCCC},
        {0, 0, false, 0xCCFFCC},
        {GBS_ICON, 0, true, 0xCCCCFF},
        {GBS_ICON | GBS_NOPUSH, GBF_KEYDOWN, true, 0xFFFFCC},
        {GBS_ICON, GBF_KEYDOWN, false, 0x000000},
    };
    const LONG cx = 64, cy = 36, dx = 68, dy = 40;
    ULONG id = 1;
    for (int b = 0; b < 6; ++b)
        for (int l = 0; l < 4; ++l)
            for (int r = 0; r < 4; ++r) {
                const Block& k = kBlocks[b];
                const LONG x = 4 + (b % 3) * (4 * dx + 8) + l * dx;
                const LONG y = 4 + (b / 3) * (4 * dy + 8) + (3 - r) * dy;
                HWND hwnd = Create(k.fl | kLeft[l] | kRight[r], k.fl & GBS_ICON ? (r % 2 ? "101" : "100") : "Hue",
                                   cx, cy, id++, x, y);
                ASSERT_NE(hwnd, NULLHANDLE);
                WinSendMsg(hwnd, GBM_SETCOLOR, MPFROMLONG(k.clr), 0);
                Data(hwnd)->fbState = k.fb;
                if (!k.fEnabled) WinEnableWindow(hwnd, FALSE);
            }
    desk.pump();
    const LONG cxAll = 4 + 3 * (4 * dx + 8), cyAll = 4 + 2 * (4 * dy + 8);
    const POINTL ptl = desk.to_desktop(hwndOwner, 0, 0);
    EXPECT_TRUE(pm::test::matches_reference(pm::test::crop(desk.frame(), pm::Rect::from_size(ptl.x, ptl.y, cxAll, cyAll)),
                                            "buttons_styles"));
}

}  // namespace
}  // namespace buttons_test
