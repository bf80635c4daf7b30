// The PM calls over presentation spaces and pointers, in a real (headless) world: handle checks,
// system colours, partial metric records, the pointer calls and their shared system pointers.
#include <cstring>

#include <gtest/gtest.h>

#include "pm/gpi/pointer.h"
#include "support/desktop.h"

namespace pm::test {
namespace {

// Runs the drawing and pointer calls against one shown window and checks both their return values
// and the pixels that reach the desktop. SetUp leaves an open presentation space in hps; tests
// draw through it, call flush() and only then read pixels, in the window's own coordinates.
// Because flush() replaces hps, a handle copied before it is stale afterwards, which the stale
// handle test relies on. The scale test stands apart with a desktop of its own.
struct GpiApi : ::testing::Test {
    Desktop desk{300, 200};
    HWND win = NULLHANDLE;
    HPS hps = NULLHANDLE;

    void SetUp() override {
        WinRegisterClass(desk.hab(), "Plain", WinDefWindowProc, 0, 0);
        win = WinCreateWindow(HWND_DESKTOP, "Plain", "", 0, 20, 10, 200, 150, HWND_DESKTOP, HWND_TOP, 1, nullptr, nullptr);
        WinShowWindow(win, TRUE);
        desk.pump();
        hps = WinGetPS(win);
        ASSERT_NE(hps, NULLHANDLE);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a fatal failure, so hps may still be null here.
        // The release comes before the desk member is destroyed.
        if (hps) WinReleasePS(hps);
    }
    // Releases the PS so that what it drew reaches the desktop, and takes a new one.
    void flush() {
        WinReleasePS(hps);
        desk.pump();
        hps = WinGetPS(win);
    }
};

TEST_F(GpiApi, StaleAndNullHandlesFailWithoutDrawing) {
    RECTL all{0, 0, 200, 150};
    WinFillRect(hps, &all, CLR_WHITE);
    // Kept across the flush so that it names a released presentation space while hps names a live
    // one.
    const HPS old = hps;
    flush();
    POINTL p{10, 10};
    EXPECT_FALSE(GpiSetColor(old, CLR_RED));
    EXPECT_EQ(GpiQueryColor(old), CLR_ERROR);
    EXPECT_EQ(GpiLine(old, &p), GPI_ERROR);
    EXPECT_FALSE(WinFillRect(old, &all, CLR_BLACK));
    EXPECT_FALSE(GpiSetColor(NULLHANDLE, CLR_RED));
    EXPECT_EQ(GpiCharStringAt(NULLHANDLE, &p, 2, "ab"), GPI_ERROR);
    // From here the handle is good and the arguments are bad: a null point, a negative count, and
    // three points with no array.
    EXPECT_FALSE(GpiMove(hps, nullptr));
    EXPECT_EQ(GpiCharStringAt(hps, &p, -1, "ab"), GPI_ERROR);
    EXPECT_EQ(GpiPolyLine(hps, 3, nullptr), GPI_ERROR);
    flush();
    // Still white, so the black fill through the stale handle left no trace.
    EXPECT_EQ(desk.pixel(win, 10, 10), 0xFFFFFFu);
}

TEST_F(GpiApi, SystemColoursWorkWhereverAColourIndexDoes) {
    RECTL r{0, 0, 50, 50};
    EXPECT_TRUE(WinFillRect(hps, &r, SYSCLR_BUTTONMIDDLE));
    EXPECT_TRUE(GpiSetColor(hps, SYSCLR_WINDOWTEXT));
    EXPECT_EQ(GpiQueryColor(hps), SYSCLR_WINDOWTEXT);
    POINTL a{60, 5}, b{90, 5};
    GpiMove(hps, &a);
    GpiLine(hps, &b);
    // From here colours are read as RGB values instead of indices. System colours must still
    // resolve, while -100 is neither a system colour nor an RGB value and is refused.
    EXPECT_TRUE(GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr));
    RECTL r2{100, 0, 110, 10};
    EXPECT_TRUE(WinFillRect(hps, &r2, SYSCLR_BUTTONDARK));  // also in RGB mode
    EXPECT_FALSE(WinFillRect(hps, &r2, -100));
    flush();
    EXPECT_EQ(desk.pixel(win, 10, 10), uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)));
    EXPECT_EQ(desk.pixel(win, 70, 5), uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0)));
    EXPECT_EQ(desk.pixel(win, 105, 5), uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0)));
}

TEST_F(GpiApi, FontMetricsFillOnlyTheLengthAsked) {
    FONTMETRICS fm;
    // The filler pattern marks bytes that the call did not write. The full record read here is the
    // reference for the partial one below.
    std::memset(&fm, 0xA5, sizeof fm);
    ASSERT_TRUE(GpiQueryFontMetrics(hps, LONG(sizeof fm), &fm));
    EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
    EXPECT_GT(fm.lMaxBaselineExt, 10);

    FONTMETRICS part;
    std::memset(&part, 0xA5, sizeof part);
    // Bytes 0 to 39 must match the full record and byte 40 onwards must keep the filler, even
    // where the cut falls inside a field. A length of 0 writes nothing, so a null pointer is
    // accepted with it.
    ASSERT_TRUE(GpiQueryFontMetrics(hps, 40, &part));
    EXPECT_EQ(std::memcmp(&part, &fm, 40), 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&part);
    for (size_t i = 40; i < sizeof part; ++i) ASSERT_EQ(bytes[i], 0xA5) << i;
    EXPECT_TRUE(GpiQueryFontMetrics(hps, 0, nullptr));
    EXPECT_FALSE(GpiQueryFontMetrics(hps, -1, &part));
}

TEST_F(GpiApi, TextBoxWritesOnlyThePointsAskedFor) {
    POINTL pts[TXTBOX_COUNT];
    std::memset(pts, 0x5A, sizeof pts);
    // Only the two left corners are asked for. Their y values are relative to the baseline, hence
    // the negative descender, and the top right corner keeps its 0x5A bytes.
    ASSERT_TRUE(GpiQueryTextBox(hps, 2, "Hi", 2, pts));
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, LONG(sizeof fm), &fm);
    EXPECT_EQ(pts[TXTBOX_TOPLEFT].y, fm.lMaxAscender);
    EXPECT_EQ(pts[TXTBOX_BOTTOMLEFT].y, -fm.lMaxDescender);
    EXPECT_EQ(pts[TXTBOX_TOPRIGHT].x, 0x5A5A5A5A);
    ASSERT_TRUE(GpiQueryTextBox(hps, 2, "Hi", TXTBOX_COUNT, pts));
    EXPECT_GT(pts[TXTBOX_CONCAT].x, 0);
    EXPECT_EQ(pts[TXTBOX_CONCAT].y, 0);
}

TEST_F(GpiApi, CharStringAtMovesTheCurrentPositionToTheConcatPoint) {
    POINTL at{10, 20}, box[TXTBOX_COUNT], pos;
    GpiQueryTextBox(hps, 5, "Hello", TXTBOX_COUNT, box);
    EXPECT_EQ(GpiCharStringAt(hps, &at, 5, "Hello"), GPI_OK);
    GpiQueryCurrentPosition(hps, &pos);
    // The concat point is an offset from the start of the text, so the start, 10, is added to it;
    // y stays on the baseline.
    EXPECT_EQ(pos.x, 10 + box[TXTBOX_CONCAT].x);
    EXPECT_EQ(pos.y, 20);
    EXPECT_EQ(GpiCharString(hps, 0, nullptr), GPI_OK);  // nothing to draw is not an error
}

TEST_F(GpiApi, DrawTextAndBorder) {
    RECTL r{10, 10, 110, 40};
    // A length of -1 takes the text up to its terminating zero, and the result is the number of
    // characters drawn.
    EXPECT_EQ(WinDrawText(hps, -1, "Hello", &r, CLR_BLACK, CLR_WHITE, DT_CENTER | DT_VCENTER | DT_ERASERECT), 5);
    // DT_QUERYEXTENT overwrites the rectangle with the text's extent, so it works on a copy and r
    // remains for the comparison.
    RECTL q = r;
    EXPECT_EQ(WinDrawText(hps, 5, "Hello", &q, CLR_BLACK, CLR_WHITE, DT_CENTER | DT_VCENTER | DT_QUERYEXTENT), 5);
    EXPECT_GT(q.xLeft, r.xLeft);
    EXPECT_LT(q.xRight, r.xRight);
    EXPECT_EQ(WinDrawText(hps, 5, "Hello", nullptr, CLR_BLACK, CLR_WHITE, 0), 0);
    RECTL b{120, 10, 160, 40};
    // The sides are 2 pixels wide and the top and bottom 3, all inside the rectangle. Red covers
    // columns 120 and 121 and rows 10 to 12 and 37 to 39, with blue starting at column 122 and row
    // 13; row 40 is already outside.
    EXPECT_TRUE(WinDrawBorder(hps, &b, 2, 3, CLR_RED, CLR_BLUE, DB_INTERIOR));
    flush();
    EXPECT_EQ(desk.pixel(win, 12, 12), 0xFFFFFFu);  // erased to the background
    EXPECT_EQ(desk.pixel(win, 120, 25), 0xFF0000u);
    EXPECT_EQ(desk.pixel(win, 121, 25), 0xFF0000u);
    EXPECT_EQ(desk.pixel(win, 122, 25), 0x0000FFu);
    EXPECT_EQ(desk.pixel(win, 140, 12), 0xFF0000u);
    EXPECT_EQ(desk.pixel(win, 140, 13), 0x0000FFu);
    EXPECT_EQ(desk.pixel(win, 140, 37), 0xFF0000u);
    EXPECT_EQ(desk.pixel(win, 140, 36), 0x0000FFu);
}

TEST_F(GpiApi, LoadAndDestroyPointerHandles) {
    EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 4242), NULLHANDLE);  // no such resource
    EXPECT_FALSE(WinDestroyPointer(NULLHANDLE));
    const HPOINTER shared = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    ASSERT_NE(shared, NULLHANDLE);
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE), shared);
    EXPECT_FALSE(WinDestroyPointer(shared));  // the shared one is not the caller's to destroy
    // TRUE asks for a private copy, which has its own handle and can be destroyed once; the second
    // attempt finds it gone.
    const HPOINTER own = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, TRUE);
    ASSERT_NE(own, NULLHANDLE);
    EXPECT_NE(own, shared);
    EXPECT_TRUE(WinDestroyPointer(own));
    EXPECT_FALSE(WinDestroyPointer(own));
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, 999, FALSE), NULLHANDLE);
    EXPECT_EQ(WinQuerySysPointer(NULLHANDLE, SPTR_ARROW, FALSE), NULLHANDLE);
}

TEST_F(GpiApi, DrawPointerPutsItsLowerLeftCornerAtThePoint) {
    RECTL all{0, 0, 200, 150};
    WinFillRect(hps, &all, CLR_PALEGRAY);
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    EXPECT_TRUE(WinDrawPointer(hps, 30, 40, arrow, DP_NORMAL));
    EXPECT_TRUE(WinDrawPointer(hps, 100, 40, arrow, DP_HALFTONED));
    EXPECT_FALSE(WinDrawPointer(hps, 60, 90, NULLHANDLE, DP_NORMAL));
    flush();
    // The expected pixels come straight from the shape at scale 1, which is 32 by 32. Where its
    // kind is not Color, the pale gray background must remain.
    const auto shape = gpi::make_system_pointer(SPTR_WAIT, 1);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const bool shows = shape->kind(x, y) == gpi::Pointer::Kind::Color;
            const uint32_t want = shows ? shape->color(x, y) : 0xCCCCCCu;
            ASSERT_EQ(desk.pixel(win, 30 + x, 40 + y), want) << x << "," << y;
            // Halftoning draws only the pixels where x + y is even: 0,0 takes the pointer's
            // colour, while 1,0 keeps the background.
            ASSERT_EQ(desk.pixel(win, 100 + x, 40 + y), ((x + y) % 2 == 0) ? want : 0xCCCCCCu) << x << "," << y;
        }
    // This column crosses the area where the null pointer would have been drawn.
    for (int32_t y = 90; y < 122; ++y) EXPECT_EQ(desk.pixel(win, 70, y), 0xCCCCCCu);
}

TEST_F(GpiApi, SetPointerStoresTheShape) {
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, arrow));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
    // A refused handle leaves the current pointer in place, whereas a null handle below is
    // accepted and clears it.
    EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, 0x12345678));  // not a pointer handle
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
    EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, NULLHANDLE));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), NULLHANDLE);
}

TEST(GpiApiScale, ScaleTwoDoublesPointersAndFonts) {
    Desktop desk(300, 200, 2);
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    ASSERT_NE(arrow, NULLHANDLE);
    // Twice the 32 pixels of scale 1.
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER), 64);
    HPS hps = WinGetPS(HWND_DESKTOP);
    FONTMETRICS fm;
    ASSERT_TRUE(GpiQueryFontMetrics(hps, LONG(sizeof fm), &fm));
    EXPECT_GE(fm.lMaxBaselineExt, 28);
    EXPECT_LE(fm.lMaxBaselineExt, 36);
    // Released by hand, as there is no TearDown here, and before desk goes out of scope.
    WinReleasePS(hps);
}

}  // namespace
}  // namespace pm::test
