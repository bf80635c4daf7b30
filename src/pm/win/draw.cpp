// The window manager's drawing helpers (WinFillRect, WinDrawText, WinDrawBorder): PM calls that
// draw into a presentation space with colours given as colour values of its current mode.
#include <algorithm>
#include <cstring>

#include "pm/gpi/draw_text.h"
#include "pm/win/gpi_call.h"

using pm::Rect;
using pm::gpi::PresentationSpace;
using pm::ps_for_call;

namespace {

// The caller's rectangle, each side held within +-2^30 so that widths, halves and insets cannot
// overflow; no surface reaches that far, so nothing visible changes.
Rect rect_of(const RECTL& r) {
    static constexpr LONG kLimit = 1 << 30;
    auto c = [](LONG v) { return std::clamp(v, -kLimit, kLimit); };
    return {c(r.xLeft), c(r.yBottom), c(r.xRight), c(r.yTop)};
}

}  // namespace

// lColor is a colour value of the PS's mode (an index, or an RGB word after LCOLF_RGB) or a
// system colour; CLR_DEFAULT fills with the background default.
BOOL APIENTRY WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !prcl) return FALSE;
    const std::optional<uint32_t> rgb = ps->resolve(lColor, true);
    if (!rgb) return FALSE;
    ps->fill_rect(rect_of(*prcl), *rgb);
    return TRUE;
}

// cchText -1 means a zero-terminated string. Returns the count of bytes the drawn line accounts
// for, 0 on failure.
LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                          ULONG flCmd) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !prcl || cchText < -1 || (cchText != 0 && !lpchText)) return 0;
    const std::string_view text =
        cchText == -1 ? std::string_view(lpchText) : std::string_view(lpchText, size_t(cchText));
    std::optional<uint32_t> fg, bg;
    if (flCmd & DT_TEXTATTRS) {
        fg = ps->color_rgb();
        bg = ps->back_color_rgb();
    } else {
        fg = ps->resolve(clrFore);
        bg = ps->resolve(clrBack, true);
    }
    if (!fg || !bg) return 0;
    Rect r = rect_of(*prcl);
    const LONG n = pm::gpi::draw_text(*ps, text, r, *fg, *bg, flCmd);
    if (flCmd & DT_QUERYEXTENT) *prcl = {r.x0, r.y0, r.x1, r.y1};
    return n;
}

// A border cx wide at the left and right and cy high at the bottom and top, inside the rectangle,
// in clrFore; DB_INTERIOR fills what lies inside it with clrBack. DB_STANDARD counts cx and cy in
// system border widths (SV_CXBORDER, SV_CYBORDER); DB_AREAATTRS takes the PS's colour and
// background colour instead of the two given; DB_DLGBORDER also shades the border's outer and
// inner edges (SYSCLR_BUTTONLIGHT above and to the left, SYSCLR_BUTTONDARK below and to the right)
// so that it reads as raised.
BOOL APIENTRY WinDrawBorder(HPS hps, const RECTL* prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack,
                            ULONG flCmd) {
    pm::System* sys = nullptr;
    PresentationSpace* ps = ps_for_call(hps, &sys);
    if (!ps || !prcl || cx < 0 || cy < 0) return FALSE;
    if (flCmd & DB_STANDARD) {
        cx = LONG(std::min<int64_t>(int64_t(cx) * sys->sys_value(SV_CXBORDER), INT32_MAX));
        cy = LONG(std::min<int64_t>(int64_t(cy) * sys->sys_value(SV_CYBORDER), INT32_MAX));
    }
    std::optional<uint32_t> fg, bg;
    if (flCmd & DB_AREAATTRS) {
        fg = ps->color_rgb();
        bg = ps->back_color_rgb();
    } else {
        fg = ps->resolve(clrFore);
        bg = ps->resolve(clrBack, true);
    }
    if (!fg || !bg) return FALSE;
    const Rect r = rect_of(*prcl);
    if (r.empty()) return TRUE;
    const int32_t bx = std::min<int32_t>(cx, r.width() / 2 + 1), by = std::min<int32_t>(cy, r.height() / 2 + 1);
    const Rect inner{r.x0 + bx, r.y0 + by, r.x1 - bx, r.y1 - by};
    if ((flCmd & DB_INTERIOR) && !inner.empty()) ps->fill_rect(inner, *bg);
    if (bx > 0 || by > 0) {
        ps->fill_rect({r.x0, r.y0, r.x1, r.y0 + by}, *fg);   // bottom
        ps->fill_rect({r.x0, r.y1 - by, r.x1, r.y1}, *fg);   // top
        ps->fill_rect({r.x0, r.y0, r.x0 + bx, r.y1}, *fg);   // left
        ps->fill_rect({r.x1 - bx, r.y0, r.x1, r.y1}, *fg);   // right
    }
    if ((flCmd & DB_DLGBORDER) && bx > 1 && by > 1) {
        const uint32_t light = ps->resolve(SYSCLR_BUTTONLIGHT).value_or(0xFFFFFF);
        const uint32_t dark = ps->resolve(SYSCLR_BUTTONDARK).value_or(0x808080);
        auto frame = [ps](const Rect& f, uint32_t top_left, uint32_t bottom_right) {
            ps->fill_rect({f.x0, f.y1 - 1, f.x1, f.y1}, top_left);
            ps->fill_rect({f.x0, f.y0, f.x0 + 1, f.y1}, top_left);
            ps->fill_rect({f.x0, f.y0, f.x1, f.y0 + 1}, bottom_right);
            ps->fill_rect({f.x1 - 1, f.y0, f.x1, f.y1}, bottom_right);
        };
        frame(r, light, dark);
        frame({inner.x0 - 1, inner.y0 - 1, inner.x1 + 1, inner.y1 + 1}, dark, light);
    }
    return TRUE;
}
