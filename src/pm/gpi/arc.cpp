// Presentation spaces: arcs (GpiPartialArc, GpiFullArc) and boxes (GpiBox).
//
// Implementation notes
// - The arc parameters (P, Q, R, S) map the unit circle to the ellipse
//   (x, y) = mult * (P cos a + R sin a, S cos a + Q sin a) round the centre.
// - A circle (P == Q > 0, R == S == 0) of radius rho = P * mult is rasterised the mid-point way,
//   one quadrant at a time, the others by rotation: from 0 to 45 degrees, for each row y the
//   column is round(sqrt(rho^2 - y^2)) while y <= x; from 45 to 90 degrees, for each column x
//   the row is round(sqrt(rho^2 - x^2)) while x < y; between the two, the diagonal point
//   round(rho cos 45) in both coordinates. The result is symmetric about both axes and both
//   diagonals, so the two halves of a rounded button end mirror each other.
// - An arc's end points are centre + round(rho cos a, rho sin a): 270 degrees on (cx, r) is
//   exactly (cx, 0), 45 degrees lies on the diagonal through the centre. Between them the arc
//   takes the raster pixels whose angle lies strictly between the angles of its end points, in
//   counter-clockwise order, and joins neighbours 8-connected.
// - Any other ellipse, and circles too large for a raster table, are traced through points
//   sampled about one pixel apart, joined by lines.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "pm/gpi/ps.h"

namespace pm::gpi {

namespace {

constexpr double kMaxRasterRadius = 4096.0;
constexpr int64_t kMaxSamples = 16384;

double radians(double deg) { return deg * std::numbers::pi / 180.0; }

double normalise(double deg) {
    const double a = std::fmod(deg, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// cos and sin of an angle in degrees, exact at the multiples of 90.
void cos_sin(double deg, double& c, double& s) {
    const double a = normalise(deg);
    if (a == 0.0) { c = 1; s = 0; return; }
    if (a == 90.0) { c = 0; s = 1; return; }
    if (a == 180.0) { c = -1; s = 0; return; }
    if (a == 270.0) { c = 0; s = -1; return; }
    c = std::cos(radians(a));
    s = std::sin(radians(a));
}

double angle_of(int64_t x, int64_t y) {
    double a = std::atan2(double(y), double(x)) * 180.0 / std::numbers::pi;
    return a < 0 ? a + 360.0 : a;
}

// The value of `a + 360 k` nearest to `near`.
double unwrap_near(double a, double near) {
    return a + 360.0 * std::round((near - a) / 360.0);
}

// Nearest integer of v >= 0, halves up; inline, unlike llround.
int64_t round_non_negative(double v) { return int64_t(v + 0.5); }

// The pixels of a circle of radius rho round (0, 0) from angle 0 to 90 degrees inclusive, in
// counter-clockwise order, into q1; the other quadrants are this one rotated.
void quadrant_raster(double rho, std::vector<std::pair<int64_t, int64_t>>& q1) {
    q1.clear();
    const double r2 = rho * rho;
    for (int64_t y = 0;; ++y) {
        const double s = r2 - double(y) * double(y);
        if (s < 0) break;
        const int64_t x = round_non_negative(std::sqrt(s));
        if (y > x) break;
        q1.emplace_back(x, y);
    }
    // The point on the diagonal that an arc ending at 45 degrees rounds to belongs to the circle
    // too, so that arcs meeting there, and the mirror images of such ends, share their pixels.
    const int64_t d = std::llround(rho * std::numbers::sqrt2 / 2);
    if (d > 0 && (q1.empty() || q1.back() != std::make_pair(d, d))) q1.emplace_back(d, d);
    for (int64_t x = int64_t(std::floor(rho)); x >= 0; --x) {
        const int64_t y = round_non_negative(std::sqrt(std::max(0.0, r2 - double(x) * double(x))));
        if (x < y) q1.emplace_back(x, y);
    }
}

std::pair<int64_t, int64_t> rotate_quarters(std::pair<int64_t, int64_t> p, int64_t turns) {
    switch (((turns % 4) + 4) % 4) {
    case 1: return {-p.second, p.first};
    case 2: return {-p.first, -p.second};
    case 3: return {p.second, -p.first};
    default: return p;
    }
}

}  // namespace

void PresentationSpace::arc_path(Point centre, double mult, double start_deg, double sweep_deg, bool whole,
                                 std::vector<SurfacePoint>& path) {
    const SurfacePoint c = to_surface(centre);
    const ARCPARAMS& ap = m_arc;
    path.clear();
    const double rho = circle_radius(mult);
    const bool circle = rho > 0;
    if (whole) sweep_deg = 360.0;

    if (circle) {
        // The arcs of a shape come again at every paint of it: one drawn before is moved to this
        // centre instead of being traced anew (its points relative to the centre depend on the
        // radius and the angles alone).
        if (const ArcMemo* m = find_arc(rho, start_deg, sweep_deg, whole)) {
            path.resize(m->points.size());
            for (size_t i = 0; i < path.size(); ++i) path[i] = {c.x + m->points[i].x, c.y + m->points[i].y};
            return;
        }
        auto remember = [&] {
            if (m_arcs.size() < kArcMemos) m_arcs.emplace_back();
            ArcMemo& m = m_arcs[m_next_arc];
            m_next_arc = (m_next_arc + 1) % kArcMemos;
            m.rho = rho;
            m.start = start_deg;
            m.sweep = sweep_deg;
            m.whole = whole;
            m.points.resize(path.size());
            m.bounds = {path[0].x - c.x, path[0].y - c.y, path[0].x - c.x, path[0].y - c.y};
            for (size_t i = 0; i < path.size(); ++i) {
                const SurfacePoint p{path[i].x - c.x, path[i].y - c.y};
                m.points[i] = p;
                m.bounds.x0 = std::min(m.bounds.x0, p.x), m.bounds.x1 = std::max(m.bounds.x1, p.x);
                m.bounds.y0 = std::min(m.bounds.y0, p.y), m.bounds.y1 = std::max(m.bounds.y1, p.y);
            }
        };
        auto end_point = [&](double deg) {
            double co, si;
            cos_sin(deg, co, si);
            return SurfacePoint{c.x + std::llround(rho * co), c.y + std::llround(rho * si)};
        };
        const double a0 = normalise(start_deg);
        const double a1 = a0 + sweep_deg;
        const SurfacePoint p0 = end_point(a0);
        const SurfacePoint p1 = whole ? p0 : end_point(a1);
        const double t0 = (p0 == c) ? a0 : unwrap_near(angle_of(p0.x - c.x, p0.y - c.y), a0);
        const double t1 = whole ? t0 + 360.0 : (p1 == c) ? a1 : unwrap_near(angle_of(p1.x - c.x, p1.y - c.y), a1);
        path.push_back(p0);
        // Quadrant t holds q1 turned t quarters, angles 90 t + [0, 90); its last point is the
        // next quadrant's first. Only the quadrants the arc crosses are visited, and in each the
        // run of points strictly inside (t0, t1) is found by bisection on the sorted angles.
        // The arcs of one rounded shape share their radius: the raster is made once for them.
        if (rho != m_raster_rho) {
            quadrant_raster(rho, m_raster);
            m_raster_rho = rho;
        }
        const std::vector<std::pair<int64_t, int64_t>>& q1 = m_raster;
        const size_t n = q1.size() - 1;  // points per quadrant
        // The cross product of the direction (co, si) with q1[i]: positive when the point lies
        // counter-clockwise of it, so that no arc tangent is needed per point.
        auto cross = [&q1](size_t i, double co, double si) {
            return co * double(q1[i].second) - si * double(q1[i].first);
        };
        // The first index in [a, b) where pred holds, pred being false and then true.
        auto bisect = [](size_t a, size_t b, auto pred) {
            while (a < b) {
                const size_t m = (a + b) / 2;
                if (pred(m))
                    b = m;
                else
                    a = m + 1;
            }
            return a;
        };
        for (int64_t t = int64_t(std::floor(t0 / 90.0)) - 1; n > 0 && 90.0 * double(t) < t1; ++t) {
            const double lo = t0 - 90.0 * double(t), hi = t1 - 90.0 * double(t);
            if (hi <= 0.0 || lo >= 90.0) continue;
            // The run of points strictly between lo and hi: angle > lo, and not angle >= hi.
            size_t first = 0, last = n;
            if (lo >= 0.0) {
                double co, si;
                cos_sin(lo, co, si);
                first = bisect(0, n, [&](size_t m) { return cross(m, co, si) > 0.0; });
            }
            if (hi < 90.0) {
                double co, si;
                cos_sin(hi, co, si);
                last = bisect(first, n, [&](size_t m) { return cross(m, co, si) >= 0.0; });
            }
            for (size_t i = first; i < last; ++i) {
                const auto [x, y] = rotate_quarters(q1[i], t);
                path.push_back({c.x + x, c.y + y});
            }
        }
        path.push_back(p1);
        remember();
        return;
    }

    const double P = ap.lP, Q = ap.lQ, R = ap.lR, S = ap.lS;
    const double extent = mult * (std::fabs(P) + std::fabs(Q) + std::fabs(R) + std::fabs(S));
    const int64_t n = std::clamp<int64_t>(int64_t(std::ceil(extent * radians(sweep_deg))), 1, kMaxSamples);
    auto at = [&](double deg) {
        double co, si;
        cos_sin(deg, co, si);
        const double x = mult * (P * co + R * si), y = mult * (S * co + Q * si);
        auto clamp = [](double v) { return std::clamp(v, -9.0e15, 9.0e15); };
        return SurfacePoint{c.x + std::llround(clamp(x)), c.y + std::llround(clamp(y))};
    };
    for (int64_t i = 0; i <= n; ++i) {
        const SurfacePoint p = (whole && i == n) ? path.front() : at(start_deg + sweep_deg * double(i) / double(n));
        if (path.empty() || !(path.back() == p)) path.push_back(p);
    }
}

namespace {

int32_t clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

double PresentationSpace::circle_radius(double mult) const {
    const ARCPARAMS& ap = m_arc;
    const double rho = double(ap.lP) * mult;
    const bool circle = ap.lP == ap.lQ && ap.lR == 0 && ap.lS == 0 && ap.lP > 0 && rho <= kMaxRasterRadius;
    return circle ? rho : -1.0;
}

const PresentationSpace::ArcMemo* PresentationSpace::find_arc(double rho, double start_deg, double sweep_deg,
                                                                bool whole) const {
    for (const ArcMemo& m : m_arcs)
        if (m.rho == rho && m.start == start_deg && m.sweep == sweep_deg && m.whole == whole) return &m;
    return nullptr;
}

bool PresentationSpace::partial_arc(Point centre, FIXED multiplier, FIXED start, FIXED sweep) {
    if (multiplier < 0 || sweep < 0) return false;
    const double sweep_deg = sweep / 65536.0;
    const bool whole = sweep_deg >= 360.0;
    std::vector<SurfacePoint>& path = m_path;
    // A circular arc is stroked from its remembered points, moved to its centre as they go.
    const double mult = multiplier / 65536.0;
    const double rho = circle_radius(mult);
    const ArcMemo* memo = rho > 0 ? find_arc(rho, start / 65536.0, whole ? 360.0 : sweep_deg, whole) : nullptr;
    if (!memo && rho > 0) {
        arc_path(centre, mult, start / 65536.0, sweep_deg, whole, path);
        memo = find_arc(rho, start / 65536.0, whole ? 360.0 : sweep_deg, whole);
    }
    if (memo && !memo->points.empty()) {
        const SurfacePoint c = to_surface(centre);
        const SurfacePoint first{c.x + memo->points.front().x, c.y + memo->points.front().y};
        const SurfacePoint last{c.x + memo->points.back().x, c.y + memo->points.back().y};
        line_surface(to_surface(m_position), first, m_color_rgb);
        stroke_path(memo->points, m_color_rgb, c, &memo->bounds);
        m_position = {clamp32(last.x - m_origin.x), clamp32(last.y - m_origin.y)};
        return true;
    }
    arc_path(centre, mult, start / 65536.0, sweep_deg, whole, path);
    line_surface(to_surface(m_position), path.front(), m_color_rgb);
    stroke_path(path, m_color_rgb);
    m_position = {clamp32(path.back().x - m_origin.x), clamp32(path.back().y - m_origin.y)};
    return true;
}

bool PresentationSpace::full_arc(LONG control, FIXED multiplier) {
    if (multiplier < 0) return false;
    if (control != DRO_FILL && control != DRO_OUTLINE && control != DRO_OUTLINEFILL) return false;
    std::vector<SurfacePoint>& path = m_path;
    arc_path(m_position, multiplier / 65536.0, 0.0, 360.0, true, path);
    if (control & DRO_FILL) fill_polygon(path, m_color_rgb);
    if (control & DRO_OUTLINE) stroke_path(path, m_color_rgb);
    return true;
}

bool PresentationSpace::box(LONG control, Point corner, LONG h_round, LONG v_round) {
    if (control != DRO_FILL && control != DRO_OUTLINE && control != DRO_OUTLINEFILL) return false;
    const SurfacePoint a = to_surface(m_position), b = to_surface(corner);
    const int64_t x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const int64_t y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const int64_t rx = std::min<int64_t>(std::llabs(h_round) / 2, (x1 - x0) / 2);
    const int64_t ry = std::min<int64_t>(std::llabs(v_round) / 2, (y1 - y0) / 2);
    std::vector<SurfacePoint> path;
    if (rx <= 0 || ry <= 0) {
        path = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    } else {
        // Quarter ellipses at the corners, counter-clockwise from the right end of the top edge.
        const SurfacePoint centres[4] = {{x1 - rx, y1 - ry}, {x0 + rx, y1 - ry}, {x0 + rx, y0 + ry}, {x1 - rx, y0 + ry}};
        const int64_t steps = std::clamp<int64_t>(int64_t(std::ceil(double(std::max(rx, ry)) * std::numbers::pi / 2)), 2, kMaxSamples);
        for (int q = 0; q < 4; ++q)
            for (int64_t i = 0; i <= steps; ++i) {
                double co, si;
                cos_sin(90.0 * q + 90.0 * double(i) / double(steps), co, si);
                const SurfacePoint p{centres[q].x + std::llround(double(rx) * co), centres[q].y + std::llround(double(ry) * si)};
                if (path.empty() || !(path.back() == p)) path.push_back(p);
            }
    }
    if (control & DRO_FILL) fill_polygon(path, m_color_rgb);
    if (control & DRO_OUTLINE) {
        path.push_back(path.front());
        stroke_path(path, m_color_rgb);
    }
    return true;
}

}  // namespace pm::gpi
