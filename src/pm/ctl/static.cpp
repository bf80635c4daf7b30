// Statics (WC_STATIC): text, icons, group boxes, and filled or framed rectangles. They take no
// input and never the focus (WM_QUERYDLGCODE: DLGC_STATIC).
//
// - SS_TEXT: the window text in the text colour on the background colour, placed by the DT_*
//   bits of the style (DT_LEFT, DT_CENTER, DT_RIGHT; DT_TOP, DT_VCENTER, DT_BOTTOM; DT_WORDBREAK,
//   DT_MNEMONIC), greyed when the static is disabled.
// - SS_ICON: the pointer resource whose id the text gives ("#100" or "100"), drawn at the static's
//   lower-left corner; the static takes the size of a pointer (SV_CXPOINTER by SV_CYPOINTER)
//   when it is made and whenever the text names another icon. SS_SYSICON: the system pointer whose
//   SPTR_* number the text gives.
// - SS_GROUPBOX: a frame line with the text over its top edge.
// - SS_FGNDRECT, SS_HALFTONERECT, SS_BKGNDRECT: the rectangle filled with the text, halftone or
//   background colour; SS_FGNDFRAME, SS_HALFTONEFRAME, SS_BKGNDFRAME: a frame line in that colour
//   round the background colour (the window system clips siblings, so a frame cannot show what
//   lies under it).
//
// The text colour is PP_FOREGROUNDCOLOR(INDEX) or SYSCLR_WINDOWSTATICTEXT, the background
// PP_BACKGROUNDCOLOR(INDEX) or SYSCLR_DIALOGBACKGROUND (statics live on dialogs), both looked up
// on the static and its owners.
#include <charconv>
#include <memory>
#include <string>

#include "pm/ctl/classes.h"
#include "pm/ctl/paint.h"

namespace pm::ctl {

namespace {

struct StaticData : ClassData {
    HPOINTER icon = NULLHANDLE;
    bool system_icon = false;  // owned by the system: never destroyed here
};

ULONG kind_of(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE) & 0x7F & ~ULONG(SS_AUTOSIZE); }

// "#100" or "100" as a resource id; 0 for anything else.
ULONG resource_id(std::string_view s) {
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    ULONG id = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
    if (ec != std::errc() || end != s.data() + s.size() || id > 0xFFFF) return 0;
    return id;
}

void release_icon(StaticData& d) {
    if (d.icon && !d.system_icon) WinDestroyPointer(d.icon);
    d.icon = NULLHANDLE;
}

void load_icon(HWND hwnd, StaticData& d) {
    release_icon(d);
    const ULONG kind = kind_of(hwnd);
    if (kind != SS_ICON && kind != SS_SYSICON) return;
    const ULONG id = resource_id(window_text(hwnd));
    if (!id) return;
    d.system_icon = kind == SS_SYSICON;
    d.icon = d.system_icon ? WinQuerySysPointer(HWND_DESKTOP, LONG(id), FALSE) : WinLoadPointer(HWND_DESKTOP, NULLHANDLE, id);
    WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER),
                    WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER), SWP_SIZE);
}

ULONG colour(HWND hwnd, ULONG id, ULONG index_id, LONG fallback) {
    ULONG rgb = 0;
    if (WinQueryPresParam(hwnd, id, index_id, nullptr, sizeof rgb, &rgb, QPF_ID2COLORINDEX) == sizeof rgb)
        return rgb & 0x00FFFFFF;
    return sys_rgb(fallback);
}

void paint(HWND hwnd, HPS hps, const StaticData& d) {
    Painter p(hps);
    const Rect r = window_rect(hwnd);
    const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    const ULONG fg = colour(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWSTATICTEXT);
    const ULONG bg = colour(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
    const ULONG halftone = sys_rgb(SYSCLR_BUTTONDARK);
    const bool disabled = !WinIsWindowEnabled(hwnd);
    switch (kind_of(hwnd)) {
    case SS_TEXT: {
        p.fill(r, bg);
        const std::string t = window_text(hwnd);
        RECTL rc = to_rectl(r);
        const ULONG dt = style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_MNEMONIC);
        WinDrawText(hps, LONG(t.size()), t.c_str(), &rc, LONG(fg), LONG(bg), dt | (disabled ? DT_HALFTONE : 0));
        break;
    }
    case SS_ICON:
    case SS_SYSICON:
        p.fill(r, bg);
        if (d.icon) WinDrawPointer(hps, 0, 0, d.icon, disabled ? DP_HALFTONED : DP_NORMAL);
        break;
    case SS_GROUPBOX: {
        p.fill(r, bg);
        const std::string t = window_text(hwnd);
        const int32_t line_h = p.ascender() + p.descender();
        // The frame line runs through the middle of the text line at the top.
        const int32_t top = r.y1 - line_h / 2;
        p.outline({r.x0, r.y0, r.x1, top + p.ty()}, fg);
        if (!t.empty()) {
            const Label l = parse_label(t);
            const int32_t x = r.x0 + 3 * p.tx(), w = p.text_width(l.text);
            const Rect band{x - p.tx(), r.y1 - line_h, x + w + p.tx(), r.y1};
            p.fill(band, bg);
            p.label(l, x, band, disabled ? halftone : fg);
        }
        break;
    }
    case SS_FGNDRECT: p.fill(r, fg); break;
    case SS_HALFTONERECT: p.fill(r, halftone); break;
    case SS_BKGNDRECT: p.fill(r, bg); break;
    case SS_FGNDFRAME:
    case SS_HALFTONEFRAME:
    case SS_BKGNDFRAME: {
        const ULONG k = kind_of(hwnd);
        p.fill(r, bg);
        if (k != SS_BKGNDFRAME) p.outline(r, k == SS_FGNDFRAME ? fg : halftone);
        break;
    }
    default: p.fill(r, bg); break;
    }
}

}  // namespace

MRESULT EXPENTRY StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    StaticData* d = ctl_data<StaticData>(hwnd);
    switch (msg) {
    case WM_CREATE: {
        d = make_ctl_data<StaticData>(hwnd);
        if (d) load_icon(hwnd, *d);
        return 0;
    }
    case WM_DESTROY:
        if (d) release_icon(*d);
        free_ctl_data(hwnd);
        break;
    case WM_SETWINDOWPARAMS: {
        const MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        const auto* wp = static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1));
        if (d && wp && (wp->fsStatus & WPM_TEXT)) load_icon(hwnd, *d);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_PAINT: {
        const PaintScope scope(hwnd);
        if (d) paint(hwnd, scope.hps(), *d);
        return 0;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_STATIC);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
