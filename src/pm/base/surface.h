// A pixel surface: 32-bit XRGB (0x00RRGGBB), rows stored bottom-up so that row y is PM's y.
// Only the host flips to top-down when it hands pixels on.
//
// A new surface is black. Its pixels come from calloc: a large surface is fresh pages from the
// kernel, which are zero already, so black costs no pass over the pixels (a surface is most often
// painted whole right after it is made) and a page is first touched by its paint. A surface sized
// again within its block keeps the block and is filled: pages already there are cheaper to write
// than new ones to fault in, as a window being sized by the user is, step after step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "pm/base/geometry.h"

namespace pm {

class Surface {
public:
    Surface() = default;
    Surface(int32_t width, int32_t height, uint32_t fill = 0) { resize(width, height, fill); }
    Surface(const Surface& other) { *this = other; }
    Surface& operator=(const Surface& other) {
        if (this == &other) return *this;
        m_pixels = allocate(other.pixel_count(), false);
        m_capacity = other.pixel_count();
        m_width = other.m_width;
        m_height = other.m_height;
        if (other.m_pixels) std::memcpy(m_pixels.get(), other.m_pixels.get(), pixel_count() * 4);
        return *this;
    }
    Surface(Surface&& other) noexcept { *this = std::move(other); }
    Surface& operator=(Surface&& other) noexcept {
        m_pixels = std::move(other.m_pixels);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        return *this;
    }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    Rect bounds() const { return {0, 0, m_width, m_height}; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }

    // Sizes below 0 count as 0; the caller clamps the upper end.
    // Every pixel is fill afterwards; the old pixels are gone.
    void resize(int32_t width, int32_t height, uint32_t fill = 0) {
        const int32_t w = width > 0 ? width : 0;
        const int32_t h = height > 0 ? height : 0;
        const size_t n = size_t(w) * size_t(h);
        bool filled = false;
        if (n > m_capacity || n < m_capacity / 2) {
            m_pixels.reset();  // before the new block, so that the two are never held at once
            m_width = m_height = 0;
            m_capacity = 0;
            m_pixels = allocate(n, fill == 0);
            m_capacity = n;
            filled = fill == 0;
        }
        m_width = w;
        m_height = h;
        if (!filled) std::fill_n(m_pixels.get(), n, fill);
    }

    uint32_t* row(int32_t y) { return m_pixels.get() + size_t(y) * size_t(m_width); }
    const uint32_t* row(int32_t y) const { return m_pixels.get() + size_t(y) * size_t(m_width); }
    uint32_t pixel(int32_t x, int32_t y) const { return row(y)[x]; }
    void set_pixel(int32_t x, int32_t y, uint32_t c) { row(y)[x] = c; }
    uint32_t* data() { return m_pixels.get(); }
    const uint32_t* data() const { return m_pixels.get(); }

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
    struct Free {
        void operator()(uint32_t* p) const { std::free(p); }
    };
    using Pixels = std::unique_ptr<uint32_t[], Free>;

    size_t pixel_count() const { return size_t(m_width) * size_t(m_height); }

    // n pixels, zero when asked (calloc knows which memory is zero already); no block for none.
    static Pixels allocate(size_t n, bool zero) {
        if (n == 0) return nullptr;
        void* p = zero ? std::calloc(n, sizeof(uint32_t)) : std::malloc(n * sizeof(uint32_t));
        if (!p) throw std::bad_alloc();
        return Pixels(static_cast<uint32_t*>(p));
    }

    int32_t m_width = 0;
    int32_t m_height = 0;
    size_t m_capacity = 0;  // pixels the block holds
    Pixels m_pixels;
};

}  // namespace pm
