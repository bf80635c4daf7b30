// Arcs: end points, circles, and the rounded button outline, whose arcs must meet the straight
// edges and each other without a gap and change colour on the diagonals.
#include <cmath>
#include <deque>

#include <gtest/gtest.h>

#include "canvas.h"

namespace pm::gpi::test {
namespace {

constexpr uint32_t kShadow = 0x888888;
constexpr uint32_t kHighlight = 0xFFFFFF;

FIXED fixed(int degrees) { return FIXED(degrees) << 16; }

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

bool connected8(const PixelSet& px) {
    if (px.empty()) return true;
    PixelSet seen{*px.begin()};
    std::deque<std::pair<int32_t, int32_t>> todo{*px.begin()};
    while (!todo.empty()) {
        auto [x, y] = todo.front();
        todo.pop_front();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (px.count({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second) todo.push_back({x + dx, y + dy});
    }
    return seen.size() == px.size();
}

// The outline of a button W x H with both ends rounded, stroke for stroke as the button draws it.
void draw_round_outline(PresentationSpace& ps, int32_t W, int32_t H) {
    const LONG r = H / 2, R = W - 1, T = H - 1;
    const LONG xL = r, xR = R - r;
    const LONG cyUpper = (H % 2 == 0) ? r - 1 : r;
    ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
    ps.move({xL, 0});
    ps.set_color(kShadow);
    ps.line({xR, 0});
    ps.set_arc_params({r, r, 0, 0});
    ps.partial_arc({R - r, r}, 0x10000, fixed(270), fixed(90));
    ps.partial_arc({R - r, cyUpper}, 0x10000, fixed(0), fixed(45));
    ps.set_color(kHighlight);
    ps.partial_arc({R - r, cyUpper}, 0x10000, fixed(45), fixed(45));
    ps.move({R - r, T});
    ps.line({xL, T});
    ps.set_arc_params({r, r, 0, 0});
    ps.partial_arc({r, cyUpper}, 0x10000, fixed(90), fixed(90));
    ps.partial_arc({r, r}, 0x10000, fixed(180), fixed(45));
    ps.set_color(kShadow);
    ps.partial_arc({r, r}, 0x10000, fixed(225), fixed(45));
}

class ButtonOutline : public testing::TestWithParam<int32_t> {};

TEST_P(ButtonOutline, IsClosedConnectedSymmetricAndColouredByItsDiagonals) {
    const int32_t H = GetParam(), W = 2 * H + 9;
    const int32_t r = H / 2, R = W - 1, T = H - 1;
    const int32_t cyUpper = (H % 2 == 0) ? r - 1 : r;
    Canvas c(W + 2, H + 2, Point{1, 1});  // one guard pixel all round
    draw_round_outline(c.ps, W, H);
    const std::string pic = c.picture();

    PixelSet outline;
    for (auto [x, y] : c.drawn()) outline.insert({x - 1, y - 1});  // back to window coordinates
    EXPECT_TRUE(connected8(outline)) << pic;

    // Exactly rows 0 to T and columns 0 to R.
    int32_t x_min = 1 << 20, x_max = -1, y_min = 1 << 20, y_max = -1;
    for (auto [x, y] : outline) {
        x_min = std::min(x_min, x), x_max = std::max(x_max, x);
        y_min = std::min(y_min, y), y_max = std::max(y_max, y);
    }
    EXPECT_EQ(x_min, 0) << pic;
    EXPECT_EQ(x_max, R) << pic;
    EXPECT_EQ(y_min, 0) << pic;
    EXPECT_EQ(y_max, T) << pic;

    // Closed: a 4-connected flood from outside never reaches the middle of the button.
    PixelSet outside{{-1, -1}};
    std::deque<std::pair<int32_t, int32_t>> todo{{-1, -1}};
    while (!todo.empty()) {
        auto [x, y] = todo.front();
        todo.pop_front();
        const std::pair<int32_t, int32_t> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (auto n : next)
            if (n.first >= -1 && n.first <= W && n.second >= -1 && n.second <= H && !outline.count(n) &&
                outside.insert(n).second)
                todo.push_back(n);
    }
    for (int32_t x = r; x <= R - r && T > 1; ++x)
        EXPECT_FALSE(outside.count({x, T / 2})) << "gap: the outside reaches (" << x << "," << T / 2 << ")\n" << pic;

    // The two ends mirror each other.
    for (auto [x, y] : outline) EXPECT_TRUE(outline.count({R - x, y})) << x << "," << y << "\n" << pic;

    // Colours: straight edges, then each end split on its diagonal.
    for (auto [x, y] : outline) {
        const uint32_t got = c.at(x + 1, y + 1);
        uint32_t want;
        if (x > R - r) {
            // Right end: shadow from 270 to 45 degrees, highlight from 45 to 90; the point on the
            // diagonal itself belongs to the highlight arc, drawn after the shadow one.
            want = (x - (R - r)) - (y - cyUpper) > 0 ? kShadow : kHighlight;
        } else if (x < r) {
            // Left end: highlight from 90 to 225 degrees, shadow from 225 to 270, the diagonal point
            // drawn last by the shadow arc.
            want = (x - r) - (y - r) >= 0 ? kShadow : kHighlight;
        } else {
            want = y == 0 ? kShadow : kHighlight;
        }
        EXPECT_EQ(got, want) << "(" << x << "," << y << ")\n" << pic;
    }
    // The top edge is highlight and the bottom shadow all along.
    for (int32_t x = r; x <= R - r; ++x) {
        EXPECT_EQ(c.at(x + 1, 1), kShadow);
        EXPECT_EQ(c.at(x + 1, T + 1), kHighlight);
    }
}

INSTANTIATE_TEST_SUITE_P(ButtonHeights, ButtonOutline, testing::Values(5, 6, 20, 36, 2, 3, 7, 21),
                         [](const auto& info) { return "Height" + std::to_string(info.param); });

TEST(PartialArc, EndPointsAreTheRoundedCircleAndBecomeTheCurrentPosition) {
    struct Case {
        Point centre;
        LONG radius;
        int start, sweep;
        Point start_point, end_point;
    };
    const Case cases[] = {
        {{40, 18}, 18, 270, 90, {40, 0}, {58, 18}},
        {{40, 17}, 18, 0, 45, {58, 17}, {53, 30}},  // 18 cos 45 = 12.7: on the diagonal
        {{40, 17}, 18, 45, 45, {53, 30}, {40, 35}},
        {{18, 17}, 18, 90, 90, {18, 35}, {0, 17}},
        {{18, 18}, 18, 180, 45, {0, 18}, {5, 5}},
        {{18, 18}, 18, 225, 45, {5, 5}, {18, 0}},
        {{10, 10}, 3, 0, 360, {13, 10}, {13, 10}},
        {{10, 10}, 5, 350, 20, {15, 9}, {15, 11}},  // across 0 degrees
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "start " << k.start << " sweep " << k.sweep);
        Canvas c(64, 40);
        c.ps.set_arc_params({k.radius, k.radius, 0, 0});
        c.ps.move(k.start_point);  // so the joining line is one pixel
        ASSERT_TRUE(c.ps.partial_arc(k.centre, 0x10000, fixed(k.start), fixed(k.sweep)));
        EXPECT_EQ(c.ps.position(), k.end_point);
        EXPECT_NE(c.at(k.start_point.x, k.start_point.y), kGuard);
        EXPECT_NE(c.at(k.end_point.x, k.end_point.y), kGuard);
        EXPECT_TRUE(connected8(c.drawn())) << c.picture();
    }
}

// A presentation space remembers the arcs it traced: drawn again, at another centre, after other
// arcs and after more than it remembers, each arc sets the pixels a fresh one sets.
TEST(PartialArc, AnArcDrawnAgainSetsThePixelsOfAFreshOne) {
    struct Arc {
        LONG radius;
        int start, sweep;
    };
    const Arc arcs[] = {{18, 270, 90}, {18, 0, 45}, {18, 45, 45}, {18, 90, 90}, {18, 180, 45},
                        {18, 225, 45}, {7, 0, 360}, {5, 350, 20}, {18, 0, 90}, {12, 30, 200}};
    auto draw = [](PresentationSpace& ps, const Arc& a, Point centre) {
        ps.set_arc_params({a.radius, a.radius, 0, 0});
        ps.move({centre.x + a.radius, centre.y});
        ps.partial_arc(centre, 0x10000, fixed(a.start), fixed(a.sweep));
        return ps.position();
    };
    // Cut by a clip of two rectangles through the arcs, a space sets what it sets under a clip of
    // the whole surface there and nothing else.
    Region cut(Rect{0, 0, 64, 20});
    cut.add(Rect{0, 24, 30, 48});
    Canvas reused(64, 48), reused_cut(64, 48, cut);
    for (int round = 0; round < 3; ++round)
        for (const Arc& a : arcs) {
            const Point centre{20 + round * 3, 22 - round};
            Canvas fresh(64, 48);
            const Point end = draw(fresh.ps, a, centre);
            reused.surface.fill(reused.surface.bounds(), kGuard);
            reused_cut.surface.fill(reused_cut.surface.bounds(), kGuard);
            EXPECT_EQ(draw(reused.ps, a, centre), end);
            EXPECT_EQ(draw(reused_cut.ps, a, centre), end);
            ASSERT_EQ(reused.drawn(), fresh.drawn()) << "radius " << a.radius << " from " << a.start << " round "
                                                     << round << "\n" << reused.picture() << "\n" << fresh.picture();
            PixelSet inside;
            for (const auto& [x, y] : fresh.drawn())
                if (cut.contains(Point{x, y})) inside.insert({x, y});
            ASSERT_EQ(reused_cut.drawn(), inside) << "radius " << a.radius << " from " << a.start << " round " << round
                                                  << ", clipped\n" << reused_cut.picture();
        }
}

TEST(PartialArc, DrawsTheLineFromTheCurrentPositionFirst) {
    Canvas c(30, 30);
    c.ps.set_arc_params({5, 5, 0, 0});
    c.ps.move({2, 20});
    c.ps.partial_arc({20, 20}, 0x10000, fixed(180), fixed(90));
    for (int32_t x = 2; x <= 15; ++x) EXPECT_NE(c.at(x, 20), kGuard) << x;
    EXPECT_EQ(c.ps.position(), (Point{20, 15}));
}

TEST(PartialArc, MultiplierScalesTheRadiusAndANegativeSweepIsRefused) {
    Canvas c(40, 40);
    c.ps.set_arc_params({4, 4, 0, 0});
    c.ps.move({30, 20});
    EXPECT_TRUE(c.ps.partial_arc({20, 20}, 0x28000, fixed(0), fixed(90)));  // 2.5 x 4 = 10
    EXPECT_EQ(c.ps.position(), (Point{20, 30}));
    const size_t before = c.drawn().size();
    EXPECT_FALSE(c.ps.partial_arc({20, 20}, 0x10000, fixed(0), -fixed(90)));
    EXPECT_EQ(c.drawn().size(), before);
    EXPECT_EQ(c.ps.position(), (Point{20, 30}));
}

TEST(FullArc, CircleIsEightFoldSymmetricNearItsRadiusAndFillCoversIt) {
    for (LONG radius : {1L, 2L, 5L, 10L, 17L}) {
        SCOPED_TRACE(radius);
        Canvas outline(41, 41), fill(41, 41);
        for (Canvas* c : {&outline, &fill}) {
            c->ps.set_arc_params({radius, radius, 0, 0});
            c->ps.move({20, 20});
        }
        outline.ps.full_arc(DRO_OUTLINE, 0x10000);
        fill.ps.full_arc(DRO_FILL, 0x10000);
        const PixelSet o = outline.drawn(), f = fill.drawn();
        EXPECT_TRUE(connected8(o));
        for (auto [x, y] : o) {
            const int32_t dx = x - 20, dy = y - 20;
            for (auto [mx, my] : {std::pair{-dx, dy}, {dx, -dy}, {dy, dx}, {-dy, -dx}})
                EXPECT_TRUE(o.count({20 + mx, 20 + my})) << dx << "," << dy;
            EXPECT_NEAR(std::hypot(dx, dy), double(radius), 0.75) << dx << "," << dy;
            EXPECT_TRUE(f.count({x, y}));
        }
        EXPECT_TRUE(f.count({20, 20}));
        for (auto [x, y] : f) EXPECT_LE(std::hypot(x - 20, y - 20), radius + 0.75);
        EXPECT_EQ(outline.ps.position(), (Point{20, 20}));
    }
}

TEST(FullArc, EllipseFromArcParamsHasItsAxes) {
    Canvas c(60, 40);
    c.ps.set_arc_params({20, 10, 0, 0});
    c.ps.move({30, 20});
    c.ps.full_arc(DRO_OUTLINE, 0x10000);
    EXPECT_NE(c.at(50, 20), kGuard);
    EXPECT_NE(c.at(10, 20), kGuard);
    EXPECT_NE(c.at(30, 30), kGuard);
    EXPECT_NE(c.at(30, 10), kGuard);
    EXPECT_EQ(c.at(51, 20), kGuard);
    EXPECT_EQ(c.at(30, 31), kGuard);
    EXPECT_TRUE(connected8(c.drawn())) << c.picture();
}

}  // namespace
}  // namespace pm::gpi::test
