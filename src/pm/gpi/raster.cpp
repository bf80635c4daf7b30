// Presentation spaces: pixels, spans, rectangles and one-pixel lines, all cut to the clip region.
//
// Implementation notes
// - Every routine works in surface coordinates held in 64 bits, so a window coordinate anywhere
//   in the 32-bit range plus any origin neither overflows nor wraps onto the surface.
// - Clipping is done before the loops, never per pixel on the fast path: a span is clamped once to
//   each clip rectangle; a sloped line only walks the part of its major axis that lies inside the
//   clip bounds, starting its error term there exactly.
// - A line is stepped from the end point with the smaller major coordinate, so both directions
//   give the same pixels; the minor coordinate is the exact one rounded, halves up.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "pm/gpi/ps.h"

namespace pm::gpi {

namespace {

#if defined(__x86_64__)

// A long row (n >= 16): one unaligned store at each end, and aligned stores of the whole vector
// between them, which the memory system takes faster than unaligned ones. The end stores overlap
// the aligned ones; they write the same colour.
__attribute__((target("avx2"))) void fill_long_avx2(uint32_t* p, size_t n, uint32_t c) {
    const __m256i v = _mm256_set1_epi32(int(c));
    uint32_t* const e = p + n;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    uint32_t* q = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(p) + 32) & ~uintptr_t(31));
    for (; e - q >= 32; q += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + 8), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + 16), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + 24), v);
    }
    for (; e - q >= 8; q += 8) _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(e - 8), v);
}

void fill_long_sse2(uint32_t* p, size_t n, uint32_t c) {
    const __m128i v = _mm_set1_epi32(int(c));
    uint32_t* const e = p + n;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    uint32_t* q = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(p) + 16) & ~uintptr_t(15));
    for (; e - q >= 16; q += 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(q), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(q + 4), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(q + 8), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(q + 12), v);
    }
    for (; e - q >= 4; q += 4) _mm_store_si128(reinterpret_cast<__m128i*>(q), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(e - 4), v);
}

// A long row of a surface larger than the caches hold: streaming stores, which go to memory
// around the caches instead of reading each line in first and then evicting it to write it back.
// The ends are plain unaligned stores; the fence makes the row visible in order to whoever reads
// the surface next (the display server, through shared memory).
__attribute__((target("avx2"))) void fill_stream_avx2(uint32_t* p, size_t n, uint32_t c) {
    const __m256i v = _mm256_set1_epi32(int(c));
    uint32_t* const e = p + n;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    uint32_t* q = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(p) + 32) & ~uintptr_t(31));
    for (; e - q >= 32; q += 32) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(q), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(q + 8), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(q + 16), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(q + 24), v);
    }
    for (; e - q >= 8; q += 8) _mm256_stream_si256(reinterpret_cast<__m256i*>(q), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(e - 8), v);
    _mm_sfence();
}

// Whether this processor has 32-byte stores; asked once.
bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
bool g_have_avx2 = has_avx2();

#endif

// The size of the last-level cache, as the kernel describes the first processor's caches, or
// 8 MiB when it does not.
size_t last_level_cache() {
    size_t best = 0;
    for (int i = 0; i < 8; ++i) {
        const std::string path = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i) + "/size";
        FILE* f = std::fopen(path.c_str(), "re");
        if (!f) break;
        unsigned long v = 0;
        char unit = 0;
        const int got = std::fscanf(f, "%lu%c", &v, &unit);
        std::fclose(f);
        if (got < 1) continue;
        size_t bytes = v;
        if (got == 2 && (unit == 'K' || unit == 'k')) bytes = v << 10;
        if (got == 2 && (unit == 'M' || unit == 'm')) bytes = v << 20;
        best = std::max(best, bytes);
    }
    return best ? best : size_t(8) << 20;
}

// Surfaces larger than this are filled with streaming stores: a frame of more than half the
// last-level cache does not stay there until the next frame beside what else the program and the
// display server touch (measured: at 3840 x 2160 streaming fills run at twice the speed of plain
// ones on a 32 MiB cache; at 2560 x 1440, plain ones are the faster).
size_t g_stream_above = last_level_cache() / 2;

inline bool streams(const Surface* s) {
    return size_t(s->stride()) * size_t(s->height()) * sizeof(uint32_t) > g_stream_above;
}

// One row of pixels in one colour. Span fills are the hot path of every repaint: every row of a
// button, every fill of a background. Short rows are plain stores; long ones go to the widest
// stores the processor has (twice as fast as a plain loop, which GCC makes of unaligned 16-byte
// stores).
inline void fill_row(uint32_t* p, size_t n, uint32_t c, bool stream = false) {
#if defined(__x86_64__)
    if (n >= 16) {
        if (stream && n >= 64 && g_have_avx2)
            fill_stream_avx2(p, n, c);
        else if (g_have_avx2)
            fill_long_avx2(p, n, c);
        else
            fill_long_sse2(p, n, c);
        return;
    }
    if (n >= 4) {
        // Four 16-byte stores from both ends cover any row of 4 to 16 pixels.
        const __m128i v = _mm_set1_epi32(int(c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), v);
        if (n > 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 8), v);
        }
        return;
    }
#endif
    for (size_t i = 0; i < n; ++i) p[i] = c;
}

// floor(num / den) for den > 0.
inline int64_t floor_div(__int128 num, int64_t den) {
    __int128 q = num / den;
    if ((num % den) < 0) --q;
    return int64_t(q);
}

}  // namespace

bool wide_stores() {
#if defined(__x86_64__)
    return g_have_avx2;
#else
    return false;
#endif
}

bool use_wide_stores(bool on) {
#if defined(__x86_64__)
    g_have_avx2 = on && has_avx2();
    return g_have_avx2;
#else
    (void)on;
    return false;
#endif
}

size_t set_streaming_threshold(size_t bytes) { return std::exchange(g_stream_above, bytes); }

void PresentationSpace::plot(SurfacePoint p, uint32_t rgb) {
    const Rect& b = m_clip_bounds;
    if (p.x < b.x0 || p.x >= b.x1 || p.y < b.y0 || p.y >= b.y1) return;
    const Point q{int32_t(p.x), int32_t(p.y)};
    if (!m_clip_single && !m_clip.contains(q)) return;
    m_surface->set_pixel(q.x, q.y, rgb);
}

void PresentationSpace::set_pixel(Point p, uint32_t rgb) { plot(to_surface(p), rgb); }

void PresentationSpace::span_surface(int64_t y, int64_t x0, int64_t x1, uint32_t rgb) {
    const bool stream = streams(m_surface);
    if (m_clip_single) {
        const Rect& r = m_clip_bounds;
        if (y < r.y0 || y >= r.y1) return;
        x0 = std::max<int64_t>(x0, r.x0);
        x1 = std::min<int64_t>(x1, r.x1);
        if (x0 < x1) fill_row(m_surface->row(int32_t(y)) + x0, size_t(x1 - x0), rgb, stream);
        return;
    }
    for (const Rect& r : m_clip.rects()) {
        if (y < r.y0 || y >= r.y1) continue;
        const int64_t a = std::max<int64_t>(x0, r.x0);
        const int64_t b = std::min<int64_t>(x1, r.x1);
        if (a < b) fill_row(m_surface->row(int32_t(y)) + a, size_t(b - a), rgb, stream);
    }
}

void PresentationSpace::fill_span(int32_t y, int32_t x0, int32_t x1, uint32_t rgb) {
    span_surface(int64_t(y) + m_origin.y, int64_t(x0) + m_origin.x, int64_t(x1) + m_origin.x, rgb);
}

void PresentationSpace::fill_rect(const Rect& r, uint32_t rgb) {
    const int64_t x0 = int64_t(r.x0) + m_origin.x, x1 = int64_t(r.x1) + m_origin.x;
    const int64_t y0 = int64_t(r.y0) + m_origin.y, y1 = int64_t(r.y1) + m_origin.y;
    if (m_clip_bounds.empty()) return;
    const bool stream = streams(m_surface);
    for (const Rect& c : m_clip.rects()) {
        const int64_t a = std::max<int64_t>(x0, c.x0), b = std::min<int64_t>(x1, c.x1);
        const int64_t lo = std::max<int64_t>(y0, c.y0), hi = std::min<int64_t>(y1, c.y1);
        if (a >= b) continue;
        for (int64_t y = lo; y < hi; ++y) fill_row(m_surface->row(int32_t(y)) + a, size_t(b - a), rgb, stream);
    }
}

void PresentationSpace::line_surface(SurfacePoint a, SurfacePoint b, uint32_t rgb) {
    const Rect& cb = m_clip_bounds;
    if (cb.empty()) return;
    if (a.y == b.y) {
        span_surface(a.y, std::min(a.x, b.x), std::max(a.x, b.x) + 1, rgb);
        return;
    }
    if (a.x == b.x) {
        const int64_t lo = std::max<int64_t>(std::min(a.y, b.y), cb.y0);
        const int64_t hi = std::min<int64_t>(std::max(a.y, b.y), cb.y1 - 1);
        if (a.x < cb.x0 || a.x >= cb.x1) return;
        for (int64_t y = lo; y <= hi; ++y) plot({a.x, y}, rgb);
        return;
    }
    const bool x_major = std::llabs(b.x - a.x) >= std::llabs(b.y - a.y);
    // Walk along u (the major axis) with v the minor one; swap the roles for a steep line.
    auto u = [x_major](const SurfacePoint& p) { return x_major ? p.x : p.y; };
    auto v = [x_major](const SurfacePoint& p) { return x_major ? p.y : p.x; };
    if (u(a) > u(b)) std::swap(a, b);
    const int64_t du = u(b) - u(a);  // > 0
    const int64_t dv = v(b) - v(a);  // |dv| <= du
    const int64_t u_lo = std::max<int64_t>(u(a), x_major ? cb.x0 : cb.y0);
    const int64_t u_hi = std::min<int64_t>(u(b), (x_major ? cb.x1 : cb.y1) - 1);
    if (u_lo > u_hi) return;
    // v(t) = v(a) + floor((2 t dv + du) / (2 du)); keep the remainder of that division.
    const int64_t den = 2 * du;
    const __int128 num = __int128(2) * (u_lo - u(a)) * dv + du;
    int64_t vv = v(a) + floor_div(num, den);
    int64_t rem = int64_t(num - __int128(floor_div(num, den)) * den);  // in [0, den)
    const int64_t v_lo = x_major ? cb.y0 : cb.x0, v_hi = x_major ? cb.y1 : cb.x1;
    for (int64_t uu = u_lo; uu <= u_hi; ++uu) {
        if (vv >= v_lo && vv < v_hi) plot(x_major ? SurfacePoint{uu, vv} : SurfacePoint{vv, uu}, rgb);
        rem += 2 * dv;
        if (rem >= den) {
            rem -= den;
            ++vv;
        } else if (rem < 0) {
            rem += den;
            --vv;
        }
    }
}

void PresentationSpace::line(Point to) {
    line_surface(to_surface(m_position), to_surface(to), m_color_rgb);
    m_position = to;
}

void PresentationSpace::poly_line(std::span<const POINTL> points) {
    for (const POINTL& p : points) line({p.x, p.y});
}

void PresentationSpace::stroke_path(std::span<const SurfacePoint> path, uint32_t rgb, SurfacePoint offset,
                                    const PathBounds* bounds) {
    if (path.empty()) return;
    PathBounds pb;
    if (bounds) {
        pb = *bounds;
    } else {
        pb = {path[0].x, path[0].y, path[0].x, path[0].y};
        for (const SurfacePoint& p : path) {
            pb.x0 = std::min(pb.x0, p.x), pb.x1 = std::max(pb.x1, p.x);
            pb.y0 = std::min(pb.y0, p.y), pb.y1 = std::max(pb.y1, p.y);
        }
    }
    auto at = [&](const SurfacePoint& p) { return SurfacePoint{p.x + offset.x, p.y + offset.y}; };
    // The usual case, a path wholly inside a clip of one rectangle (an arc of a button painted
    // whole), is set point by point without a test of each point against the clip.
    const Rect& cb = m_clip_bounds;
    if (m_clip_single && pb.x0 + offset.x >= cb.x0 && pb.x1 + offset.x < cb.x1 && pb.y0 + offset.y >= cb.y0 &&
        pb.y1 + offset.y < cb.y1) {
        const int64_t stride = int64_t(m_surface->stride());
        uint32_t* const origin = m_surface->data() + offset.y * stride + offset.x;
        origin[path[0].y * stride + path[0].x] = rgb;
        for (size_t i = 1; i < path.size(); ++i) {
            const SurfacePoint& p = path[i - 1];
            const SurfacePoint& q = path[i];
            if (std::llabs(q.x - p.x) <= 1 && std::llabs(q.y - p.y) <= 1)
                origin[q.y * stride + q.x] = rgb;
            else
                line_surface(at(p), at(q), rgb);
        }
        return;
    }
    plot(at(path[0]), rgb);
    for (size_t i = 1; i < path.size(); ++i) {
        const SurfacePoint& p = path[i - 1];
        const SurfacePoint& q = path[i];
        if (p == q) continue;
        if (std::llabs(q.x - p.x) <= 1 && std::llabs(q.y - p.y) <= 1)
            plot(at(q), rgb);
        else
            line_surface(at(p), at(q), rgb);
    }
}

// Fills every row of a convex polygon (integer vertices, closed from the last back to the first)
// from its leftmost to its rightmost crossing, both included, so the fill covers the outline that
// stroke_path draws through the same vertices.
void PresentationSpace::fill_polygon(std::span<const SurfacePoint> polygon, uint32_t rgb) {
    if (polygon.empty() || m_clip_bounds.empty()) return;
    int64_t y_min = polygon[0].y, y_max = polygon[0].y;
    for (const SurfacePoint& p : polygon) {
        y_min = std::min(y_min, p.y);
        y_max = std::max(y_max, p.y);
    }
    y_min = std::max<int64_t>(y_min, m_clip_bounds.y0);
    y_max = std::min<int64_t>(y_max, m_clip_bounds.y1 - 1);
    const size_t n = polygon.size();
    for (int64_t y = y_min; y <= y_max; ++y) {
        double left = HUGE_VAL, right = -HUGE_VAL;
        for (size_t i = 0; i < n; ++i) {
            const SurfacePoint& a = polygon[i];
            const SurfacePoint& b = polygon[(i + 1) % n];
            if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
            double xa, xb;
            if (a.y == b.y) {
                xa = double(a.x);
                xb = double(b.x);
            } else {
                xa = xb = double(a.x) + double(y - a.y) * double(b.x - a.x) / double(b.y - a.y);
            }
            left = std::min({left, xa, xb});
            right = std::max({right, xa, xb});
        }
        if (left <= right) span_surface(y, std::llround(left), std::llround(right) + 1, rgb);
    }
}

}  // namespace pm::gpi
