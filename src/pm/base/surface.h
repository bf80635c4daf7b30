// A pixel surface: 32-bit XRGB (0x00RRGGBB), rows stored bottom-up so that row y is PM's y.
// Only the host flips to top-down when it hands pixels on. A surface has pixels of its own, or
// is a view of a rectangle of another surface (a top-level window drawing straight into the
// host's image of the desktop): then its rows lie that surface's stride apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "pm/base/geometry.h"

namespace pm {

class Surface {
public:
    Surface() = default;
    Surface(int32_t width, int32_t height, uint32_t fill = 0) { resize(width, height, fill); }
    // A copy has pixels of its own, whatever the original's are.
    Surface(const Surface& o) { copy_from(o); }
    Surface& operator=(const Surface& o) {
        if (this != &o) copy_from(o);
        return *this;
    }
    Surface(Surface&& o) noexcept { take(o); }
    Surface& operator=(Surface&& o) noexcept {
        if (this != &o) take(o);
        return *this;
    }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    Rect bounds() const { return {0, 0, m_width, m_height}; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }
    // Pixels from one row to the next: the width, or the width of the image a view lies in.
    size_t stride() const { return m_stride; }

    // Sizes below 0 count as 0; the caller clamps the upper end. The surface has pixels of its
    // own afterwards (a view stops being one).
    void resize(int32_t width, int32_t height, uint32_t fill = 0) {
        m_width = width > 0 ? width : 0;
        m_height = height > 0 ? height : 0;
        m_pixels.assign(size_t(m_width) * size_t(m_height), fill);
        own_storage();
    }

    // Makes this surface a view of the part r of image (cut to it): from now on its pixels are
    // those of the image there, and drawing on it draws on the image. What the surface held is
    // dropped: the caller makes sure the image already shows it there. The image must outlive
    // the view, or the view be given storage of its own first (own()).
    void view_of(Surface& image, const Rect& r) {
        const Rect v = r.intersect(image.bounds());
        m_width = v.width();
        m_height = v.height();
        m_stride = image.m_stride;
        m_base = image.row(v.y0) + v.x0;
        m_view = true;
        std::vector<uint32_t>().swap(m_pixels);
    }
    bool is_view() const { return m_view; }
    // Storage of its own for a view, holding the pixels it shows now; nothing for a surface that
    // has its own already.
    void own() {
        if (!m_view) return;
        std::vector<uint32_t> pixels(size_t(m_width) * size_t(m_height));
        for (int32_t y = 0; y < m_height; ++y)
            std::memcpy(pixels.data() + size_t(y) * size_t(m_width), row(y), size_t(m_width) * 4);
        m_pixels.swap(pixels);
        own_storage();
    }

    uint32_t* row(int32_t y) { return m_base + size_t(y) * m_stride; }
    const uint32_t* row(int32_t y) const { return m_base + size_t(y) * m_stride; }
    uint32_t pixel(int32_t x, int32_t y) const { return row(y)[x]; }
    void set_pixel(int32_t x, int32_t y, uint32_t c) { row(y)[x] = c; }
    // Row 0; the rows lie stride() pixels apart.
    uint32_t* data() { return m_base; }
    const uint32_t* data() const { return m_base; }

    // Fills r, cut to the surface, with c.
    void fill(const Rect& r, uint32_t c) {
        Rect f = r.intersect(bounds());
        if (f.empty()) return;
        const size_t n = size_t(f.width());
        for (int32_t y = f.y0; y < f.y1; ++y) {
            uint32_t* p = row(y) + f.x0;
            for (size_t i = 0; i < n; ++i) p[i] = c;
        }
    }

    // Copies the pixels of src inside r (src coordinates) to this surface at r moved by (dx, dy),
    // cut to both surfaces.
    void blit(const Surface& src, const Rect& r, int32_t dx, int32_t dy) {
        Rect s = r.intersect(src.bounds());
        Rect d = s.offset(dx, dy).intersect(bounds());
        if (d.empty()) return;
        for (int32_t y = d.y0; y < d.y1; ++y)
            std::memmove(row(y) + d.x0, src.row(y - dy) + (d.x0 - dx), size_t(d.width()) * 4);
    }

private:
    void own_storage() {
        m_base = m_pixels.data();
        m_stride = size_t(m_width);
        m_view = false;
    }
    void copy_from(const Surface& o) {
        m_width = o.m_width;
        m_height = o.m_height;
        m_pixels.resize(size_t(m_width) * size_t(m_height));
        for (int32_t y = 0; y < m_height; ++y)
            std::memcpy(m_pixels.data() + size_t(y) * size_t(m_width), o.row(y), size_t(m_width) * 4);
        own_storage();
    }
    void take(Surface& o) {
        m_width = o.m_width;
        m_height = o.m_height;
        m_pixels = std::move(o.m_pixels);
        m_view = o.m_view;
        m_stride = o.m_stride;
        m_base = m_view ? o.m_base : m_pixels.data();
        o.m_width = o.m_height = 0;
        o.m_pixels.clear();
        o.own_storage();
    }

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
    uint32_t* m_base = nullptr;  // row 0: m_pixels, or the image a view lies in
    size_t m_stride = 0;
    bool m_view = false;
};

}  // namespace pm
