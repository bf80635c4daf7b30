// One-pixel lines and spans: which pixels they set, in every octant, and how they clip.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "canvas.h"

namespace pm::gpi::test {
namespace {

constexpr uint32_t kInk = 0x123456;

struct LineCase {
    Point from, to;
};

// Every octant, both axes, both diagonals and a few slopes near them, from a common centre.
const LineCase kLines[] = {
    {{20, 20}, {35, 24}}, {{20, 20}, {24, 35}}, {{20, 20}, {16, 35}}, {{20, 20}, {5, 24}},
    {{20, 20}, {5, 16}},  {{20, 20}, {16, 5}},  {{20, 20}, {24, 5}},  {{20, 20}, {35, 16}},
    {{20, 20}, {35, 20}}, {{20, 20}, {20, 35}}, {{20, 20}, {5, 20}},  {{20, 20}, {20, 5}},
    {{20, 20}, {35, 35}}, {{20, 20}, {5, 35}},  {{20, 20}, {5, 5}},   {{20, 20}, {35, 5}},
    {{20, 20}, {37, 19}}, {{20, 20}, {21, 3}},  {{20, 20}, {33, 34}}, {{20, 20}, {20, 20}},
};

std::set<std::pair<int32_t, int32_t>> draw_line(Point from, Point to) {
    Canvas c(41, 41);
    c.ps.set_color(CLR_BLACK);
    c.ps.move(from);
    c.ps.line(to);
    EXPECT_EQ(c.ps.position(), to);
    return c.drawn();
}

TEST(Lines, EachOctantSetsOnePixelPerStepNearTheIdealLineWithBothEnds) {
    for (const LineCase& lc : kLines) {
        SCOPED_TRACE(testing::Message() << "(" << lc.from.x << "," << lc.from.y << ") to (" << lc.to.x << ","
                                        << lc.to.y << ")");
        const auto px = draw_line(lc.from, lc.to);
        const int32_t dx = lc.to.x - lc.from.x, dy = lc.to.y - lc.from.y;
        const bool x_major = std::abs(dx) >= std::abs(dy);
        const int32_t steps = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(px.size(), size_t(steps + 1));
        EXPECT_TRUE(px.count({lc.from.x, lc.from.y}));
        EXPECT_TRUE(px.count({lc.to.x, lc.to.y}));
        std::set<int32_t> majors;
        for (auto [x, y] : px) {
            majors.insert(x_major ? x : y);
            if (steps == 0) continue;
            // The minor coordinate is the exact one rounded: never more than half a pixel off.
            const double t = double((x_major ? x : y) - (x_major ? lc.from.x : lc.from.y)) / (x_major ? dx : dy);
            const double ideal = x_major ? lc.from.y + t * dy : lc.from.x + t * dx;
            EXPECT_LE(std::fabs((x_major ? y : x) - ideal), 0.5) << x << "," << y;
        }
        EXPECT_EQ(majors.size(), px.size()) << "two pixels on one step of the major axis";
    }
}

TEST(Lines, BothDirectionsSetTheSamePixels) {
    for (const LineCase& lc : kLines) {
        SCOPED_TRACE(testing::Message() << lc.to.x << "," << lc.to.y);
        EXPECT_EQ(draw_line(lc.from, lc.to), draw_line(lc.to, lc.from));
    }
    // Exact halves, where a careless rounding rule picks different pixels each way.
    EXPECT_EQ(draw_line({2, 2}, {6, 3}), draw_line({6, 3}, {2, 2}));
    EXPECT_EQ(draw_line({2, 2}, {3, 8}), draw_line({3, 8}, {2, 2}));
}

TEST(Lines, ConsecutiveLinesShareTheirJoint) {
    Canvas c(20, 20);
    c.ps.move({2, 2});
    c.ps.line({10, 2});
    c.ps.line({10, 9});
    c.ps.line({2, 2});
    // A closed triangle: three corners set, nothing beyond the bounding box.
    EXPECT_NE(c.at(2, 2), kGuard);
    EXPECT_NE(c.at(10, 2), kGuard);
    EXPECT_NE(c.at(10, 9), kGuard);
    for (auto [x, y] : c.drawn()) {
        EXPECT_GE(x, 2);
        EXPECT_LE(x, 10);
        EXPECT_GE(y, 2);
        EXPECT_LE(y, 9);
    }
}

TEST(Spans, SetEveryPixelBetweenBothEndsInEitherDirection) {
    for (bool reversed : {false, true}) {
        Canvas c(16, 4);
        c.ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
        c.ps.set_color(kInk);
        c.ps.move({reversed ? 10 : 3, 1});
        c.ps.line({reversed ? 3 : 10, 1});
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(c.at(x, 1), (x >= 3 && x <= 10) ? kInk : kGuard) << "x " << x << (reversed ? " reversed" : "");
        for (int32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(c.at(x, 0), kGuard);
            EXPECT_EQ(c.at(x, 2), kGuard);
        }
    }
}

// Spans and rectangles of every length up to a few blocks, from every start within one: the
// vector stores, the ones at the ends and the short rows set exactly their pixels, with 32-byte
// stores, with streaming ones (as on a surface larger than the caches) and with 16-byte ones.
TEST(Spans, EveryLengthAndStartSetsExactlyItsPixels) {
    const struct {
        const char* name;
        bool wide;
        size_t stream_above;
    } modes[] = {{"32-byte stores", true, SIZE_MAX}, {"streaming stores", true, 0}, {"16-byte stores", false, SIZE_MAX}};
    const size_t threshold = pm::gpi::set_streaming_threshold(SIZE_MAX);
    for (const auto& m : modes) {
        pm::gpi::use_wide_stores(m.wide);
        pm::gpi::set_streaming_threshold(m.stream_above);
        for (int32_t x0 = 0; x0 < 17; ++x0)
            for (int32_t n = 1; n <= 100; ++n) {
                Canvas c(120, 4);
                c.ps.move({x0, 0});
                c.ps.line({x0 + n - 1, 0});
                c.ps.fill_rect(Rect{x0, 2, x0 + n, 4}, 0x123456);
                for (int32_t x = 0; x < 120; ++x) {
                    const bool in = x >= x0 && x < x0 + n;
                    ASSERT_EQ(c.at(x, 0), in ? 0x000000u : kGuard) << "start " << x0 << " length " << n << ", " << m.name;
                    ASSERT_EQ(c.at(x, 1), kGuard) << "start " << x0 << " length " << n << ", " << m.name;
                    for (int32_t y : {2, 3})
                        ASSERT_EQ(c.at(x, y), in ? 0x123456u : kGuard)
                            << "rectangle, start " << x0 << " length " << n << ", " << m.name;
                }
            }
    }
    pm::gpi::use_wide_stores(true);
    pm::gpi::set_streaming_threshold(threshold);
}

TEST(Spans, RunPastTheSurfaceWithoutTouchingOtherRows) {
    Canvas c(8, 3);
    c.ps.set_color(CLR_BLACK);
    c.ps.move({-100, 1});
    c.ps.line({100, 1});
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(c.at(x, 0), kGuard);
        EXPECT_EQ(c.at(x, 1), 0x000000u);
        EXPECT_EQ(c.at(x, 2), kGuard);
    }
}

TEST(Lines, WindowCoordinatesAreMovedByTheOrigin) {
    Canvas c(20, 20, Point{7, 4});
    c.ps.set_color(CLR_BLACK);
    c.ps.move({0, 0});
    c.ps.line({3, 0});
    c.ps.set_pixel({0, 5}, 0x00FF00);
    EXPECT_EQ((c.drawn()), (std::set<std::pair<int32_t, int32_t>>{{7, 4}, {8, 4}, {9, 4}, {10, 4}, {7, 9}}));
}

TEST(Lines, CoordinatesAtTheEndsOfTheRangeAreClippedNotWrapped) {
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    Canvas c(16, 16, Point{5, 5});
    c.ps.set_color(CLR_BLACK);
    c.ps.move({lo, 0});
    c.ps.line({hi, 0});  // a span across the whole range
    c.ps.move({-1000000000, -1000000000});
    c.ps.line({1000000000, 1000000000});  // the diagonal through the origin
    c.ps.move({hi, hi});
    c.ps.line({hi - 5, lo});  // far outside, nearly vertical
    std::set<std::pair<int32_t, int32_t>> want;
    for (int32_t x = 0; x < 16; ++x) want.insert({x, 5});
    for (int32_t i = 0; i < 16; ++i) want.insert({i, i});
    EXPECT_EQ(c.drawn(), want) << c.picture();
}

// Clipping: what a PS with a two-rectangle clip draws is exactly what an unclipped one draws,
// inside the region, and nothing outside it.
TEST(Clipping, TwoRectanglesShowExactlyTheirPartOfTheDrawing) {
    Region clip;
    clip.add(Rect{2, 3, 14, 12});
    clip.add(Rect{20, 8, 37, 30});
    Canvas full(40, 32), clipped(40, 32, clip);
    for (Canvas* c : {&full, &clipped}) {
        PresentationSpace& ps = c->ps;
        ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
        for (int32_t y = 0; y < 32; y += 3) {  // spans across everything
            ps.set_color(0x010101 * y);
            ps.move({-5, y});
            ps.line({50, y});
        }
        ps.set_color(0xFF0000);
        ps.move({0, 31});
        ps.line({39, 0});
        ps.move({3, 0});
        ps.line({30, 31});
        ps.set_color(0x00FF00);
        ps.set_arc_params({9, 9, 0, 0});
        ps.move({20, 16});
        ps.full_arc(DRO_OUTLINE, 0x10000);
        ps.fill_rect({10, 10, 25, 14}, 0x0000FF);
    }
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(clipped.at(x, y), clip.contains({x, y}) ? full.at(x, y) : kGuard) << x << "," << y;
}

TEST(Clipping, TheClipIsCutToTheSurfaceAndAnEmptyClipDrawsNothing) {
    Canvas big(10, 10, Region(Rect{-50, -50, 500, 500}));
    EXPECT_EQ(big.ps.clip().bounds(), (Rect{0, 0, 10, 10}));
    big.ps.fill_rect({-100, -100, 100, 100}, 0x000000);
    EXPECT_EQ(big.drawn().size(), 100u);

    Canvas none(10, 10, Region());
    none.ps.fill_rect({0, 0, 10, 10}, 0x000000);
    none.ps.move({0, 0});
    none.ps.line({9, 9});
    none.ps.line({0, 9});
    EXPECT_TRUE(none.drawn().empty());
}

TEST(Clipping, ResetTakesTheNewClipAndOriginAndDropsTheState) {
    Canvas c(20, 20);
    c.ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
    c.ps.set_color(0x00FF00);
    c.ps.move({5, 5});
    c.ps.reset({10, 10}, Region(Rect{10, 10, 12, 12}));
    EXPECT_EQ(c.ps.position(), (Point{0, 0}));
    EXPECT_FALSE(c.ps.rgb_mode());
    EXPECT_EQ(c.ps.color(), CLR_DEFAULT);
    c.ps.fill_rect({-5, -5, 5, 5}, 0x000000);
    EXPECT_EQ(c.drawn(), (std::set<std::pair<int32_t, int32_t>>{{10, 10}, {10, 11}, {11, 10}, {11, 11}}));
}

TEST(PolyLine, DrawsFromTheCurrentPositionThroughEachPoint) {
    Canvas c(12, 12);
    c.ps.move({1, 1});
    const POINTL pts[] = {{5, 1}, {5, 5}, {1, 5}};
    c.ps.poly_line(pts);
    EXPECT_EQ(c.ps.position(), (Point{1, 5}));
    EXPECT_EQ(c.drawn().size(), 13u);  // three sides of a 5 x 5 square, corners once
    EXPECT_EQ(c.at(1, 2), kGuard);     // the fourth side is not drawn
}

TEST(Box, OutlineAndFillIncludeBothCorners) {
    Canvas outline(12, 12), fill(12, 12);
    outline.ps.move({2, 3});
    outline.ps.box(DRO_OUTLINE, {8, 9}, 0, 0);
    fill.ps.move({8, 9});
    fill.ps.box(DRO_FILL, {2, 3}, 0, 0);
    EXPECT_EQ(fill.drawn().size(), size_t(7 * 7));
    EXPECT_EQ(outline.drawn().size(), size_t(4 * 6));
    for (auto p : outline.drawn()) EXPECT_TRUE(fill.drawn().count(p));
    EXPECT_EQ(outline.ps.position(), (Point{2, 3}));  // a box leaves the current position
    EXPECT_EQ(outline.at(5, 6), kGuard);
}

TEST(Box, RoundedCornersCutTheCornersAndStayClosed) {
    Canvas c(30, 30);
    c.ps.move({2, 2});
    c.ps.box(DRO_OUTLINE, {27, 20}, 10, 8);
    EXPECT_EQ(c.at(2, 2), kGuard);
    EXPECT_EQ(c.at(27, 20), kGuard);
    EXPECT_NE(c.at(2, 11), kGuard);   // the middle of the left edge
    EXPECT_NE(c.at(14, 20), kGuard);  // the middle of the top edge
    Canvas f(30, 30);
    f.ps.move({2, 2});
    f.ps.box(DRO_FILL, {27, 20}, 10, 8);
    for (auto p : c.drawn()) EXPECT_TRUE(f.drawn().count(p)) << p.first << "," << p.second;
}

}  // namespace
}  // namespace pm::gpi::test
