// WinDrawText's layout and drawing; see draw_text.h.
#include "pm/gpi/draw_text.h"

#include <algorithm>
#include <limits>

#include <pm/pmwin.h>

#include "pm/gpi/font.h"
#include "pm/gpi/ps.h"

namespace pm::gpi {

namespace {

// Saturates instead of wrapping: positions are worked out in 64 bits, so an edge near the int32
// limit plus a text width stays ordered until it is narrowed here.
int32_t clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// max_width matters only with DT_WORDBREAK; without it, consumed stops in front of the line break.
// Example with every advance 10 and max_width 30: "ab cd\r\nef" is 50 wide, so it is cut at the
// space, giving "ab" with consumed 3; the next call, on "cd\r\nef", fits and consumes 4 bytes plus
// CR LF, 6 in all.
TextLine layout_line(const Font& font, std::string_view text, ULONG flags, int32_t max_width) {
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const bool mnemonic = flags & DT_MNEMONIC;
    const bool wordbreak = flags & DT_WORDBREAK;

    // One pass over the line: the shown bytes, and after each word the raw length and width so far.
    TextLine whole;
    size_t cut = end;  // raw bytes of the line drawn
    size_t first_word_end = end;
    bool marker_seen = false, next_is_mnemonic = false;
    int64_t width = 0;
    int64_t cut_width = -1;
    size_t cut_shown = 0;
    int32_t cut_mnemonic = -1;
    for (size_t i = 0; i < end; ++i) {
        const char c = text[i];
        // Only the first space of a run ends a word, and it is tested before its own advance is
        // added, so trailing spaces never count against max_width.
        if (wordbreak && c == ' ' && i > 0 && text[i - 1] != ' ') {
            if (first_word_end == end) first_word_end = i;
            if (width <= max_width) {
                cut = i;
                cut_width = width;
                cut_shown = whole.shown.size();
                // Saved with the cut, so that a mnemonic beyond it cannot index past the shortened
                // text.
                cut_mnemonic = whole.mnemonic;
            }
        }
        // Only the first '~' is a marker: "~~" shows one '~', underlined, and a marker that ends
        // the line leaves mnemonic at -1.
        if (mnemonic && c == '~' && !marker_seen) {
            marker_seen = next_is_mnemonic = true;
            continue;
        }
        if (next_is_mnemonic) {
            whole.mnemonic = int32_t(whole.shown.size());
            next_is_mnemonic = false;
        }
        whole.shown.push_back(c);
        width += font.advance(static_cast<uint8_t>(c));
    }
    whole.width = int32_t(std::min<int64_t>(width, std::numeric_limits<int32_t>::max()));
    whole.consumed = end;
    if (!wordbreak) return whole;

    TextLine line = whole;
    if (width > max_width) {
        // The recursion goes one level deep, because DT_WORDBREAK is cleared for it.
        if (cut_width < 0) {
            // Not even the first word fits: it is drawn anyway, so that the text moves on.
            TextLine first = layout_line(font, text.substr(0, first_word_end), flags & ~ULONG(DT_WORDBREAK), max_width);
            line = first;
            cut = first_word_end;
        } else {
            line.shown.resize(cut_shown);
            line.mnemonic = cut_mnemonic;
            line.width = int32_t(cut_width);
        }
    } else {
        cut = end;
    }
    // With DT_WORDBREAK, non-empty text consumes at least one byte, even for a blank line, which a
    // looping caller relies on to finish.
    size_t consumed = cut;
    while (consumed < text.size() && text[consumed] == ' ') ++consumed;
    if (consumed < text.size() && text[consumed] == '\r') {
        ++consumed;
        if (consumed < text.size() && text[consumed] == '\n') ++consumed;
    } else if (consumed < text.size() && text[consumed] == '\n') {
        ++consumed;
    }
    line.consumed = consumed;
    return line;
}

LONG draw_text(PresentationSpace& ps, std::string_view text, Rect& rect, uint32_t fg, uint32_t bg, ULONG flags) {
    const Font* font = ps.font();
    if (!font) return 0;
    const TextLine line = layout_line(*font, text, flags, rect.width());
    const int64_t asc = font->ascender(), desc = font->descender();
    const int64_t w = line.width;
    int64_t x = rect.x0;
    if (flags & DT_RIGHT)
        x = int64_t(rect.x1) - w;
    else if (flags & DT_CENTER)
        x = rect.x0 + ((int64_t(rect.x1) - rect.x0 - w) >> 1);
    // y grows upwards, so y1 is the top edge. With y0 0, y1 20, ascender 11 and descender 4, the
    // baseline is 9 at the top, 4 at the bottom and 2 + 4 = 6 centred.
    int64_t base = int64_t(rect.y1) - asc;
    if (flags & DT_BOTTOM)
        base = rect.y0 + desc;
    else if (flags & DT_VCENTER)
        base = rect.y0 + ((int64_t(rect.y1) - rect.y0 - (asc + desc)) >> 1) + desc;

    // Measuring returns before anything is erased or drawn.
    if (flags & DT_QUERYEXTENT) {
        rect = {clamp32(x), clamp32(base - desc), clamp32(x + w), clamp32(base + asc)};
        return LONG(line.consumed);
    }
    if (flags & DT_ERASERECT) ps.fill_rect(rect, bg);
    const bool halftone = flags & DT_HALFTONE;
    const Point ref{clamp32(x), clamp32(base)};
    ps.draw_string(ref, line.shown, fg, halftone);

    // Underlines and the strike-out line, in the text's colour and halftone.
    auto bar = [&](int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
        if (!halftone) {
            ps.fill_rect({clamp32(x0), clamp32(y0), clamp32(x1), clamp32(y1)}, fg);
            return;
        }
        // The origin is added so that the checkerboard is fixed to the surface, not to the
        // window's position.
        const Point o = ps.origin();
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t xx = x0; xx < x1; ++xx)
                if (((xx + o.x + y + o.y) & 1) == 0) ps.set_pixel({clamp32(xx), clamp32(y)}, fg);
    };
    const FONTMETRICS& m = font->metrics();
    // With base 6, position 2 and size 1 this is 5, and the bar covers row 4 alone.
    const int64_t under_top = base - m.lUnderscorePosition + 1;  // the underline's top row, excluded
    if (line.mnemonic >= 0) {
        const int64_t ux = x + font->text_width(std::string_view(line.shown).substr(0, size_t(line.mnemonic)));
        bar(ux, ux + font->advance(static_cast<uint8_t>(line.shown[size_t(line.mnemonic)])),
            under_top - m.lUnderscoreSize, under_top);
    }
    if (flags & DT_UNDERSCORE) bar(x, x + w, under_top - m.lUnderscoreSize, under_top);
    if (flags & DT_STRIKEOUT)
        bar(x, x + w, base + m.lStrikeoutPosition, base + m.lStrikeoutPosition + m.lStrikeoutSize);
    return LONG(line.consumed);
}

}  // namespace pm::gpi
