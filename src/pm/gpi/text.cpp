// Presentation spaces: character strings and their text boxes.
//
// Implementation notes
// - Each glyph's coverage c (0 to 255) blends the current colour over the pixel under it, channel
//   by channel: (fg * c + under * (255 - c) + 127) / 255, so full coverage gives exactly the
//   colour and no coverage leaves the pixel as it was.
// - The pen starts at the reference point (the left end of the base line) and moves by each
//   byte's integral advance; a glyph's bitmap rows lie from top - 1 down to top - rows above the
//   base line.
#include <algorithm>
#include <cstdint>

#include "pm/gpi/font.h"
#include "pm/gpi/ps.h"

namespace pm::gpi {

namespace {

// (fg * c + under * (255 - c) + 127) / 255 for each channel. Red and blue are worked side by
// side in two 16-bit lanes, green alone; v / 255 is (v + (v >> 8) + 1) >> 8, exact for every v
// up to 255 * 255 + 127, and no lane carries into the next.
inline uint32_t blend(uint32_t fg, uint32_t under, uint32_t c) {
    const uint32_t inv = 255 - c;
    uint32_t rb = (fg & 0xFF00FF) * c + (under & 0xFF00FF) * inv + 0x7F007F;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF) + 0x00010001) >> 8) & 0x00FF00FF;
    uint32_t g = ((fg >> 8) & 0xFF) * c + ((under >> 8) & 0xFF) * inv + 127;
    g = (g + (g >> 8) + 1) >> 8;
    return rb | (g << 8);
}

}  // namespace

bool PresentationSpace::char_string_at(Point ref, std::string_view bytes, bool halftone) {
    if (!m_font) return false;
    const int64_t end = int64_t(ref.x) + draw_string(ref, bytes, m_color_rgb, halftone);
    m_position = {int32_t(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX)), ref.y};
    return true;
}

int32_t PresentationSpace::draw_string(Point ref, std::string_view bytes, uint32_t fg, bool halftone) {
    if (!m_font) return 0;
    const SurfacePoint base = to_surface(ref);
    int64_t pen = base.x;
    for (char ch : bytes) {
        const Glyph& g = m_font->glyph(static_cast<uint8_t>(ch));
        if (g.width > 0 && g.rows > 0) {
            // The glyph's bitmap on the surface: columns [gx0, gx0 + width), rows [gy0, gy0 + rows).
            const int64_t gx0 = pen + g.left;
            const int64_t gy_top = base.y + g.top - 1;  // surface row of bitmap row 0
            const int64_t gy0 = gy_top - g.rows + 1;
            for (const Rect& c : m_clip.rects()) {
                const int64_t x0 = std::max<int64_t>(gx0, c.x0), x1 = std::min<int64_t>(gx0 + g.width, c.x1);
                const int64_t y0 = std::max<int64_t>(gy0, c.y0), y1 = std::min<int64_t>(gy0 + g.rows, c.y1);
                for (int64_t y = y0; y < y1; ++y) {
                    const uint8_t* cov = g.coverage.data() + size_t(gy_top - y) * size_t(g.width);
                    uint32_t* row = m_surface->row(int32_t(y));
                    for (int64_t x = x0; x < x1; ++x) {
                        const uint32_t a = cov[x - gx0];
                        if (a == 0 || (halftone && ((x + y) & 1))) continue;
                        row[x] = a == 255 ? fg : blend(fg, row[x], a);
                    }
                }
            }
        }
        pen += g.advance;
    }
    return int32_t(std::min<int64_t>(pen - base.x, INT32_MAX));
}

bool PresentationSpace::query_text_box(std::string_view bytes, POINTL (&box)[TXTBOX_COUNT]) const {
    if (!m_font) return false;
    const LONG width = m_font->text_width(bytes);
    const LONG top = m_font->ascender();
    const LONG bottom = -m_font->descender();
    box[TXTBOX_TOPLEFT] = {0, top};
    box[TXTBOX_BOTTOMLEFT] = {0, bottom};
    box[TXTBOX_TOPRIGHT] = {width, top};
    box[TXTBOX_BOTTOMRIGHT] = {width, bottom};
    box[TXTBOX_CONCAT] = {width, 0};
    return true;
}

}  // namespace pm::gpi
