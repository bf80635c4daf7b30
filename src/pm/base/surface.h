// A pixel surface: 32-bit XRGB (0x00RRGGBB), rows stored bottom-up so that row y is PM's y.
// Only the host flips to top-down when it hands pixels on.
//
// A new surface is black. Its pixels come from calloc: a large surface is fresh pages from the
// kernel, which are zero already, so black costs no pass over the pixels (a surface is most often
// painted whole right after it is made) and a page is first touched by its paint. A surface sized
// again within its block keeps the block and is filled: pages already there are cheaper to write
// than new ones to fault in, as a window being sized by the user is, step after step.
//
// A surface may instead be a view of a rectangle of another surface (a top-level window drawing
// straight into the host's image of the desktop): then its rows lie that surface's stride apart.
// It keeps the block it had, unused, for when it is sized again or takes its pixels back (own()):
// a window moved, sized or covered goes from view to block and back many times, and a block
// taken and freed each time is pages faulted in and given back each time.
#pragma once

#include <algorithm>
#include <cstddef>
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
    // A copy has pixels of its own, whatever the original's are.
    Surface(const Surface& other) { *this = other; }
    Surface& operator=(const Surface& other) {
        if (this == &other) return *this;
        Pixels pixels = allocate(other.pixel_count(), false);
        for (int32_t y = 0; y < other.m_height; ++y)
            std::memcpy(pixels.get() + size_t(y) * size_t(other.m_width), other.row(y), size_t(other.m_width) * 4);
        m_pixels = std::move(pixels);
        m_capacity = other.pixel_count();
        m_width = other.m_width;
        m_height = other.m_height;
        own_storage();
        return *this;
    }
    Surface(Surface&& other) noexcept { *this = std::move(other); }
    Surface& operator=(Surface&& other) noexcept {
        if (this == &other) return *this;
        m_pixels = std::move(other.m_pixels);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_view = std::exchange(other.m_view, false);
        m_keep_block = std::exchange(other.m_keep_block, false);
        m_stride = std::exchange(other.m_stride, 0);
        m_base = m_view ? other.m_base : m_pixels.get();
        other.m_base = nullptr;
        return *this;
    }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // Pixels the block holds (a view keeps the block it had).
    size_t capacity() const { return m_capacity; }
    // A surface that keeps its block when it is sized smaller, however much smaller (a top-level
    // window's, which is never larger than the desktop, and is sized up and down as the user
    // pleases); otherwise a surface sized below half its block takes a smaller one.
    void set_keep_block(bool keep) { m_keep_block = keep; }
    Rect bounds() const { return {0, 0, m_width, m_height}; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }
    // Pixels from one row to the next: the width, or the width of the surface a view lies in.
    size_t stride() const { return m_stride; }

    // Sizes below 0 count as 0; the caller clamps the upper end.
    // Every pixel is fill afterwards; the old pixels are gone. A view has a block of its own
    // afterwards, and is no view any more.
    void resize(int32_t width, int32_t height, uint32_t fill = 0) {
        const int32_t w = width > 0 ? width : 0;
        const int32_t h = height > 0 ? height : 0;
        const size_t n = size_t(w) * size_t(h);
        bool filled = false;
        if (n > m_capacity || (n < m_capacity / 2 && !m_keep_block)) {
            // A surface that grows is likely to grow again (a border dragged, a window grown step
            // by step): the new block has room for half as much again. Fresh pages cost nothing
            // until they are written, so the room is only address space until it is used.
            const size_t capacity = n > m_capacity && m_capacity ? std::max(n, m_capacity + m_capacity / 2) : n;
            m_pixels.reset();  // before the new block, so that the two are never held at once
            m_width = m_height = 0;
            m_capacity = 0;
            m_base = nullptr;
            m_pixels = allocate(capacity, fill == 0);
            m_capacity = capacity;
            filled = fill == 0;
        }
        m_width = w;
        m_height = h;
        own_storage();
        if (filled || n == 0) return;
        if (fill == 0)
            std::memset(m_pixels.get(), 0, n * sizeof(uint32_t));
        else
            std::fill_n(m_pixels.get(), n, fill);
    }

    // Makes the surface 0 x 0, its own and no view, and keeps its block for the next resize.
    void clear_keeping_block() {
        m_width = m_height = 0;
        own_storage();
    }

    // Makes this surface a view of the part r of image (cut to it): from now on its pixels are
    // those of the image there, and drawing on it draws on the image. What the surface held is
    // dropped (its block stays for later): the caller makes sure the image already shows it
    // there. The image must outlive the view, or the view take its pixels back first (own()).
    void view_of(Surface& image, const Rect& r) {
        const Rect v = r.intersect(image.bounds());
        m_width = v.width();
        m_height = v.height();
        m_stride = image.m_stride;
        m_base = v.empty() ? nullptr : image.row(v.y0) + v.x0;
        m_view = true;
    }
    bool is_view() const { return m_view; }
    // A block of its own for a view, holding the pixels it shows now; nothing for a surface that
    // has its own already.
    void own() {
        if (!m_view) return;
        const size_t n = pixel_count();
        if (n > m_capacity || (n < m_capacity / 2 && !m_keep_block)) {
            m_pixels.reset();
            m_capacity = 0;
            m_pixels = allocate(n, false);
            m_capacity = n;
        }
        for (int32_t y = 0; y < m_height; ++y)
            std::memcpy(m_pixels.get() + size_t(y) * size_t(m_width), row(y), size_t(m_width) * 4);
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
    // The rows are the block's again.
    void own_storage() {
        m_base = m_pixels.get();
        m_stride = size_t(m_width);
        m_view = false;
    }

    int32_t m_width = 0;
    int32_t m_height = 0;
    size_t m_capacity = 0;  // pixels the block holds
    Pixels m_pixels;
    uint32_t* m_base = nullptr;  // row 0: the block, or where a view lies in its image
    size_t m_stride = 0;
    bool m_view = false;
    bool m_keep_block = false;
};

}  // namespace pm
