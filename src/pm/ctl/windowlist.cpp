// The window list (WC_WINDOWLIST): a strip SV_CYWINDOWLIST high along the bottom of the desktop
// with one entry per FCF_TASKLIST frame, in the order the frames were made. Each entry is a
// button showing the frame's title; the entry of the frame in use (the active frame, or the frame
// that owns the active dialog or menu) is drawn pressed. A click on an entry switches to its
// frame, restoring it when it is minimised (minimised frames are hidden and live only here).
//
// The strip is made with the first task-list frame and shown while it has entries. It stays in
// sight as a task bar does: every frame that is activated puts it back on top, and frames are
// placed and maximised in the work area above it. Like a menu it never takes the activation from
// the frame in use; the keyboard reaches it through the focus.
//
// From the keyboard: Ctrl+Esc in any frame gives the strip the focus with the current frame's
// entry selected; Left and Right (Up, Down, Tab, Home, End) move the selection, Enter switches to
// the selected frame and Esc (or Ctrl+Esc again) gives the focus back. When the last visible
// frame is minimised the strip takes the focus by itself, so the keyboard always has a place.
//
// On the user's own screen (windows mode) their task bar takes the strip's place, and the strip
// shows only while a listed frame is minimised and no window manager runs, a native window of
// its own along the bottom of the screen: the one way back to the frame.
#include "pm/ctl/windowlist.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pm/ctl/classes.h"
#include "pm/ctl/frame.h"
#include "pm/ctl/paint.h"
#include "pm/win/host_windows.h"

namespace pm::ctl {

namespace {

struct ListData : ClassData {
    std::vector<HWND> entries;
    int selected = -1;           // the keyboard's entry while the list has the focus
    HWND previous = NULLHANDLE;  // where the focus was before the list took it
};

ListData* list_data(HWND list) { return list ? ctl_data<ListData>(list) : nullptr; }

int index_of(const ListData& d, HWND frame) {
    const auto it = std::find(d.entries.begin(), d.entries.end(), frame);
    return it == d.entries.end() ? -1 : int(it - d.entries.begin());
}

// The frame whose entry shows pressed: the one in use, following owners from the active window
// (a dialog's owner) to a listed frame.
HWND frame_in_use(const ListData& d) {
    HWND h = WinQueryActiveWindow(HWND_DESKTOP);
    for (int depth = 0; h && depth < 16; ++depth) {
        if (index_of(d, h) >= 0) return h;
        h = top_level_of(WinQueryWindow(h, QW_OWNER));
    }
    return NULLHANDLE;
}

bool any_minimized(const ListData& d) {
    return std::any_of(d.entries.begin(), d.entries.end(),
                       [](HWND f) { return (WinQueryWindowULong(f, QWL_STYLE) & WS_MINIMIZED) != 0; });
}

void update_visibility(HWND list, const ListData& d) {
    // On the user's own screen their task bar lists our frames; the list keeps its entries (and
    // its keys) but does not show, unless a frame is minimised with no window manager running:
    // then nothing else on the screen leads back to it.
    const bool show =
        !d.entries.empty() && (!desktop_is_screen() || (any_minimized(d) && !screen_has_window_manager()));
    if (show == bool(WinIsWindowVisible(list))) return;
    WinSetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | (show ? SWP_SHOW : SWP_HIDE));
}

struct EntryLayout {
    std::vector<Rect> entries;
    int32_t pad = 0;
};

EntryLayout entry_layout(HWND list, const ListData& d) {
    EntryLayout l;
    const Rect r = window_rect(list);
    const int32_t tx = std::max<int32_t>(1, WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER));
    const int32_t ty = std::max<int32_t>(1, WinQuerySysValue(HWND_DESKTOP, SV_CYBORDER));
    l.pad = 2 * tx;
    FONTMETRICS fm{};
    {
        const PsScope ps(list);
        GpiQueryFontMetrics(ps.hps(), sizeof fm, &fm);
    }
    const int32_t n = int32_t(d.entries.size());
    if (n == 0) return l;
    // Entries are 24 average characters wide, narrower when the strip is full.
    const int32_t widest = std::max<int32_t>(24 * fm.lAveCharWidth, 8 * tx);
    const int32_t room = r.width() - l.pad * (n + 1);
    const int32_t w = std::max<int32_t>(0, std::min(widest, room / n));
    const int32_t y0 = r.y0 + 2 * ty, y1 = r.y1 - ty - 2 * ty;  // a frame line runs along the top
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x0 = r.x0 + l.pad + i * (w + l.pad);
        l.entries.push_back({x0, y0, x0 + w, std::max(y0, y1)});
    }
    return l;
}

// The title cut to fit `width`, with "..." where it was cut.
std::string fitted(Painter& p, std::string t, int32_t width) {
    if (p.text_width(t) <= width) return t;
    while (!t.empty() && p.text_width(t + "...") > width) t.pop_back();
    return t.empty() ? std::string() : t + "...";
}

void paint(HWND list, HPS hps, const ListData& d) {
    Painter p(hps);
    const Rect r = window_rect(list);
    p.fill(r, sys_rgb(SYSCLR_MENU));
    p.fill({r.x0, r.y1 - p.ty(), r.x1, r.y1}, sys_rgb(SYSCLR_WINDOWFRAME));
    const EntryLayout l = entry_layout(list, d);
    const HWND in_use = frame_in_use(d);
    const bool keyboard = WinQueryFocus(HWND_DESKTOP) == list;
    const ULONG light = sys_rgb(SYSCLR_BUTTONLIGHT), dark = sys_rgb(SYSCLR_BUTTONDARK);
    for (size_t i = 0; i < l.entries.size(); ++i) {
        const Rect e = l.entries[i];
        if (e.empty()) continue;
        const bool pressed = d.entries[i] == in_use;
        p.fill(e, sys_rgb(pressed ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONMIDDLE));
        p.outline(e, sys_rgb(SYSCLR_WINDOWFRAME));
        const Rect face{e.x0 + p.tx(), e.y0 + p.ty(), e.x1 - p.tx(), e.y1 - p.ty()};
        p.bevel(face, pressed ? dark : light, pressed ? light : dark);
        const int32_t shift = pressed ? p.tx() : 0;
        const Rect text_area = face.offset(shift, -(pressed ? p.ty() : 0));
        const int32_t x = face.x0 + 2 * l.pad + shift;
        const std::string t = fitted(p, window_text(d.entries[i]), face.x1 - 2 * l.pad - x);
        p.text(x, p.centred_baseline(text_area), t, sys_rgb(SYSCLR_MENUTEXT));
        if (keyboard && int(i) == d.selected)
            p.outline({face.x0 + 2 * p.tx(), face.y0 + 2 * p.ty(), face.x1 - 2 * p.tx(), face.y1 - 2 * p.ty()},
                      sys_rgb(SYSCLR_WINDOWTEXT));
    }
}

void switch_to(HWND list, HWND frame) {
    if (!frame) return;
    const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    const ULONG fl = SWP_ZORDER | SWP_ACTIVATE | ((style & WS_MINIMIZED) ? SWP_RESTORE : SWP_SHOW);
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, fl);
    // Switching to the frame that was active already activates nothing: the focus comes back
    // from the list all the same, and leaves a window that no longer takes keys (a button
    // disabled while it had the focus), so that the keyboard reaches the frame again.
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (WinQueryActiveWindow(HWND_DESKTOP) == frame &&
        (focus == list || !focus || !WinIsWindowEnabled(focus) || !WinIsChild(focus, frame)))
        WinSetFocus(HWND_DESKTOP, focus_target(frame));
}

MRESULT list_char(HWND list, ListData& d, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return MRFROMLONG(TRUE);
    const int n = int(d.entries.size());
    auto move_to = [&](int i) {
        if (n == 0) return;
        d.selected = (i % n + n) % n;
        WinInvalidateRect(list, nullptr, FALSE);
    };
    switch (SHORT2FROMMP(mp2)) {
    case VK_LEFT:
    case VK_UP:
    case VK_BACKTAB: move_to(d.selected - 1); break;
    case VK_RIGHT:
    case VK_DOWN:
    case VK_TAB: move_to(d.selected + 1); break;
    case VK_HOME: move_to(0); break;
    case VK_END: move_to(n - 1); break;
    case VK_ENTER:
    case VK_NEWLINE:
        if (d.selected >= 0 && d.selected < n) switch_to(list, d.entries[size_t(d.selected)]);
        break;
    case VK_ESC:
        if (d.previous && WinIsWindow(WinQueryAnchorBlock(list), d.previous) && WinIsWindowVisible(d.previous))
            WinSetFocus(HWND_DESKTOP, d.previous);
        else if (const HWND active = WinQueryActiveWindow(HWND_DESKTOP))
            WinSetFocus(HWND_DESKTOP, focus_target(active));
        break;
    }
    return MRFROMLONG(TRUE);
}

}  // namespace

HWND window_list(bool create) {
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (is_class(h, WC_WINDOWLIST)) return h;
    if (!create) return NULLHANDLE;
    const Rect desk = window_rect(HWND_DESKTOP);
    return WinCreateWindow(HWND_DESKTOP, WC_WINDOWLIST, "Window List", 0, desk.x0, desk.y0, desk.width(),
                           WinQuerySysValue(HWND_DESKTOP, SV_CYWINDOWLIST), NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
}

void window_list_add(HWND frame) {
    const HWND list = window_list(true);
    ListData* d = list_data(list);
    if (!d || index_of(*d, frame) >= 0) return;
    d->entries.push_back(frame);
    update_visibility(list, *d);
    WinInvalidateRect(list, nullptr, FALSE);
}

void window_list_remove(HWND frame) {
    const HWND list = window_list(false);
    ListData* d = list_data(list);
    if (!d) return;
    const int i = index_of(*d, frame);
    if (i < 0) return;
    d->entries.erase(d->entries.begin() + i);
    if (d->selected >= int(d->entries.size())) d->selected = int(d->entries.size()) - 1;
    if (d->previous == frame) d->previous = NULLHANDLE;
    update_visibility(list, *d);
    WinInvalidateRect(list, nullptr, FALSE);
}

void window_list_refresh() {
    const HWND list = window_list(false);
    ListData* d = list_data(list);
    if (!d) return;
    update_visibility(list, *d);
    WinInvalidateRect(list, nullptr, FALSE);
}

void window_list_raise() {
    const HWND list = window_list(false);
    if (list && WinIsWindowVisible(list) && WinQueryWindow(HWND_DESKTOP, QW_TOP) != list)
        WinSetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
}

void show_window_list() {
    const HWND list = window_list(false);
    if (!list || !WinIsWindowVisible(list)) return;
    window_list_raise();
    WinSetFocus(HWND_DESKTOP, list);
}

Rect work_area() {
    if (desktop_is_screen()) return screen_work_area();
    Rect r = window_rect(HWND_DESKTOP);
    const HWND list = window_list(false);
    if (list && WinIsWindowVisible(list)) r.y0 = std::min(r.y1, std::max(r.y0, window_pos(list).y1));
    return r;
}

MRESULT EXPENTRY WindowListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ListData* d = list_data(hwnd);
    switch (msg) {
    case WM_CREATE:
        make_ctl_data<ListData>(hwnd);
        break;
    case WM_DESTROY:
        free_ctl_data(hwnd);
        break;
    case WM_PAINT: {
        const PaintScope scope(hwnd);
        if (d) paint(hwnd, scope.hps(), *d);
        return 0;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_SETFOCUS:
        if (d) {
            if (SHORT1FROMMP(mp2)) {
                d->previous = HWNDFROMMP(mp1);
                d->selected = std::max(0, index_of(*d, frame_in_use(*d)));
            }
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    case WM_BUTTON1DOWN:
        if (d) {
            const EntryLayout l = entry_layout(hwnd, *d);
            const Point pt{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
            for (size_t i = 0; i < l.entries.size(); ++i)
                if (l.entries[i].contains(pt)) {
                    switch_to(hwnd, d->entries[i]);
                    break;
                }
        }
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        if (d) return list_char(hwnd, *d, mp1, mp2);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
