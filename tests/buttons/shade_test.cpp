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

TEST(HalfChord, WalkingUpTheRowsGivesTheSameValues) {
    for (LONG cy : {0, 1, 2, 3, 5, 6, 36, 37, 500, 601, 0x7FFE, 0x7FFF}) {
        LONG s = 0;
        for (LONG y = 0; y <= cy; ++y) {
            s = ButtonHalfChordFrom(cy, y, s);
            ASSERT_EQ(s, ButtonHalfChord(cy, y)) << cy << " " << y;
            LONG xStart, xEnd, xStartOf, xEndOf;
            ButtonRowSpan(100, cy, y, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, &xStart, &xEnd);
            ButtonRowSpanOf(100, cy, s, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, &xStartOf, &xEndOf);
            ASSERT_EQ(xStartOf, xStart);
            ASSERT_EQ(xEndOf, xEnd);
        }
    }
    // From any start, however far off, including ones whose square would overflow.
    for (LONG sBelow : {-5, 0, 3, 40, 100000, 0x7FFFFFFF}) {
        EXPECT_EQ(ButtonHalfChordFrom(36, 18, sBelow), 18) << sBelow;
        EXPECT_EQ(ButtonHalfChordFrom(36, 1, sBelow), 5) << sBelow;
        EXPECT_EQ(ButtonHalfChordFrom(36, 36, sBelow), 0) << sBelow;
    }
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

// The background a row leaves: [0, left) and [right, W). Row 0 is the bottom edge's, rows 1 .. H - 1
// are the row's own line, both ends included.
struct BackgroundCase {
    const char* name;
    LONG cx, cy;
    ULONG flStyle;
    LONG xLeft[9];  // rows 0 .. cy - 1
    LONG xRight[9];
};

const BackgroundCase kBackgrounds[] = {
    // Square ends: the rows reach one past the right edge and the bottom edge runs 0 to R.
    {"H 6 square", 40, 6, 0, {0, 0, 0, 0, 0, 0}, {40, 40, 40, 40, 40, 40}},
    {"H 6 open both", 40, 6, GBS_OPENLEFT | GBS_OPENRIGHT | GBS_ICON, {0, 0, 0, 0, 0, 0}, {40, 40, 40, 40, 40, 40}},
    // Rows start at 1, 1, 0, 1, 1 and end at 39, 39, 40, 39, 39 (included); the bottom edge runs
    // from r = 3 to R - r = 36.
    {"H 6 both rounded", 40, 6, kBoth, {3, 1, 1, 0, 1, 1}, {37, 40, 40, 40, 40, 40}},
    {"H 6 left rounded", 40, 6, GBS_ROUNDLEFT, {3, 1, 1, 0, 1, 1}, {40, 40, 40, 40, 40, 40}},
    {"H 6 right rounded", 40, 6, GBS_ROUNDRIGHT | GBS_OPENRIGHT, {0, 0, 0, 0, 0, 0}, {37, 40, 40, 40, 40, 40}},
    {"H 9 both rounded", 30, 9, kBoth, {4, 2, 1, 0, 0, 0, 0, 1, 2}, {26, 29, 30, 30, 30, 30, 30, 30, 29}},
    // W < H: the row runs from right to left, and what lies outside it either way is background.
    {"W 4 H 9 both rounded", 4, 9, kBoth, {0, 2, 1, 0, 0, 0, 0, 1, 2}, {4, 3, 4, 4, 4, 4, 4, 4, 3}},
    {"W 2 H 8 both rounded", 2, 8, kBoth, {0, 0, 1, 1, 0, 1, 1, 0}, {2, 2, 2, 2, 2, 2, 2, 2}},
    // Narrower than the radius: rows 1 and 8 start right of the window and leave all of it.
    {"W 2 H 9 left rounded", 2, 9, GBS_ROUNDLEFT, {1, 2, 1, 0, 0, 0, 0, 1, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
    {"W 2 H 9 right rounded", 2, 9, GBS_ROUNDRIGHT, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 2, 2, 2, 2, 2, 2, 1}},
    {"W 0 H 3 both rounded", 0, 3, kBoth, {0, 0, 0}, {0, 0, 0}},
    {"H 1", 10, 1, kBoth, {0}, {10}},
    {"H 2", 10, 2, kBoth, {1, 0}, {9, 10}},
};

TEST(RowBackground, Tables) {
    for (const BackgroundCase& c : kBackgrounds)
        for (LONG y = 0; y < c.cy; ++y) {
            LONG xLeft = -99, xRight = -99;
            ButtonRowBackground(c.cx, c.cy, y, c.flStyle, &xLeft, &xRight);
            EXPECT_EQ(xLeft, c.xLeft[y]) << c.name << ", row " << y;
            EXPECT_EQ(xRight, c.xRight[y]) << c.name << ", row " << y;
        }
}

TEST(BackgroundRun, RowsOfHeightNine) {
    // Rows 0 .. 8 of a 30 x 9 button with both ends rounded leave (4, 26), (2, 29), (1, 30),
    // (0, 30) four times, (1, 30), (2, 29): runs start at rows 0, 1, 2, 3, 7 and 8.
    const struct {
        LONG y, yNext, xLeft, xRight;
    } kRuns[] = {{0, 1, 4, 26}, {1, 2, 2, 29}, {2, 3, 1, 30}, {3, 7, 0, 30}, {7, 8, 1, 30}, {8, 9, 2, 29}};
    LONG s = 0;
    for (const auto& run : kRuns) {
        LONG xLeft = -99, xRight = -99;
        EXPECT_EQ(ButtonBackgroundRun(30, 9, run.y, kBoth, &s, &xLeft, &xRight), run.yNext) << run.y;
        EXPECT_EQ(xLeft, run.xLeft) << run.y;
        EXPECT_EQ(xRight, run.xRight) << run.y;
    }
}

TEST(BackgroundRun, RunsAgreeWithEveryRow) {
    // Walked from the bottom, the runs cover every row once, each row leaves what its run says,
    // and two runs that meet differ; up to the tallest window, where the squares are largest.
    const struct {
        LONG cx, cy;
    } kSizes[] = {{0, 3}, {1, 1}, {2, 2}, {10, 5}, {40, 6}, {4, 9}, {2, 8}, {3, 40}, {100, 36}, {1000, 500}, {5, 0x7FFF}};
    for (const auto& sz : kSizes)
        for (ULONG fl = 0; fl < 16; ++fl) {
            LONG s = 0, xLeftBefore = -1, xRightBefore = -1;
            for (LONG y = 0; y < sz.cy;) {
                LONG xLeft, xRight;
                const LONG yNext = ButtonBackgroundRun(sz.cx, sz.cy, y, fl, &s, &xLeft, &xRight);
                ASSERT_GT(yNext, y) << sz.cx << "x" << sz.cy << " style " << fl;
                ASSERT_LE(yNext, sz.cy);
                if (y > 1) {
                    ASSERT_TRUE(xLeft != xLeftBefore || xRight != xRightBefore) << "row " << y;
                }
                for (; y < yNext; ++y) {
                    LONG xLeftRow, xRightRow;
                    ButtonRowBackground(sz.cx, sz.cy, y, fl, &xLeftRow, &xRightRow);
                    ASSERT_EQ(xLeftRow, xLeft) << sz.cx << "x" << sz.cy << " style " << fl << " row " << y;
                    ASSERT_EQ(xRightRow, xRight) << sz.cx << "x" << sz.cy << " style " << fl << " row " << y;
                }
                xLeftBefore = xLeft;
                xRightBefore = xRight;
            }
        }
    // Any starting value of the walk gives the same run.
    for (LONG sStart : {-5, 0, 3, 40, 100000, 0x7FFFFFFF}) {
        LONG s = sStart, xLeft, xRight;
        EXPECT_EQ(ButtonBackgroundRun(30, 9, 3, kBoth, &s, &xLeft, &xRight), 7) << sStart;
        EXPECT_EQ(xLeft, 0);
    }
}

}  // namespace
