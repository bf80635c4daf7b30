// Pointers: scaling a decoded colour pointer to the device and drawing it with its masks.
#include "pm/gpi/pointer.h"

#include <algorithm>

#include "pm/res/color_pointer.h"

namespace pm::gpi {

// Turns a decoded pointer into one kind and one colour per device pixel, which image() flattens to
// ARGB and draw() combines with a surface. Null comes back unless the scale is 1 to 8, each side 1
// to 256, every plane holds exactly width times height entries and the hotspot lies inside the
// image; the indexing afterwards relies on those checks. Row 0 is the row that draw() puts at
// lower_left.y.
std::unique_ptr<Pointer> Pointer::from_image(const res::ColorPointer& image, int32_t scale) {
    constexpr int32_t kMaxSide = 256;
    if (scale < 1 || scale > 8) return nullptr;
    if (image.width < 1 || image.width > kMaxSide || image.height < 1 || image.height > kMaxSide) return nullptr;
    const size_t n = size_t(image.width) * size_t(image.height);
    if (image.and_mask.size() != n || image.xor_mask.size() != n || image.color.size() != n) return nullptr;
    if (image.hotspot_x < 0 || image.hotspot_x >= image.width || image.hotspot_y < 0 ||
        image.hotspot_y >= image.height)
        return nullptr;

    std::unique_ptr<Pointer> p(new Pointer());
    p->m_width = image.width * scale;
    p->m_height = image.height * scale;
    p->m_hotspot = {image.hotspot_x * scale, image.hotspot_y * scale};
    const size_t m = size_t(p->m_width) * size_t(p->m_height);
    p->m_kind.resize(m);
    p->m_color.resize(m);
    for (int32_t y = 0; y < p->m_height; ++y)
        for (int32_t x = 0; x < p->m_width; ++x) {
            // Each source pixel becomes a scale by scale block: at scale 2 and width 32, device
            // pixel (5, 3) reads source 1 * 32 + 2 = 34.
            const size_t src = size_t(y / scale) * size_t(image.width) + size_t(x / scale);
            const size_t dst = size_t(y) * size_t(p->m_width) + size_t(x);
            const bool and_bit = image.and_mask[src] != 0, xor_bit = image.xor_mask[src] != 0;
            // A clear AND bit gives colour whatever the XOR bit says; XOR matters only where AND
            // is set.
            p->m_kind[dst] = !and_bit ? Kind::Color : xor_bit ? Kind::Invert : Kind::Transparent;
            // The top byte is cleared so that image() can OR in its own alpha.
            p->m_color[dst] = image.color[src] & 0xFFFFFF;
        }
    return p;
}

PointerImage Pointer::image() const {
    PointerImage img;
    img.width = m_width;
    img.height = m_height;
    img.hotspot = m_hotspot;
    img.pixels.resize(m_kind.size());
    for (size_t i = 0; i < m_kind.size(); ++i) {
        switch (m_kind[i]) {
        case Kind::Transparent: img.pixels[i] = 0; break;
        case Kind::Color: img.pixels[i] = 0xFF000000u | m_color[i]; break;
        // A still image has no background to invert, so these pixels become opaque black.
        case Kind::Invert: img.pixels[i] = 0xFF000000u; break;
        }
    }
    return img;
}

void Pointer::draw(Surface& surface, Point lower_left, const Region& clip, bool halftoned) const {
    // 64-bit, so that adding the size to a position near INT32_MAX cannot overflow.
    const int64_t px0 = lower_left.x, py0 = lower_left.y;
    for (const Rect& c0 : clip.rects()) {
        const Rect c = c0.intersect(surface.bounds());
        // An empty overlap leaves x0 >= x1, and the loop does nothing.
        const int64_t x0 = std::max<int64_t>(c.x0, px0), x1 = std::min<int64_t>(c.x1, px0 + m_width);
        const int64_t y0 = std::max<int64_t>(c.y0, py0), y1 = std::min<int64_t>(c.y1, py0 + m_height);
        for (int64_t y = y0; y < y1; ++y) {
            uint32_t* row = surface.row(int32_t(y));
            const size_t base = size_t(y - py0) * size_t(m_width);
            for (int64_t x = x0; x < x1; ++x) {
                const int64_t ix = x - px0;
                // The checkerboard is anchored to the pointer, so it moves with it: (0, 0) is
                // drawn, (1, 0) skipped.
                if (halftoned && ((ix + (y - py0)) & 1)) continue;
                const size_t i = base + size_t(ix);
                switch (m_kind[i]) {
                case Kind::Color: row[x] = m_color[i]; break;
                // A pixel lying in two clip rectangles would be inverted back.
                case Kind::Invert: row[x] ^= 0xFFFFFF; break;
                case Kind::Transparent: break;
                }
            }
        }
    }
}

}  // namespace pm::gpi
