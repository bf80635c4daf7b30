// A pixel surface: 32-bit XRGB (0x00RRGGBB), rows stored bottom-up so that row y is PM's y.
// Only the host flips to top-down when it hands pixels on.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "pm/base/geometry.h"

namespace pm {

class Surface {
public:
    Surface() = default;
    Surface(int32_t width, int32_t height, uint32_t fill = 0) { resize(width, height, fill); }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    Rect bounds() const { return {0, 0, m_width, m_height}; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }

    // Sizes below 0 count as 0; the caller clamps the upper end.
    void resize(int32_t width, int32_t height, uint32_t fill = 0) {
        m_width = width > 0 ? width : 0;
        m_height = height > 0 ? height : 0;
        m_pixels.assign(size_t(m_width) * size_t(m_height), fill);
    }

    uint32_t* row(int32_t y) { return m_pixels.data() + size_t(y) * size_t(m_width); }
    const uint32_t* row(int32_t y) const { return m_pixels.data() + size_t(y) * size_t(m_width); }
    uint32_t pixel(int32_t x, int32_t y) const { return row(y)[x]; }
    void set_pixel(int32_t x, int32_t y, uint32_t c) { row(y)[x] = c; }
    uint32_t* data() { return m_pixels.data(); }
    const uint32_t* data() const { return m_pixels.data(); }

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
            std::memcpy(row(y) + d.x0, src.row(y - dy) + (d.x0 - dx), size_t(d.width()) * 4);
    }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};

}  // namespace pm
