// Flattening a scene: the one copy of each changed pixel from a top-level surface to what the
// host shows.
//
// Implementation notes
// - Rows are copied with memcpy, except in large areas: there each row is written with
//   streaming stores, which go to memory without first reading the destination into the cache
//   and without pushing the window surfaces out of it. A full-screen present then costs about a
//   write of the screen and leaves the next paint its surfaces in the cache; small presents (a
//   click) stay in the cache, where the next present finds them. Rows that the display reads at
//   once (the X server copies its shared image at the put right after) are always copied
//   through the cache: written past it, the server's read of a whole desktop waits on memory,
//   and a present of one costs a third more (BM_X11DesktopPresent/full).
#include "pm/host/scene.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pm {

namespace {

// Areas of at least this many pixels (1 MiB) are copied with streaming stores.
constexpr int64_t kStreamingArea = int64_t(1) << 18;

#if defined(__x86_64__)
// One row with 16-byte streaming stores, aligned on the destination; the odd pixels at either
// end go the ordinary way.
void stream_row(uint32_t* d, const uint32_t* s, size_t n) {
    size_t i = 0;
    while (i < n && (reinterpret_cast<uintptr_t>(d + i) & 15)) {
        d[i] = s[i];
        ++i;
    }
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    for (; i < n; ++i) d[i] = s[i];
}
#endif

}  // namespace

void copy_rows(const Surface& src, const Rect& r, int32_t dx, int32_t dy, const PixelRows& dst) {
    const Rect s = r.intersect(src.bounds());
    const Rect d = s.offset(dx, dy).intersect(dst.bounds());
    if (d.empty()) return;
    const size_t n = size_t(d.width());
    if (dst.swapped) {
        for (int32_t y = d.y0; y < d.y1; ++y) {
            const uint32_t* from = src.row(y - dy) + (d.x0 - dx);
            uint32_t* to = dst.row(y) + d.x0;
            for (size_t x = 0; x < n; ++x) to[x] = __builtin_bswap32(from[x]);
        }
        return;
    }
    // A view of dst onto itself (a window drawn straight into the host's image) is there already.
    if (src.row(d.y0 - dy) + (d.x0 - dx) == dst.row(d.y0) + d.x0 && !dst.top_down &&
        ptrdiff_t(src.stride()) * 4 == dst.pitch)
        return;
#if defined(__x86_64__)
    if (int64_t(d.width()) * d.height() >= kStreamingArea && !dst.read_at_once) {
        for (int32_t y = d.y0; y < d.y1; ++y) stream_row(dst.row(y) + d.x0, src.row(y - dy) + (d.x0 - dx), n);
        // Streaming stores are weakly ordered: they are all done before anyone reads the image.
        _mm_sfence();
        return;
    }
#endif
    for (int32_t y = d.y0; y < d.y1; ++y) std::memcpy(dst.row(y) + d.x0, src.row(y - dy) + (d.x0 - dx), n * 4);
}

void compose_scene(const Scene& scene, const Rect& r0, const PixelRows& dst) {
    const Rect r = r0.intersect(dst.bounds());
    if (r.empty() || scene.surfaces.empty()) return;
    // The usual case first: the topmost visible surface that reaches into r holds all of it (a
    // paint inside one window).
    for (size_t i = scene.surfaces.size(); i-- > 1;) {
        const SceneSurface& t = scene.surfaces[i];
        if (!t.visible || !t.surface || t.surface->empty()) continue;
        const int32_t dx = t.rect.x0 - t.surface_origin.x;
        const int32_t dy = t.rect.y0 - t.surface_origin.y;
        const Rect shown = t.surface->bounds().offset(dx, dy);
        if (!shown.intersects(r)) continue;
        if (shown.contains(r)) {
            copy_rows(*t.surface, r.offset(-dx, -dy), dx, dy, dst);
            return;
        }
        break;
    }
    // Each pixel of r is copied once, from the topmost surface that holds it; the desktop (the
    // first surface) fills what none of them covers.
    Region need(r);
    for (size_t i = scene.surfaces.size(); i-- > 1;) {
        if (need.empty()) return;
        const SceneSurface& t = scene.surfaces[i];
        if (!t.visible || !t.surface || t.surface->empty()) continue;
        const int32_t dx = t.rect.x0 - t.surface_origin.x;
        const int32_t dy = t.rect.y0 - t.surface_origin.y;
        const Rect shown = t.surface->bounds().offset(dx, dy);
        if (!shown.intersects(r)) continue;
        for (const Rect& n : need.rects()) copy_rows(*t.surface, n.intersect(shown).offset(-dx, -dy), dx, dy, dst);
        need.subtract(shown);
    }
    const SceneSurface& desk = scene.surfaces.front();
    if (desk.surface)
        for (const Rect& n : need.rects()) copy_rows(*desk.surface, n, 0, 0, dst);
}

void DesktopImage::apply(const Scene& scene) {
    if (m_image.width() != scene.width || m_image.height() != scene.height) m_image.resize(scene.width, scene.height);
    for (const Rect& r : scene.damage) compose(scene, r);
}

void DesktopImage::compose(const Scene& scene, const Rect& r) { compose_scene(scene, r, PixelRows::of(m_image)); }

}  // namespace pm
