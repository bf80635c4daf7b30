// Menus (WC_MENU). One class, two shapes:
//
// - A bar (MS_ACTIONBAR: items side by side; MS_TITLEBUTTON: one item filling the window, drawn
//   as the system-menu button). A press on an item with a submenu shows the submenu below it; a
//   second press closes it.
// - A popup (neither style): items one above the other, each a label with an optional
//   accelerator text after a tab ("~Close\tAlt+F4"; "~" marks the mnemonic), separators as
//   grooves, disabled items greyed. A popup is a top-level window that never takes the
//   activation from the frame it serves: while it shows it holds the keyboard focus and the
//   pointer capture, and it closes when it loses the focus. The pointer highlights the item under it and a release on an item
//   chooses it; a press outside closes the popup. Up and Down move the highlight over the
//   enabled items, Home and End go to the first and last, Enter chooses, Esc closes, a letter
//   chooses the item whose mnemonic it is, and Alt or Ctrl keys close the popup and go on to the
//   owner (so Alt+F4 still closes the frame).
//
// Choosing an item closes the popup, gives the focus back to where it was and posts the owner WM_SYSCOMMAND (MIS_SYSCOMMAND items) or WM_COMMAND with the item id and CMDSRC_MENU.
// Before a submenu shows, its owner gets WM_INITMENU (item id, submenu) to set the items' states;
// after it closes, WM_MENUEND.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "pm/ctl/classes.h"
#include "pm/ctl/framegeom.h"
#include "pm/ctl/paint.h"

namespace pm::ctl {

namespace {

struct MenuItem {
    USHORT id = 0;
    USHORT style = 0;
    USHORT attr = 0;
    Label label;
    std::string accel;  // text after the tab, right-aligned
    HWND submenu = NULLHANDLE;
    ULONG handle = 0;
};

struct MenuData : ClassData {
    std::vector<MenuItem> items;
    int selected = -1;          // popup: the highlighted item
    int open = -1;              // bar: the item whose submenu shows
    HWND opener = NULLHANDLE;   // popup: the bar that showed it
    HWND focus = NULLHANDLE;    // popup: where the focus was before it showed
    bool showing = false;       // popup: shown and holding the input
};

bool is_bar(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & (MS_ACTIONBAR | MS_TITLEBUTTON)) != 0; }
bool is_title_button(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & MS_TITLEBUTTON) != 0; }

bool selectable(const MenuItem& it) { return !(it.style & MIS_SEPARATOR) && !(it.attr & MIA_DISABLED); }

int find(const MenuData& d, USHORT id) {
    for (size_t i = 0; i < d.items.size(); ++i)
        if (d.items[i].id == id) return int(i);
    return -1;
}

// The menu holding item `id`: this one, or with `deep` one of its submenus.
HWND holder(HWND menu, USHORT id, bool deep, int depth = 0) {
    const MenuData* d = ctl_data<MenuData>(menu);
    if (!d || depth > 8) return NULLHANDLE;
    if (find(*d, id) >= 0) return menu;
    if (!deep) return NULLHANDLE;
    for (const MenuItem& it : d->items)
        if (it.submenu)
            if (const HWND h = holder(it.submenu, id, true, depth + 1)) return h;
    return NULLHANDLE;
}

// ---- geometry ----

struct Metrics {
    int32_t tx = 1, ty = 1;
    int32_t pad = 0;        // space left and right of a label
    int32_t item_h = 0;
    int32_t separator_h = 0;
};

Metrics metrics(HPS hps) {
    Metrics m;
    m.tx = std::max<int32_t>(1, WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER));
    m.ty = std::max<int32_t>(1, WinQuerySysValue(HWND_DESKTOP, SV_CYBORDER));
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    m.pad = std::max<int32_t>(fm.lAveCharWidth, 2 * m.tx);
    m.item_h = std::max<int32_t>(WinQuerySysValue(HWND_DESKTOP, SV_CYMENU), fm.lMaxBaselineExt + 4 * m.ty);
    m.separator_h = std::max(m.item_h / 2, 4 * m.ty);
    return m;
}

struct PopupLayout {
    std::vector<Rect> items;  // popup coordinates
    int32_t cx = 0, cy = 0;
    int32_t text_x = 0;       // where labels start
    int32_t accel_right = 0;  // where accelerator texts end
};

PopupLayout popup_layout(HWND hwnd, const MenuData& d) {
    PopupLayout l;
    int32_t label_w = 0, accel_w = 0, height = 0;
    Metrics m;
    {
        const PsScope ps(hwnd);
        Painter p(ps.hps());
        m = metrics(ps.hps());
        for (const MenuItem& it : d.items) {
            label_w = std::max(label_w, p.text_width(it.label.text));
            accel_w = std::max(accel_w, p.text_width(it.accel));
            height += (it.style & MIS_SEPARATOR) ? m.separator_h : m.item_h;
        }
    }
    // Room on the left for a check mark, and a gap of three pads before the accelerators.
    l.text_x = m.tx + 2 * m.pad;
    l.cx = l.text_x + label_w + (accel_w ? 3 * m.pad + accel_w : 0) + 2 * m.pad + m.tx;
    l.accel_right = l.cx - m.tx - 2 * m.pad;
    l.cy = height + 2 * m.ty;
    int32_t y = l.cy - m.ty;
    for (const MenuItem& it : d.items) {
        const int32_t h = (it.style & MIS_SEPARATOR) ? m.separator_h : m.item_h;
        l.items.push_back({m.tx, y - h, l.cx - m.tx, y});
        y -= h;
    }
    return l;
}

std::vector<Rect> bar_layout(HWND hwnd, const MenuData& d) {
    const Rect r = window_rect(hwnd);
    std::vector<Rect> rects;
    if (is_title_button(hwnd)) {
        for (size_t i = 0; i < d.items.size(); ++i) rects.push_back(i == 0 ? r : Rect{});
        return rects;
    }
    const PsScope ps(hwnd);
    Painter p(ps.hps());
    const Metrics m = metrics(ps.hps());
    int32_t x = r.x0;
    for (const MenuItem& it : d.items) {
        const int32_t w = p.text_width(it.label.text) + 2 * m.pad;
        rects.push_back({x, r.y0, x + w, r.y1});
        x += w;
    }
    return rects;
}

int hit(HWND hwnd, const MenuData& d, Point pt) {
    const std::vector<Rect> rects = is_bar(hwnd) ? bar_layout(hwnd, d) : popup_layout(hwnd, d).items;
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pt)) return int(i);
    return -1;
}

// ---- painting ----

// The classic system-menu glyph: a light bar with a frame line around it and a shadow below.
void paint_title_button(HWND hwnd, Painter& p, const MenuData& d) {
    const Rect face = p.title_button(window_rect(hwnd), Painter::Side::Right, d.open >= 0);
    const int32_t w = std::max(3 * p.tx(), face.width() * 3 / 5);
    const int32_t h = std::max(3 * p.ty(), face.height() / 5);
    int32_t x0 = face.x0 + (face.width() - w) / 2, y0 = face.y0 + (face.height() - h) / 2;
    if (d.open >= 0) {
        x0 += p.tx();
        y0 -= p.ty();
    }
    const Rect bar{x0, y0, x0 + w, y0 + h};
    p.fill(bar.offset(p.tx(), -p.ty()), sys_rgb(SYSCLR_BUTTONDARK));
    p.fill(bar, sys_rgb(SYSCLR_BUTTONLIGHT));
    p.outline(bar, sys_rgb(SYSCLR_WINDOWFRAME));
}

void paint_item_text(Painter& p, const MenuItem& it, const Rect& r, int32_t text_x, int32_t accel_right, bool hilite) {
    const ULONG ink = (it.attr & MIA_DISABLED) ? sys_rgb(SYSCLR_MENUDISABLEDTEXT)
                      : hilite                 ? sys_rgb(SYSCLR_MENUHILITE)
                                               : sys_rgb(SYSCLR_MENUTEXT);
    if (hilite) p.fill(r, sys_rgb(SYSCLR_MENUHILITEBGND));
    p.label(it.label, text_x, r, ink);
    if (!it.accel.empty()) p.text(accel_right - p.text_width(it.accel), p.centred_baseline(r), it.accel, ink);
}

void paint_popup(HWND hwnd, Painter& p, const MenuData& d) {
    const PopupLayout l = popup_layout(hwnd, d);
    const Rect r = window_rect(hwnd);
    p.fill(r, sys_rgb(SYSCLR_MENU));
    p.outline(r, sys_rgb(SYSCLR_WINDOWFRAME));
    for (size_t i = 0; i < d.items.size() && i < l.items.size(); ++i) {
        const MenuItem& it = d.items[i];
        const Rect ir = l.items[i];
        if (it.style & MIS_SEPARATOR) {
            const int32_t y = ir.y0 + ir.height() / 2;
            const Rect groove{ir.x0 + p.tx(), y, ir.x1 - p.tx(), y + p.ty()};
            p.fill(groove, sys_rgb(SYSCLR_BUTTONDARK));
            p.fill(groove.offset(0, -p.ty()), sys_rgb(SYSCLR_BUTTONLIGHT));
            continue;
        }
        const bool hilite = int(i) == d.selected && selectable(it);
        paint_item_text(p, it, ir, l.text_x, l.accel_right, hilite);
        if (it.attr & MIA_CHECKED) {
            const int32_t s = std::max(3 * p.tx(), ir.height() / 4);
            const int32_t x0 = ir.x0 + (l.text_x - ir.x0 - s) / 2, y0 = ir.y0 + (ir.height() - s) / 2;
            p.fill({x0, y0, x0 + s, y0 + s}, sys_rgb(hilite ? SYSCLR_MENUHILITE : SYSCLR_MENUTEXT));
        }
    }
}

void paint_bar(HWND hwnd, Painter& p, const MenuData& d) {
    if (is_title_button(hwnd)) {
        paint_title_button(hwnd, p, d);
        return;
    }
    p.fill(window_rect(hwnd), sys_rgb(SYSCLR_MENU));
    const std::vector<Rect> rects = bar_layout(hwnd, d);
    for (size_t i = 0; i < d.items.size() && i < rects.size(); ++i) {
        const int32_t pad = (rects[i].width() - p.text_width(d.items[i].label.text)) / 2;
        paint_item_text(p, d.items[i], rects[i], rects[i].x0 + pad, rects[i].x1, int(i) == d.open);
    }
}

// ---- showing and choosing ----

void close_popup(HWND popup, bool restore_focus);

void show_popup(HWND popup, HWND opener, POINTL top_left, bool keyboard) {
    MenuData* d = ctl_data<MenuData>(popup);
    if (!d || d->showing) return;
    d->opener = opener;
    const PopupLayout l = popup_layout(popup, *d);
    Rect r{top_left.x, top_left.y - l.cy, top_left.x + l.cx, top_left.y};
    const Rect desk = window_rect(HWND_DESKTOP);
    // A popup that would run off the bottom opens upward from above its opener instead.
    if (r.y0 < desk.y0 && opener) {
        POINTL top{0, window_rect(opener).y1};
        WinMapWindowPoints(opener, HWND_DESKTOP, &top, 1);
        if (top.y + l.cy <= desk.y1) r = Rect::from_size(r.x0, top.y, l.cx, l.cy);
    }
    r = move_inside(r, desk);
    d->selected = -1;
    if (keyboard)
        for (size_t i = 0; i < d->items.size(); ++i)
            if (selectable(d->items[i])) {
                d->selected = int(i);
                break;
            }
    d->showing = true;
    d->focus = WinQueryFocus(HWND_DESKTOP);
    WinSetWindowPos(popup, HWND_TOP, r.x0, r.y0, r.width(), r.height(), SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ZORDER);
    WinInvalidateRect(popup, nullptr, FALSE);
    WinSetFocus(HWND_DESKTOP, popup);
    WinSetCapture(HWND_DESKTOP, popup);
}

void open_submenu(HWND bar, int index, bool keyboard) {
    MenuData* d = ctl_data<MenuData>(bar);
    if (!d || index < 0 || size_t(index) >= d->items.size()) return;
    const MenuItem item = d->items[size_t(index)];
    if (!item.submenu || !selectable(item)) return;
    const HWND owner = WinQueryWindow(bar, QW_OWNER);
    WinSendMsg(owner, WM_INITMENU, MPFROMSHORT(item.id), MPFROMHWND(item.submenu));
    if (!(d = ctl_data<MenuData>(bar))) return;
    const std::vector<Rect> rects = bar_layout(bar, *d);
    if (size_t(index) >= rects.size()) return;
    POINTL corner{rects[size_t(index)].x0, rects[size_t(index)].y0};
    WinMapWindowPoints(bar, HWND_DESKTOP, &corner, 1);
    d->open = index;
    WinInvalidateRect(bar, nullptr, FALSE);
    show_popup(item.submenu, bar, corner, keyboard);
}

void close_popup(HWND popup, bool restore_focus) {
    MenuData* d = ctl_data<MenuData>(popup);
    if (!d || !d->showing) return;
    d->showing = false;
    if (WinQueryCapture(HWND_DESKTOP) == popup) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    const HWND owner = WinQueryWindow(popup, QW_OWNER);
    // What the record says is taken now: the calls below send messages whose handlers may
    // destroy the popup, and its record with it.
    const HWND opener = d->opener;
    const HWND focus = d->focus;
    // The focus goes back before the popup is hidden, so that it is never left on a hidden window.
    if (restore_focus && WinQueryFocus(HWND_DESKTOP) == popup) {
        const HWND back = WinIsWindow(WinQueryAnchorBlock(popup), focus) && WinIsWindowVisible(focus)
                              ? focus
                              : top_level_of(owner);
        WinSetFocus(HWND_DESKTOP, back);
    }
    WinShowWindow(popup, FALSE);
    if (MenuData* bar = opener ? ctl_data<MenuData>(opener) : nullptr) {
        bar->open = -1;
        WinInvalidateRect(opener, nullptr, FALSE);
    }
    WinSendMsg(owner, WM_MENUEND, MPFROMSHORT(WinQueryWindowUShort(popup, QWS_ID)), MPFROMHWND(popup));
}

void choose(HWND popup, int index, bool mouse) {
    const MenuData* d = ctl_data<MenuData>(popup);
    if (!d || index < 0 || size_t(index) >= d->items.size() || !selectable(d->items[size_t(index)])) return;
    const MenuItem item = d->items[size_t(index)];
    const HWND owner = WinQueryWindow(popup, QW_OWNER);
    close_popup(popup, true);
    WinPostMsg(owner, (item.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND, MPFROMSHORT(item.id),
               MPFROM2SHORT(CMDSRC_MENU, mouse));
}

void select(HWND popup, MenuData& d, int index) {
    if (d.selected == index) return;
    d.selected = index;
    WinInvalidateRect(popup, nullptr, FALSE);
}

// Up and Down over the selectable items, wrapping.
void step(HWND popup, MenuData& d, int dir) {
    const int n = int(d.items.size());
    int i = d.selected;
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (selectable(d.items[size_t(i)])) {
            select(popup, d, i);
            return;
        }
    }
}

MRESULT popup_char(HWND popup, MenuData& d, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1);
    if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
    const USHORT vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
    const USHORT ch = (fs & KC_CHAR) ? SHORT1FROMMP(mp2) : 0;
    switch (vk) {
    case VK_UP: step(popup, d, -1); return MRFROMLONG(TRUE);
    case VK_DOWN: step(popup, d, +1); return MRFROMLONG(TRUE);
    case VK_HOME: d.selected = -1; step(popup, d, +1); return MRFROMLONG(TRUE);
    case VK_END: d.selected = -1; step(popup, d, -1); return MRFROMLONG(TRUE);
    case VK_ENTER:
    case VK_NEWLINE: choose(popup, d.selected, false); return MRFROMLONG(TRUE);
    case VK_ESC:
        if (fs & (KC_ALT | KC_CTRL)) break;
        close_popup(popup, true);
        return MRFROMLONG(TRUE);
    case VK_F10: close_popup(popup, true); return MRFROMLONG(TRUE);
    case VK_ALT:
    case VK_SHIFT:
    case VK_CTRL: return MRFROMLONG(TRUE);
    }
    if (fs & (KC_ALT | KC_CTRL)) {
        const HWND owner = WinQueryWindow(popup, QW_OWNER);
        close_popup(popup, true);
        return WinSendMsg(owner, WM_CHAR, mp1, mp2);
    }
    if (ch && ch < 0x80) {
        for (size_t i = 0; i < d.items.size(); ++i) {
            const MenuItem& it = d.items[i];
            if (!selectable(it) || it.label.mnemonic < 0) continue;
            if (std::tolower(static_cast<unsigned char>(it.label.text[size_t(it.label.mnemonic)])) == std::tolower(ch)) {
                choose(popup, int(i), false);
                return MRFROMLONG(TRUE);
            }
        }
    }
    return MRFROMLONG(TRUE);
}

MRESULT popup_mouse(HWND popup, MenuData& d, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const Point pt = pointer_point(mp1);
    const bool inside = window_rect(popup).contains(pt);
    const int i = inside ? hit(popup, d, pt) : -1;
    switch (msg) {
    case WM_MOUSEMOVE:
        if (inside) select(popup, d, i >= 0 && selectable(d.items[size_t(i)]) ? i : -1);
        return WinDefWindowProc(popup, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
        if (inside) select(popup, d, i >= 0 && selectable(d.items[size_t(i)]) ? i : -1);
        else close_popup(popup, true);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        if (i >= 0) choose(popup, i, true);
        return MRFROMLONG(TRUE);
    }
    return MRFROMLONG(TRUE);
}

// ---- the item messages ----

MRESULT insert_item(HWND hwnd, MenuData& d, const MENUITEM* mi, PCSZ text) {
    if (!mi) return MRFROMSHORT(MIT_ERROR);
    MenuItem it;
    it.id = mi->id;
    it.style = mi->afStyle;
    it.attr = mi->afAttribute;
    it.submenu = mi->hwndSubMenu;
    it.handle = mi->hItem;
    if (text) {
        const std::string_view s = text;
        const size_t tab = s.find('\t');
        it.label = parse_label(s.substr(0, tab));
        if (tab != std::string_view::npos) it.accel = std::string(s.substr(tab + 1));
    }
    const size_t at = (mi->iPosition < 0 || size_t(mi->iPosition) > d.items.size()) ? d.items.size()
                                                                                      : size_t(mi->iPosition);
    d.items.insert(d.items.begin() + ptrdiff_t(at), std::move(it));
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMSHORT(at);
}

void destroy_menu(HWND hwnd) {
    const std::unique_ptr<MenuData> d = take_ctl_data<MenuData>(hwnd);
    if (!d) return;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    for (const MenuItem& it : d->items)
        if (it.submenu) WinDestroyWindow(it.submenu);
}

MRESULT item_message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1);
    const HWND h = holder(hwnd, id, SHORT2FROMMP(mp1) != 0);
    MenuData* d = h ? ctl_data<MenuData>(h) : nullptr;
    const int i = d ? find(*d, id) : -1;
    if (i < 0) return msg == MM_DELETEITEM ? MRFROMSHORT(ctl_data<MenuData>(hwnd) ? ctl_data<MenuData>(hwnd)->items.size() : 0)
                                           : MRFROMLONG(FALSE);
    MenuItem& it = d->items[size_t(i)];
    switch (msg) {
    case MM_DELETEITEM: {
        const HWND sub = it.submenu;
        d->items.erase(d->items.begin() + i);
        if (d->selected == i) d->selected = -1;
        if (sub) WinDestroyWindow(sub);
        WinInvalidateRect(h, nullptr, FALSE);
        return MRFROMSHORT(d->items.size());
    }
    case MM_QUERYITEM:
        if (auto* mi = static_cast<PMENUITEM>(PVOIDFROMMP(mp2))) {
            mi->iPosition = SHORT(i);
            mi->afStyle = it.style;
            mi->afAttribute = it.attr;
            mi->id = it.id;
            mi->hwndSubMenu = it.submenu;
            mi->hItem = it.handle;
        }
        return MRFROMLONG(TRUE);
    case MM_SETITEMATTR: {
        const USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
        const USHORT attr = USHORT((it.attr & ~mask) | (value & mask));
        if (attr != it.attr) {
            it.attr = attr;
            WinInvalidateRect(h, nullptr, FALSE);
        }
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR:
        return MRFROMSHORT(it.attr & SHORT1FROMMP(mp2));
    case MM_SELECTITEM:
        if (is_bar(h)) open_submenu(h, i, true);
        else select(h, *d, selectable(it) ? i : -1);
        return MRFROMLONG(TRUE);
    }
    return MRFROMLONG(FALSE);
}

}  // namespace

MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MenuData* d = ctl_data<MenuData>(hwnd);
    switch (msg) {
    case WM_CREATE:
        make_ctl_data<MenuData>(hwnd);
        break;
    case WM_DESTROY:
        destroy_menu(hwnd);
        break;
    case WM_PAINT: {
        const PaintScope scope(hwnd);
        if (d) {
            Painter p(scope.hps());
            if (is_bar(hwnd)) paint_bar(hwnd, p, *d);
            else paint_popup(hwnd, p, *d);
        }
        return 0;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case MM_INSERTITEM:
        return d ? insert_item(hwnd, *d, static_cast<const MENUITEM*>(PVOIDFROMMP(mp1)), static_cast<PCSZ>(PVOIDFROMMP(mp2)))
                 : MRFROMSHORT(MIT_ERROR);
    case MM_QUERYITEMCOUNT:
        return MRFROMSHORT(d ? d->items.size() : 0);
    case MM_DELETEITEM:
    case MM_QUERYITEM:
    case MM_SETITEMATTR:
    case MM_QUERYITEMATTR:
    case MM_SELECTITEM:
        return item_message(hwnd, msg, mp1, mp2);
    case MM_STARTMENUMODE:
        if (d && is_bar(hwnd) && !d->items.empty()) open_submenu(hwnd, d->open >= 0 ? d->open : 0, true);
        return MRFROMLONG(TRUE);
    case MM_ENDMENUMODE:
        if (d && is_bar(hwnd) && d->open >= 0 && size_t(d->open) < d->items.size())
            close_popup(d->items[size_t(d->open)].submenu, true);
        else if (d && !is_bar(hwnd))
            close_popup(hwnd, true);
        return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_MENU);
    case WM_SETFOCUS:
        if (!SHORT1FROMMP(mp2) && d && !is_bar(hwnd)) close_popup(hwnd, false);
        break;
    case WM_CHAR:
        if (d && !is_bar(hwnd) && d->showing) return popup_char(hwnd, *d, mp1, mp2);
        break;
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
        if (!d) break;
        if (!is_bar(hwnd)) {
            if (d->showing) return popup_mouse(hwnd, *d, msg, mp1, mp2);
            break;
        }
        if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
            const int i = hit(hwnd, *d, pointer_point(mp1));
            if (i < 0) return MRFROMLONG(TRUE);
            const MenuItem& it = d->items[size_t(i)];
            if (it.submenu) {
                if (d->open == i) close_popup(it.submenu, true);
                else open_submenu(hwnd, i, false);
            } else if (selectable(it)) {
                WinPostMsg(WinQueryWindow(hwnd, QW_OWNER), (it.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND,
                           MPFROMSHORT(it.id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
            }
            return MRFROMLONG(TRUE);
        }
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
