// Gradient rows: colour and span of each row, and the half-chord of a rounded end.
#include <gtest/gtest.h>

#include "buttons.h"
#include "shade.h"

namespace {

ULONG Grey(ULONG k) { return k * 0x010101; }

struct ColorCase {
    ULONG clrBase;
    LONG cy;
    LONG y;
    BOOL fPressed;
    ULONG clrRow;
};

const ColorCase kColors[] = {
    {0xCCCCCC, 36, 1, FALSE, Grey(104)},
    {0xCCCCCC, 36, 18, FALSE, Grey(153)},
    {0xCCCCCC, 36, 35, FALSE, Grey(201)},
    {0xCCCCCC, 36, 1, TRUE, Grey(103)},
    {0xCCCCCC, 36, 18, TRUE, Grey(136)},
    {0xCCCCCC, 36, 35, TRUE, Grey(168)},
    {0xFF0000, 36, 1, FALSE, 131u << 16},
    {0xFF0000, 36, 35, FALSE, 251u << 16},
    {0xFF0000, 36, 35, TRUE, 210u << 16},
    {0xFFFFFF, 36, 1, FALSE, Grey(131)},
    {0xFFFFFF, 36, 35, FALSE, Grey(251)},
    {0x000000, 36, 18, FALSE, 0},
    {0x000000, 36, 35, TRUE, 0},
    // Channels are independent, and the top byte plays no part.
    {0xFF204080, 36, 18, FALSE, 0x183060},
    {0x12345678, 20, 19, TRUE, 0x2A4662},
    // H = 2: one row at three quarters, two thirds while pressed.
    {0xFFFFFF, 2, 1, FALSE, Grey(191)},
    {0xFFFFFF, 2, 1, TRUE, Grey(170)},
    // The largest window: no product overflows.
    {0xFFFFFF, 0x7FFF, 0x7FFE, FALSE, Grey(254)},
    {0xFFFFFF, 0x7FFF, 0x7FFE, TRUE, Grey(212)},
};

TEST(RowColor, ListedCases) {
    for (const ColorCase& c : kColors)
        EXPECT_EQ(ButtonRowColor(c.clrBase, c.cy, c.y, c.fPressed), c.clrRow)
            << std::hex << "base 0x" << c.clrBase << std::dec << " H " << c.cy << " y " << c.y
            << (c.fPressed ? " pressed" : "");
}

TEST(RowColor, TwoTruncatingDivisions) {
    // k * (H + y) / 2 / H and k * (2y + 3H) / 6 / H, each division truncating.
    for (LONG cy : {2, 3, 7, 36, 37, 500, 0x7FFF})
        for (LONG y = 1; y < cy; y += (cy > 600 ? 97 : 1))
            for (LONG k : {0, 1, 2, 3, 100, 127, 128, 203, 204, 254, 255}) {
                const ULONG want = ULONG(k * (cy + y) / 2 / cy);
                const ULONG wantPressed = ULONG(k * (2 * y + 3 * cy) / 6 / cy);
                ASSERT_EQ(ButtonRowColor(ULONG(k) << 8, cy, y, FALSE), want << 8) << cy << " " << y << " " << k;
                ASSERT_EQ(ButtonRowColor(ULONG(k), cy, y, TRUE), wantPressed) << cy << " " << y << " " << k;
            }
}

TEST(RowColor, NeverReachesFullChannel) {
    for (LONG cy : {2, 3, 5, 36, 255, 1000})
        for (LONG y = 1; y < cy; ++y)
            for (BOOL fPressed : {FALSE, TRUE}) {
                ULONG clr = ButtonRowColor(0xFFFFFF, cy, y, fPressed);
                ASSERT_LE(clr & 0xFF, 254u) << "H " << cy << " y " << y;
                ASSERT_EQ(clr, Grey(clr & 0xFF));
            }
}

TEST(RowColor, RisesUpward) {
    // Not pressed the rows run from about half the base to almost all of it; pressed from about
    // half to about five sixths, and never lighter than the raised row.
    for (LONG y = 2; y < 36; ++y) {
        EXPECT_GE(ButtonRowColor(0xFF, 36, y, FALSE), ButtonRowColor(0xFF, 36, y - 1, FALSE));
        EXPECT_GE(ButtonRowColor(0xFF, 36, y, TRUE), ButtonRowColor(0xFF, 36, y - 1, TRUE));
        EXPECT_LE(ButtonRowColor(0xFF, 36, y, TRUE), ButtonRowColor(0xFF, 36, y, FALSE));
    }
}

TEST(HalfChord, IsTheIntegerSquareRoot) {
    for (LONG cy = 0; cy <= 600; ++cy)
        for (LONG y = 1; y < cy; ++y) {
            LONG p = (cy - y) * y;
            LONG s = ButtonHalfChord(cy, y);
            ASSERT_LE(s * s, p) << cy << " " << y;
            ASSERT_GT((s + 1) * (s + 1), p) << cy << " " << y;
        }
    // The widest circle a window can have.
    EXPECT_EQ(ButtonHalfChord(0x7FFF, 0x3FFF), 16383);
    EXPECT_EQ(ButtonHalfChord(0x7FFE, 0x3FFF), 16383);
}

TEST(HalfChord, OutsideTheCircleIsZero) {
    EXPECT_EQ(ButtonHalfChord(6, 0), 0);
    EXPECT_EQ(ButtonHalfChord(6, 6), 0);
    EXPECT_EQ(ButtonHalfChord(6, -1), 0);
    EXPECT_EQ(ButtonHalfChord(6, 9), 0);
    EXPECT_EQ(ButtonHalfChord(0, 0), 0);
}

struct SpanCase {
    const char* name;
    LONG cx, cy;
    ULONG flStyle;
    LONG xStart[8];  // rows 1 .. cy - 1
    LONG xEnd[8];
};

constexpr ULONG kBoth = GBS_ROUNDLEFT | GBS_ROUNDRIGHT;

const SpanCase kSpans[] = {
    {"H 6 both rounded", 40, 6, kBoth, {1, 1, 0, 1, 1}, {39, 39, 40, 39, 39}},
    // s(y) = 2 = r on every row: the body shows no rounding at all.
    {"H 5 both rounded", 40, 5, kBoth, {0, 0, 0, 0}, {40, 40, 40, 40}},
    {"H 6 left rounded", 40, 6, GBS_ROUNDLEFT, {1, 1, 0, 1, 1}, {40, 40, 40, 40, 40}},
    {"H 6 right rounded", 40, 6, GBS_ROUNDRIGHT, {0, 0, 0, 0, 0}, {39, 39, 40, 39, 39}},
    // Open ends and the other bits do not change the body.
    {"H 6 open both", 40, 6, GBS_OPENLEFT | GBS_OPENRIGHT | GBS_ICON | GBS_NOPUSH, {0, 0, 0, 0, 0}, {40, 40, 40, 40, 40}},
    {"H 9 both rounded", 30, 9, kBoth, {2, 1, 0, 0, 0, 0, 1, 2}, {28, 29, 30, 30, 30, 30, 29, 28}},
    // W < H: nothing is clamped, rows start right of where they end.
    {"W 4 H 9 both rounded", 4, 9, kBoth, {2, 1, 0, 0, 0, 0, 1, 2}, {2, 3, 4, 4, 4, 4, 3, 2}},
    {"W 2 H 8 both rounded", 2, 8, kBoth, {2, 1, 1, 0, 1, 1, 2}, {0, 1, 1, 2, 1, 1, 0}},
    {"W 0 H 3 both rounded", 0, 3, kBoth, {0, 0}, {0, 0}},
    {"H 2", 10, 2, kBoth, {0}, {10}},
};

TEST(RowSpan, Tables) {
    for (const SpanCase& c : kSpans)
        for (LONG y = 1; y < c.cy; ++y) {
            LONG xStart = -99, xEnd = -99;
            ButtonRowSpan(c.cx, c.cy, y, c.flStyle, &xStart, &xEnd);
            EXPECT_EQ(xStart, c.xStart[y - 1]) << c.name << ", row " << y;
            EXPECT_EQ(xEnd, c.xEnd[y - 1]) << c.name << ", row " << y;
        }
}

TEST(RowSpan, RightEndIsOneFurtherThanTheMirroredLeft) {
    for (LONG cy : {3, 6, 7, 20, 36})
        for (LONG y = 1; y < cy; ++y) {
            LONG xStart, xEnd;
            ButtonRowSpan(100, cy, y, kBoth, &xStart, &xEnd);
            EXPECT_EQ(xEnd, 100 - xStart) << "H " << cy << " y " << y;
        }
}

}  // namespace
