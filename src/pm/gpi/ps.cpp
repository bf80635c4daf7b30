// Presentation spaces: construction, clipping set-up and the colour attributes.
#include "pm/gpi/ps.h"

#include <limits>

namespace pm::gpi {

namespace {

// reset and resolve_special both use these two values, so CLR_DEFAULT gives the same RGB whether
// it was just reset or is set explicitly.
constexpr uint32_t kDefaultForeground = 0x000000;
constexpr uint32_t kDefaultBackground = 0xFFFFFF;

bool is_rgb_word(LONG v) { return v >= 0 && v <= 0xFFFFFF; }

}  // namespace

// The surface has to be in place before reset runs, because reset cuts the clip to its bounds.
PresentationSpace::PresentationSpace(Surface* surface, Point origin, Region clip, const Font* font)
    : m_surface(surface), m_font(font) {
    reset(origin, std::move(clip));
}

void PresentationSpace::reset(Point origin, Region clip) {
    m_origin = origin;
    m_clip = std::move(clip);
    // Span fills write straight into surface rows with no bounds test of their own, so this cut is
    // what keeps them inside the pixel memory. Without a surface the clip is emptied, and drawing
    // stops before it would use the null pointer.
    if (m_surface)
        m_clip.intersect(m_surface->bounds());
    else
        m_clip.clear();
    m_clip_bounds = m_clip.bounds();
    // Taken after the cut, which can change the number of rectangles. An empty clip has none and
    // counts as not single.
    m_clip_single = m_clip.rects().size() == 1;

    m_position = {};
    m_rgb_mode = false;
    m_table.assign(default_color_table().begin(), default_color_table().end());
    m_color = CLR_DEFAULT;
    m_color_rgb = kDefaultForeground;
    m_back_color = CLR_DEFAULT;
    m_back_rgb = kDefaultBackground;
    m_arc = ARCPARAMS{1, 1, 0, 0};
}

std::optional<uint32_t> PresentationSpace::resolve_special(LONG value, bool background) const {
    switch (value) {
    case CLR_DEFAULT: return background ? kDefaultBackground : kDefaultForeground;
    case CLR_WHITE: return 0xFFFFFFu;
    case CLR_BLACK: return 0x000000u;
    case CLR_TRUE: return 0xFFFFFFu;   // all bits set
    case CLR_FALSE: return 0x000000u;  // all bits clear
    default: break;
    }
    // Tested before the refusal of negative values, since system colour indexes are negative too.
    if (value >= SYSCLR_FIRST && value <= SYSCLR_LAST) {
        if (!m_system_colors) return std::nullopt;
        std::optional<uint32_t> rgb = m_system_colors(value);
        if (rgb) *rgb &= 0xFFFFFF;
        return rgb;
    }
    if (value < 0) return std::nullopt;
    if (m_rgb_mode) return is_rgb_word(value) ? std::optional<uint32_t>(uint32_t(value)) : std::nullopt;
    if (size_t(value) < m_table.size()) return m_table[size_t(value)];
    return std::nullopt;
}

// A refused value leaves both members untouched. The value is kept beside its RGB so that
// recompute_colors can resolve it again later.
bool PresentationSpace::set_color(LONG value) {
    // In RGB mode an RGB word stands for itself: the common case of drawing code that sets a
    // colour per row takes no look-up.
    if (m_rgb_mode && is_rgb_word(value)) {
        m_color = value;
        m_color_rgb = uint32_t(value);
        return true;
    }
    std::optional<uint32_t> rgb = resolve(value);
    if (!rgb) return false;
    m_color = value;
    m_color_rgb = *rgb;
    return true;
}

bool PresentationSpace::set_back_color(LONG value) {
    std::optional<uint32_t> rgb = resolve(value, true);
    if (!rgb) return false;
    m_back_color = value;
    m_back_rgb = *rgb;
    return true;
}

// After the table or its mode changed, the colour attributes keep their values and take what
// those mean now; a value that no longer means anything falls back to CLR_DEFAULT.
void PresentationSpace::recompute_colors() {
    // Colour 5 set in index mode becomes RGB 0x000005 after a switch to RGB mode; 0x123456 set in
    // RGB mode lies beyond the table after a switch back and falls back. CLR_DEFAULT resolves in
    // either mode, so the second call cannot fail.
    if (!set_color(m_color)) set_color(CLR_DEFAULT);
    if (!set_back_color(m_back_color)) set_back_color(CLR_DEFAULT);
}

bool PresentationSpace::create_log_color_table(ULONG options, LONG format, LONG start,
                                               std::span<const LONG> table) {
    if (options & ~ULONG(LCOL_RESET | LCOL_REALIZABLE | LCOL_PURECOLOR)) return false;
    // All changes go into this copy, so a bad entry halfway through leaves the current table and
    // mode intact.
    std::vector<uint32_t> next;
    if (options & LCOL_RESET)
        next.assign(default_color_table().begin(), default_color_table().end());
    else
        next = m_table;
    auto put = [&next](LONG index, LONG rgb) {
        if (index < 0 || index > kMaxColorIndex || !is_rgb_word(rgb)) return false;
        // Skipped indexes become black: putting index 20 into a table of 16 grows it to 21, with
        // 16 to 19 black.
        if (size_t(index) >= next.size()) next.resize(size_t(index) + 1, 0x000000);
        next[size_t(index)] = uint32_t(rgb);
        return true;
    };
    // The mode is not inherited: a successful call with any format but LCOLF_RGB returns to index
    // mode, even without LCOL_RESET.
    bool rgb_mode = false;
    switch (format) {
    case LCOLF_DEFAULT:
        if (!table.empty()) return false;
        break;
    case LCOLF_RGB:
        if (!table.empty()) return false;
        rgb_mode = true;
        break;
    case LCOLF_CONSECRGB:
        // With start 250 at most 6 entries fit, 250 to 255. Subtracting start, rather than adding
        // it to the size, cannot overflow for a huge start.
        if (start < 0 || LONG(table.size()) > kMaxColorIndex + 1 - start) return false;
        for (size_t i = 0; i < table.size(); ++i)
            if (!put(start + LONG(i), table[i])) return false;
        break;
    case LCOLF_INDRGB:
        if (table.size() % 2 != 0) return false;
        for (size_t i = 0; i < table.size(); i += 2)
            if (!put(table[i], table[i + 1])) return false;
        break;
    default: return false;
    }
    // Table and mode must both be stored before recompute_colors, which resolves against them.
    m_table = std::move(next);
    m_rgb_mode = rgb_mode;
    recompute_colors();
    return true;
}

LONG PresentationSpace::query_color_index(LONG rgb) const {
    if (!is_rgb_word(rgb)) return GPI_ALTERROR;
    if (m_rgb_mode) return rgb;
    auto channel = [](uint32_t c, int shift) { return int64_t((c >> shift) & 0xFF); };
    LONG best = 0;
    int64_t best_distance = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < m_table.size(); ++i) {
        int64_t d = 0;
        for (int shift : {0, 8, 16}) {
            const int64_t delta = channel(m_table[i], shift) - channel(uint32_t(rgb), shift);
            d += delta * delta;
        }
        // The strict comparison gives a tie to the lowest index. Distances are sums of squared
        // channel differences: 0x0000F0 against 0x0000FF gives 15 * 15 = 225.
        if (d < best_distance) {
            best_distance = d;
            best = LONG(i);
        }
    }
    return best;
}

LONG PresentationSpace::query_rgb_color(LONG value) const {
    // Resolves as a foreground, so CLR_DEFAULT reports black here even while it is the background
    // colour.
    std::optional<uint32_t> rgb = resolve(value);
    return rgb ? LONG(*rgb) : GPI_ALTERROR;
}

}  // namespace pm::gpi
