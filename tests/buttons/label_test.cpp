// Label placement: the centre, the icon's corner and the text's reference point.
#include <gtest/gtest.h>

#include "buttons.h"
#include "label.h"

namespace {

struct Case {
    LONG cx, cy;
    ULONG flStyle;
    BOOL fPressed;
    POINTL ptl;
};

const Case kCases[] = {
    {100, 36, 0, FALSE, {49, 17}},
    {100, 36, GBS_ROUNDRIGHT, FALSE, {32, 17}},
    {100, 36, GBS_ROUNDLEFT, FALSE, {66, 17}},
    {100, 36, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, FALSE, {49, 17}},
    {100, 36, 0, TRUE, {50, 16}},
    {100, 36, GBS_ROUNDRIGHT, TRUE, {33, 16}},
    {100, 36, GBS_ROUNDLEFT, TRUE, {67, 16}},
    // Open ends and the other bits do not move the label.
    {100, 36, GBS_OPENLEFT | GBS_OPENRIGHT | GBS_ICON | GBS_NOPUSH, FALSE, {49, 17}},
    // Halving rounds toward minus infinity: R = T = -1 at size 0 halves to -1.
    {0, 0, 0, FALSE, {-1, -1}},
    {0, 0, GBS_ROUNDRIGHT, FALSE, {0, -1}},
    {0, 0, GBS_ROUNDLEFT, TRUE, {-1, -2}},
    {1, 1, 0, FALSE, {0, 0}},
    {2, 2, 0, FALSE, {0, 0}},
    {3, 3, GBS_ROUNDLEFT, FALSE, {2, 1}},
    {10, 20, GBS_ROUNDRIGHT, FALSE, {-5, 9}},
};

TEST(LabelPoint, Table) {
    for (const Case& c : kCases) {
        POINTL ptl = ButtonLabelPoint(c.cx, c.cy, c.flStyle, c.fPressed);
        EXPECT_EQ(ptl.x, c.ptl.x) << c.cx << "x" << c.cy << " style 0x" << std::hex << c.flStyle
                                  << (c.fPressed ? " pressed" : "");
        EXPECT_EQ(ptl.y, c.ptl.y) << c.cx << "x" << c.cy << " style 0x" << std::hex << c.flStyle
                                  << (c.fPressed ? " pressed" : "");
    }
}

TEST(IconCorner, HalfTheIconBelowAndLeft) {
    POINTL ptl = ButtonIconCorner(ButtonLabelPoint(100, 36, 0, FALSE), 32, 32);
    EXPECT_EQ(ptl.x, 33);
    EXPECT_EQ(ptl.y, 1);
    ptl = ButtonIconCorner(ButtonLabelPoint(100, 36, 0, TRUE), 32, 32);
    EXPECT_EQ(ptl.x, 34);
    EXPECT_EQ(ptl.y, 0);
    // An odd size halves down; a device scale of 2 doubles the pointer.
    ptl = ButtonIconCorner({10, 10}, 33, 7);
    EXPECT_EQ(ptl.x, -6);
    EXPECT_EQ(ptl.y, 7);
    ptl = ButtonIconCorner({49, 17}, 64, 64);
    EXPECT_EQ(ptl.x, 17);
    EXPECT_EQ(ptl.y, -15);
}

TEST(TextOrigin, CentredOnAdvanceAndBoxMiddle) {
    // A box 4 below and 12 above the base line, 31 wide, advancing 33.
    const POINTL aptl[TXTBOX_COUNT] = {{0, 12}, {0, -4}, {31, 12}, {31, -4}, {33, 0}};
    POINTL ptl = ButtonTextOrigin({49, 17}, aptl);
    EXPECT_EQ(ptl.x, 49 - 16);
    EXPECT_EQ(ptl.y, 17 - 4);
    // The empty text: a box of nothing leaves the reference point at the centre.
    const POINTL aptlEmpty[TXTBOX_COUNT] = {};
    ptl = ButtonTextOrigin({49, 17}, aptlEmpty);
    EXPECT_EQ(ptl.x, 49);
    EXPECT_EQ(ptl.y, 17);
    // Odd sums halve toward minus infinity.
    const POINTL aptlOdd[TXTBOX_COUNT] = {{0, 10}, {0, -5}, {7, 10}, {7, -5}, {-3, 0}};
    ptl = ButtonTextOrigin({0, 0}, aptlOdd);
    EXPECT_EQ(ptl.x, 2);
    EXPECT_EQ(ptl.y, -2);
}

}  // namespace
