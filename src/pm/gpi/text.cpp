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
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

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

// One row of a glyph: n coverage values over n pixels. Four pixels at a time where the
// processor has 16-byte vectors, with the same arithmetic in 16-bit lanes (every intermediate
// stays below 65536); groups with no coverage are skipped and fully covered ones stored.
void blend_row(uint32_t* row, const uint8_t* cov, size_t n, uint32_t fg) {
    size_t i = 0;
#if defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i fg16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(fg)), zero);
    const __m128i full = _mm_set1_epi32(int(fg));
    const __m128i k255 = _mm_set1_epi16(255), k127 = _mm_set1_epi16(127), k1 = _mm_set1_epi16(1);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    auto mix = [&](__m128i c, __m128i under) {
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(fg16, c), _mm_mullo_epi16(under, _mm_sub_epi16(k255, c)));
        v = _mm_add_epi16(v, k127);
        v = _mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), k1);
        return _mm_srli_epi16(v, 8);
    };
    for (; i + 4 <= n; i += 4) {
        uint32_t c4;
        std::memcpy(&c4, cov + i, 4);
        if (c4 == 0) continue;
        __m128i* p = reinterpret_cast<__m128i*>(row + i);
        if (c4 == 0xFFFFFFFFu) {
            _mm_storeu_si128(p, full);
            continue;
        }
        const __m128i under = _mm_loadu_si128(p);
        const __m128i c8 = _mm_cvtsi32_si128(int(c4));
        __m128i c = _mm_unpacklo_epi8(c8, c8);
        c = _mm_unpacklo_epi16(c, c);  // each coverage byte four times, pixel by pixel
        __m128i r = _mm_packus_epi16(mix(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(under, zero)),
                                     mix(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(under, zero)));
        // As one pixel at a time: a covered pixel has 0 in its top byte, an uncovered one stays.
        r = _mm_and_si128(r, rgb);
        const __m128i none = _mm_cmpeq_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(c8, zero), zero), zero);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(none, under), _mm_andnot_si128(none, r)));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t a = cov[i];
        if (a == 0) continue;
        row[i] = a == 255 ? fg : blend(fg, row[i], a);
    }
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
                if (x0 >= x1) continue;
                const size_t n = size_t(x1 - x0);
                for (int64_t y = y0; y < y1; ++y) {
                    // The glyph's row from column x0 on, and the surface's.
                    const uint8_t* cov = g.coverage.data() + size_t(gy_top - y) * size_t(g.width) + size_t(x0 - gx0);
                    uint32_t* row = m_surface->row(int32_t(y)) + x0;
                    if (!halftone) {
                        blend_row(row, cov, n, fg);
                        continue;
                    }
                    // Halftoned, only every other pixel: those where x + y is even.
                    for (size_t i = size_t((x0 + y) & 1); i < n; i += 2) {
                        const uint32_t a = cov[i];
                        if (a == 0) continue;
                        row[i] = a == 255 ? fg : blend(fg, row[i], a);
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
