// Drawing shared by the window system's classes (see paint.h).
#include "pm/ctl/paint.h"

#include <algorithm>

namespace pm::ctl {

// Reduces all drawing here to solid rectangles and single lines of text, in coordinates whose y
// grows upwards. Outlines, bevels, buttons and mnemonic underlines end in fill(), with line widths
// that the Painter constructor reads once. Text is placed by its baseline, worked out from font
// metrics that are queried at first need and then kept. The font must therefore be set in the
// presentation space before the first measurement: a later change of font goes unnoticed by that
// Painter.
ULONG sys_rgb(LONG sysclr) { return ULONG(WinQuerySysColor(HWND_DESKTOP, sysclr, 0)) & 0x00FFFFFF; }

Rect window_rect(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return to_rect(r);
}

Rect window_pos(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return Rect::from_size(swp.x, swp.y, swp.cx, swp.cy);
}

// Only the first single tilde sets the mnemonic; later ones, and one at the very end, are dropped.
// The index counts characters already written, not read: "a~~b~c" gives the text "a~bc" with
// mnemonic 3, the "c".
Label parse_label(std::string_view s) {
    Label l;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '~') {
            if (i + 1 < s.size() && s[i + 1] == '~') {
                l.text += '~';
                ++i;
            } else if (l.mnemonic < 0 && i + 1 < s.size()) {
                l.mnemonic = int(l.text.size());
            }
            continue;
        }
        l.text += s[i];
    }
    return l;
}

Painter::Painter(HPS hps) : m_hps(hps) {
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    // At least 1, so that lines and insets don't vanish when the system reports 0.
    m_tx = std::max<int32_t>(1, WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER));
    m_ty = std::max<int32_t>(1, WinQuerySysValue(HWND_DESKTOP, SV_CYBORDER));
}

void Painter::fill(const Rect& r, ULONG rgb) {
    if (r.empty()) return;
    const RECTL rc = to_rectl(r);
    WinFillRect(m_hps, &rc, LONG(rgb));
}

void Painter::outline(const Rect& r, ULONG rgb) {
    if (r.empty()) return;
    const int32_t tx = std::min(m_tx, r.width()), ty = std::min(m_ty, r.height());
    fill({r.x0, r.y1 - ty, r.x1, r.y1}, rgb);
    fill({r.x0, r.y0, r.x1, r.y0 + ty}, rgb);
    // The sides run only between the top and bottom lines, so the corners aren't filled twice.
    fill({r.x0, r.y0 + ty, r.x0 + tx, r.y1 - ty}, rgb);
    fill({r.x1 - tx, r.y0 + ty, r.x1, r.y1 - ty}, rgb);
}

void Painter::bevel(const Rect& r, ULONG top_left, ULONG bottom_right) {
    if (r.empty()) return;
    const int32_t tx = std::min(m_tx, r.width()), ty = std::min(m_ty, r.height());
    fill({r.x0, r.y1 - ty, r.x1, r.y1}, top_left);
    fill({r.x0, r.y0, r.x0 + tx, r.y1 - ty}, top_left);
    // Both corners where the colours meet, top right and bottom left, belong to top_left.
    fill({r.x0 + tx, r.y0, r.x1, r.y0 + ty}, bottom_right);
    fill({r.x1 - tx, r.y0 + ty, r.x1, r.y1 - ty}, bottom_right);
}

void Painter::load_metrics() {
    if (m_have_metrics) return;
    FONTMETRICS fm{};
    if (GpiQueryFontMetrics(m_hps, sizeof fm, &fm)) {
        m_ascender = fm.lMaxAscender;
        m_descender = fm.lMaxDescender;
    }
    // Set even when the query fails: both metrics then stay 0 and the query isn't repeated.
    m_have_metrics = true;
}

int32_t Painter::ascender() {
    load_metrics();
    return m_ascender;
}

int32_t Painter::descender() {
    load_metrics();
    return m_descender;
}

int32_t Painter::text_width(std::string_view s) {
    if (s.empty()) return 0;
    POINTL box[TXTBOX_COUNT]{};
    if (!GpiQueryTextBox(m_hps, LONG(s.size()), s.data(), TXTBOX_COUNT, box)) return 0;
    // The concatenation point is where a following character would start, so this is the advance,
    // not the extent of the ink.
    return box[TXTBOX_CONCAT].x;
}

int32_t Painter::centred_baseline(const Rect& r) {
    load_metrics();
    // With r from 0 to 20, ascender 12 and descender 4, the baseline is (20 - 16) / 2 + 4 = 6: the
    // text spans 2 to 18.
    return r.y0 + (r.height() - (m_ascender + m_descender)) / 2 + m_descender;
}

void Painter::text(int32_t x, int32_t baseline, std::string_view s, ULONG rgb) {
    if (s.empty()) return;
    GpiSetColor(m_hps, LONG(rgb));
    POINTL pt{x, baseline};
    GpiCharStringAt(m_hps, &pt, LONG(s.size()), s.data());
}

void Painter::label(const Label& l, int32_t x, const Rect& r, ULONG rgb) {
    const int32_t base = centred_baseline(r);
    text(x, base, l.text, rgb);
    if (l.mnemonic < 0 || size_t(l.mnemonic) >= l.text.size()) return;
    const std::string_view all = l.text;
    const int32_t ux = x + text_width(all.substr(0, size_t(l.mnemonic)));
    // Still one line wide if measuring the character gives 0.
    const int32_t uw = std::max(text_width(all.substr(size_t(l.mnemonic), 1)), m_tx);
    // The underline sits halfway down the descender, one line high.
    const int32_t uy = base - std::max(m_ty, descender() / 2);
    fill({ux, uy, ux + uw, uy + m_ty}, rgb);
}

Rect Painter::title_button(const Rect& r, Side line_side, bool pressed) {
    const ULONG line = sys_rgb(SYSCLR_WINDOWFRAME);
    Rect face = r;
    fill({r.x0, r.y0, r.x1, r.y0 + m_ty}, line);
    face.y0 += m_ty;
    if (line_side == Side::Left) {
        fill({r.x0, face.y0, r.x0 + m_tx, r.y1}, line);
        face.x0 += m_tx;
    } else {
        fill({r.x1 - m_tx, face.y0, r.x1, r.y1}, line);
        face.x1 -= m_tx;
    }
    if (face.empty()) return face;
    fill(face, sys_rgb(SYSCLR_BUTTONMIDDLE));
    const ULONG light = sys_rgb(SYSCLR_BUTTONLIGHT), dark = sys_rgb(SYSCLR_BUTTONDARK);
    bevel(face, pressed ? dark : light, pressed ? light : dark);
    // With one-pixel lines, a 20 x 20 button at (0, 0) and the line at the left, the face is (1,
    // 1, 20, 20) and the glyph area (2, 2, 19, 19).
    return {face.x0 + m_tx, face.y0 + m_ty, face.x1 - m_tx, face.y1 - m_ty};
}

}  // namespace pm::ctl
