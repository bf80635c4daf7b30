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
#include <immintrin.h>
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
// stays below 65536); groups with no coverage are skipped and fully covered ones stored. A row
// of 4 or more whose width is no multiple of 4 ends in a group of the last four pixels, worked
// out from the pixels as they were before the row was drawn and stored last: where it overlaps
// the group before it, both give those pixels the same values.
void blend_row(uint32_t* row, const uint8_t* cov, size_t n, uint32_t fg) {
    size_t i = 0;
#if defined(__x86_64__)
    if (n >= 4) {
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
        // Four pixels of some coverage over under.
        auto blend4 = [&](uint32_t c4, __m128i under) {
            const __m128i c8 = _mm_cvtsi32_si128(int(c4));
            __m128i c = _mm_unpacklo_epi8(c8, c8);
            c = _mm_unpacklo_epi16(c, c);  // each coverage byte four times, pixel by pixel
            __m128i r = _mm_packus_epi16(mix(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(under, zero)),
                                         mix(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(under, zero)));
            // As one pixel at a time: a covered pixel has 0 in its top byte, an uncovered one stays.
            r = _mm_and_si128(r, rgb);
            const __m128i none = _mm_cmpeq_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(c8, zero), zero), zero);
            return _mm_or_si128(_mm_and_si128(none, under), _mm_andnot_si128(none, r));
        };
        const bool ragged = (n & 3) != 0;
        __m128i* const last = reinterpret_cast<__m128i*>(row + n - 4);
        __m128i tail = zero;
        uint32_t c_last = 0;
        if (ragged) {
            std::memcpy(&c_last, cov + n - 4, 4);
            if (c_last != 0) tail = c_last == 0xFFFFFFFFu ? full : blend4(c_last, _mm_loadu_si128(last));
        }
        for (; i + 4 <= n; i += 4) {
            uint32_t c4;
            std::memcpy(&c4, cov + i, 4);
            if (c4 == 0) continue;
            __m128i* p = reinterpret_cast<__m128i*>(row + i);
            _mm_storeu_si128(p, c4 == 0xFFFFFFFFu ? full : blend4(c4, _mm_loadu_si128(p)));
        }
        if (ragged && c_last != 0) _mm_storeu_si128(last, tail);
        return;
    }
#endif
    for (; i < n; ++i) {
        const uint32_t a = cov[i];
        if (a == 0) continue;
        row[i] = a == 255 ? fg : blend(fg, row[i], a);
    }
}

#if defined(__x86_64__)

// The same blend eight pixels at a time in 32-byte vectors. The 16-bit lanes of unpacklo and
// unpackhi hold pixels 0, 1, 4, 5 and 2, 3, 6, 7 (the vector works in two 16-byte halves);
// the coverage is spread the same way, and packus puts the pixels back in order.
__attribute__((target("avx2"))) inline __m256i mix8(__m256i fg16, __m256i c, __m256i under) {
    const __m256i k255 = _mm256_set1_epi16(255), k127 = _mm256_set1_epi16(127), k1 = _mm256_set1_epi16(1);
    __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(fg16, c), _mm256_mullo_epi16(under, _mm256_sub_epi16(k255, c)));
    v = _mm256_add_epi16(v, k127);
    v = _mm256_add_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), k1);
    return _mm256_srli_epi16(v, 8);
}

// Eight pixels under, with coverage c8 (a byte a pixel).
__attribute__((target("avx2"))) inline __m256i blend8(__m256i fg16, uint64_t c8, __m256i under) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c32 = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(c8)));
    const __m256i cc = _mm256_or_si256(c32, _mm256_slli_epi32(c32, 16));  // c in both halves of a pixel
    const __m256i lo = mix8(fg16, _mm256_unpacklo_epi32(cc, cc), _mm256_unpacklo_epi8(under, zero));
    const __m256i hi = mix8(fg16, _mm256_unpackhi_epi32(cc, cc), _mm256_unpackhi_epi8(under, zero));
    // As one pixel at a time: a covered pixel has 0 in its top byte, an uncovered one stays.
    const __m256i r = _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF));
    return _mm256_blendv_epi8(r, under, _mm256_cmpeq_epi32(c32, zero));
}

// A row of 4 or more pixels. Under 8, one group of the first four pixels and the last four,
// both read before either is written, so where they overlap they write the same values. From 8
// on, groups of eight, and a ragged end in a group of the last eight, worked out first and
// stored last as blend_row does with four.
__attribute__((target("avx2"), always_inline)) inline void blend_row_avx2(uint32_t* row, const uint8_t* cov, size_t n,
                                                                         uint32_t fg) {
    const __m256i full = _mm256_set1_epi32(int(fg));
    const __m256i fg16 = _mm256_unpacklo_epi8(full, _mm256_setzero_si256());
    if (n < 8) {
        uint32_t c_first, c_end;
        std::memcpy(&c_first, cov, 4);
        std::memcpy(&c_end, cov + n - 4, 4);
        if ((c_first | c_end) == 0) return;
        __m128i* const first = reinterpret_cast<__m128i*>(row);
        __m128i* const end = reinterpret_cast<__m128i*>(row + n - 4);
        const __m256i r = blend8(fg16, uint64_t(c_end) << 32 | c_first,
                                 _mm256_set_m128i(_mm_loadu_si128(end), _mm_loadu_si128(first)));
        _mm_storeu_si128(first, _mm256_castsi256_si128(r));
        _mm_storeu_si128(end, _mm256_extracti128_si256(r, 1));
        return;
    }
    const bool ragged = (n & 7) != 0;
    __m256i* const last = reinterpret_cast<__m256i*>(row + n - 8);
    __m256i tail = full;
    uint64_t c_last = 0;
    if (ragged) {
        std::memcpy(&c_last, cov + n - 8, 8);
        if (c_last != 0 && c_last != ~uint64_t(0)) tail = blend8(fg16, c_last, _mm256_loadu_si256(last));
    }
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint64_t c8;
        std::memcpy(&c8, cov + i, 8);
        if (c8 == 0) continue;
        __m256i* p = reinterpret_cast<__m256i*>(row + i);
        _mm256_storeu_si256(p, c8 == ~uint64_t(0) ? full : blend8(fg16, c8, _mm256_loadu_si256(p)));
    }
    if (ragged && c_last != 0) _mm256_storeu_si256(last, tail);
}

// count rows of a glyph, row_step pixels and cov_step coverage bytes apart, in one call: the
// switch between 32-byte and 16-byte code is paid once a glyph, not once a row.
__attribute__((target("avx2"))) void blend_rows_avx2(uint32_t* row, ptrdiff_t row_step, const uint8_t* cov,
                                                     ptrdiff_t cov_step, size_t n, size_t count, uint32_t fg) {
    for (size_t k = 0; k < count; ++k, row += row_step, cov += cov_step) blend_row_avx2(row, cov, n, fg);
}

#endif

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
    [[maybe_unused]] const bool wide = wide_stores();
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
#if defined(__x86_64__)
                if (wide && !halftone && n >= 4 && y0 < y1) {
                    const uint8_t* cov = g.coverage.data() + size_t(gy_top - y0) * size_t(g.width) + size_t(x0 - gx0);
                    blend_rows_avx2(m_surface->row(int32_t(y0)) + x0, ptrdiff_t(m_surface->stride()), cov,
                                    -ptrdiff_t(g.width), n, size_t(y1 - y0), fg);
                    continue;
                }
#endif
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
