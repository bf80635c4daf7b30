// WinDrawText's work, apart from the handle checks: one line of text laid out in a rectangle,
// aligned, optionally broken at a word, with its mnemonic underlined.
//
// Implementation notes
// - A line ends at the first CR or LF. With DT_WORDBREAK it ends instead after the last whole
//   word that fits the rectangle's width (the first word always, even when it does not fit), and
//   the count returned also takes in the spaces after it and one line break (CR LF counts as
//   one), so that a caller that loops on the count walks through the whole text.
// - DT_MNEMONIC: the first '~' is not drawn and the character after it is underlined.
// - Vertical placement uses the font's box (ascender + descender): DT_TOP puts its top on the
//   rectangle's top, DT_BOTTOM its bottom on the bottom, DT_VCENTER its middle on the middle
//   (halves rounded down). Horizontally the advance width is aligned the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <pm/pmdef.h>

#include "pm/base/geometry.h"

namespace pm::gpi {

class Font;
class PresentationSpace;

struct TextLine {
    std::string shown;        // the bytes drawn (mnemonic marker removed)
    int32_t mnemonic = -1;    // index into shown of the underlined character, or -1
    size_t consumed = 0;      // bytes of the input this line accounts for
    int32_t width = 0;        // advance width of shown
};

TextLine layout_line(const Font& font, std::string_view text, ULONG flags, int32_t max_width);

// Draws (or with DT_QUERYEXTENT measures, then writes the text's box into rect) the first line of
// text in rect, window coordinates. Returns the count of input bytes the line accounts for.
LONG draw_text(PresentationSpace& ps, std::string_view text, Rect& rect, uint32_t fg, uint32_t bg, ULONG flags);

}  // namespace pm::gpi
