// The frame window (WC_FRAME). It builds its frame controls from its creation flags (system-menu
// button FID_SYSMENU, title bar FID_TITLEBAR, min/max buttons FID_MINMAX) and lays them and the
// client FID_CLIENT out on every size change; draws its border; sizes itself from its sizing
// border; turns SWP_MINIMIZE, SWP_MAXIMIZE and SWP_RESTORE into real positions before the window
// manager applies them (WM_ADJUSTWINDOWPOS); carries out the system commands; and moves the
// focus in and out with activation.
//
// Minimised frames are hidden and stay in the window list, which is how they are restored.
// A maximised frame fills the work area (the desktop above the window list) with its sizing
// border just outside it, so its title bar runs along the top of the desktop.
#include "pm/ctl/frame.h"

#include <algorithm>

#include "pm/res/resources.h"
#include "pm/ctl/classes.h"
#include "pm/ctl/dialog.h"
#include "pm/ctl/paint.h"
#include "pm/ctl/palette.h"
#include "pm/ctl/sysmenu.h"
#include "pm/ctl/windowlist.h"
#include "pm/win/host_windows.h"

namespace pm::ctl {

FrameData* frame_data(HWND hwnd) {
    if (!is_class(hwnd, WC_FRAME)) return nullptr;
    return ctl_data<FrameData>(hwnd);
}

FrameMetrics frame_metrics_of(HWND frame) {
    const FrameData* d = frame_data(frame);
    return frame_metrics(d ? d->flags : 0, query_frame_sys_values());
}

void format_frame(HWND frame, int32_t cx, int32_t cy) {
    const FrameData* d = frame_data(frame);
    if (!d) return;
    const FrameLayout l = layout_frame(frame_metrics_of(frame), d->flags, cx, cy);
    auto place = [&](USHORT id, const Rect& r) {
        const HWND ctl = WinWindowFromID(frame, id);
        if (ctl) WinSetWindowPos(ctl, NULLHANDLE, r.x0, r.y0, r.width(), r.height(), SWP_MOVE | SWP_SIZE);
    };
    place(FID_SYSMENU, l.sysmenu);
    place(FID_TITLEBAR, l.titlebar);
    place(FID_MINMAX, l.minmax);
    place(FID_CLIENT, l.client);
}

ULONG unsupported_frame_flags(ULONG fcf, HMODULE hmod, ULONG id_resources) {
    ULONG bad = fcf & (FCF_MENU | FCF_ACCELTABLE | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SYSMODAL);
    if (fcf & FCF_ICON) {
        const bool found = hmod == NULLHANDLE && res::find_resource(RT_POINTER, id_resources).has_value();
        if (!found) bad |= FCF_ICON;
    }
    return bad;
}

namespace {

// The frame style bits that record the creation flags, as PM keeps them.
ULONG style_for_flags(ULONG fcf) {
    ULONG fs = 0;
    if (fcf & FCF_SIZEBORDER) fs |= FS_SIZEBORDER;
    else if (fcf & FCF_DLGBORDER) fs |= FS_DLGBORDER;
    else if (fcf & FCF_BORDER) fs |= FS_BORDER;
    if (fcf & FCF_TASKLIST) fs |= FS_TASKLIST;
    if (fcf & FCF_SHELLPOSITION) fs |= FS_SHELLPOSITION;
    if (fcf & FCF_ICON) fs |= FS_ICON;
    if (fcf & FCF_NOBYTEALIGN) fs |= FS_NOBYTEALIGN;
    if (fcf & FCF_NOMOVEWITHOWNER) fs |= FS_NOMOVEWITHOWNER;
    return fs;
}

// The creation flags that frame style bits stand for (a dialog template may give either).
ULONG flags_for_style(ULONG style) {
    ULONG fcf = 0;
    if (style & FS_SIZEBORDER) fcf |= FCF_SIZEBORDER;
    if (style & FS_DLGBORDER) fcf |= FCF_DLGBORDER;
    if (style & FS_BORDER) fcf |= FCF_BORDER;
    if (style & FS_TASKLIST) fcf |= FCF_TASKLIST;
    return fcf;
}

bool is_minimized(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) != 0; }
bool is_maximized(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MAXIMIZED) != 0; }

void set_state_bits(HWND hwnd, ULONG bits) {
    WinSetWindowBits(hwnd, QWL_STYLE, bits, WS_MINIMIZED | WS_MAXIMIZED);
    if (const HWND mm = WinWindowFromID(hwnd, FID_MINMAX)) WinInvalidateRect(mm, nullptr, FALSE);
    window_list_refresh();
}

MRESULT create_frame(HWND hwnd, const FRAMECDATA* fcd, const CREATESTRUCT* cs) {
    ULONG fcf = flags_for_style(cs ? cs->flStyle : 0);
    HMODULE hmod = NULLHANDLE;
    ULONG idres = 0;
    if (fcd && fcd->cb >= sizeof(FRAMECDATA)) {
        fcf |= fcd->flCreateFlags;
        hmod = fcd->hmodResources;
        idres = fcd->idResources;
    }
    if (unsupported_frame_flags(fcf, hmod, idres)) return MRFROMLONG(TRUE);

    FrameData* data = make_ctl_data<FrameData>(hwnd);
    if (!data) return MRFROMLONG(TRUE);
    data->flags = fcf;
    if (fcf & FCF_ICON) data->icon = WinLoadPointer(HWND_DESKTOP, hmod, idres);
    WinSetWindowBits(hwnd, QWL_STYLE, style_for_flags(fcf), style_for_flags(fcf));

    if (fcf & FCF_SYSMENU) create_system_menu(hwnd);
    if (fcf & FCF_TITLEBAR)
        WinCreateWindow(hwnd, WC_TITLEBAR, cs ? cs->pszText : nullptr, WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                        FID_TITLEBAR, nullptr, nullptr);
    if (fcf & FCF_MINMAX) {
        const ULONG mms = ((fcf & FCF_MINBUTTON) ? MMS_MINBUTTON : 0) | ((fcf & FCF_MAXBUTTON) ? MMS_MAXBUTTON : 0);
        WinCreateWindow(hwnd, WC_MINMAX, nullptr, WS_VISIBLE | mms, 0, 0, 0, 0, hwnd, HWND_TOP, FID_MINMAX, nullptr,
                        nullptr);
    }
    if (fcf & FCF_TASKLIST) window_list_add(hwnd);
    if (cs) format_frame(hwnd, cs->cx, cs->cy);
    return 0;
}

void destroy_frame(HWND hwnd) {
    const std::unique_ptr<FrameData> data = take_ctl_data<FrameData>(hwnd);
    if (!data) return;
    if (data->flags & FCF_TASKLIST) window_list_remove(hwnd);
    if (data->icon) WinDestroyPointer(data->icon);
}

// Where the frame maximises to: what the user's window manager gives it when that holds it
// maximised (the native window is then exactly the frame), else the work area with the sizing
// border just outside it.
namespace {
Rect maximized_place(HWND hwnd) {
    const Rect given = screen_maximized_rect(hwnd);
    return given.empty() ? maximized_rect(frame_metrics_of(hwnd), work_area()) : given;
}
}  // namespace

// WM_ADJUSTWINDOWPOS: minimise, maximise and restore become plain hides, shows, moves and sizes.
void adjust_window_pos(HWND hwnd, SWP& swp) {
    FrameData* d = frame_data(hwnd);
    if (!d) return;
    const bool minimized = is_minimized(hwnd), maximized = is_maximized(hwnd);
    const Rect current = window_pos(hwnd);
    // Where the frame would be after this change without minimising, maximising or restoring.
    Rect target = current;
    if (swp.fl & SWP_MOVE) target = Rect::from_size(swp.x, swp.y, target.width(), target.height());
    if (swp.fl & SWP_SIZE) target = Rect::from_size(target.x0, target.y0, swp.cx, swp.cy);
    const ULONG state_flags = SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE;
    auto set_rect = [&](const Rect& r) {
        swp.x = r.x0;
        swp.y = r.y0;
        swp.cx = r.width();
        swp.cy = r.height();
        swp.fl |= SWP_MOVE | SWP_SIZE;
    };

    if (swp.fl & SWP_MINIMIZE) {
        // The frame keeps its rectangle while it is hidden; restoring shows it there again.
        swp.fl &= ~(state_flags | SWP_SHOW | SWP_ACTIVATE);
        swp.fl |= SWP_HIDE;
        if (!minimized) {
            d->restore_to_max = maximized;
            set_state_bits(hwnd, WS_MINIMIZED);
            WinPostMsg(hwnd, WM_CTL_ACTIVATENEXT, nullptr, nullptr);
        }
    } else if (swp.fl & SWP_MAXIMIZE) {
        swp.fl &= ~state_flags;
        if (!maximized && !(minimized && d->restore_to_max)) d->restore = target;
        set_rect(maximized_place(hwnd));
        if (minimized) swp.fl |= SWP_SHOW;
        d->restore_to_max = false;
        set_state_bits(hwnd, WS_MAXIMIZED);
    } else if (swp.fl & SWP_RESTORE) {
        swp.fl &= ~state_flags;
        if (minimized) {
            swp.fl |= SWP_SHOW;
            if (d->restore_to_max) set_rect(maximized_place(hwnd));
            set_state_bits(hwnd, d->restore_to_max ? WS_MAXIMIZED : 0);
            d->restore_to_max = false;
        } else if (maximized) {
            set_rect(d->restore);
            set_state_bits(hwnd, 0);
            forget_screen_maximized(hwnd);
        }
    } else {
        // A minimised frame is shown only by restoring it.
        if (minimized) swp.fl &= ~ULONG(SWP_SHOW);
        // Moved or sized to anything else, a maximised frame is no longer maximised.
        if (maximized && target != current) {
            set_state_bits(hwnd, 0);
            forget_screen_maximized(hwnd);
        }
    }
}

// The sizing border: grey between two frame lines, with short lines across it where the corner
// zones begin. The dialog border: a raised ridge around the dialog background. The thin border:
// one frame line.
void paint_frame(HWND hwnd, HPS hps) {
    const FrameData* d = frame_data(hwnd);
    Painter p(hps);
    const Rect r = window_rect(hwnd);
    const FrameMetrics m = frame_metrics_of(hwnd);
    const ULONG fcf = d ? d->flags : 0;
    const ULONG frame_line = sys_rgb(SYSCLR_WINDOWFRAME);
    const Rect inner{r.x0 + m.cx_border, r.y0 + m.cy_border, r.x1 - m.cx_border, r.y1 - m.cy_border};

    p.fill(inner, sys_rgb(SYSCLR_DIALOGBACKGROUND));
    if (m.cy_title > 0) {
        const Rect row{inner.x0, std::max(inner.y0, inner.y1 - m.cy_title), inner.x1, inner.y1};
        p.fill(row, sys_rgb(d && d->hilite ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE));
    }
    if (m.cx_border <= 0 && m.cy_border <= 0) return;

    const int32_t tx = p.tx(), ty = p.ty();
    auto band = [&](ULONG rgb) {
        p.fill({r.x0, r.y0, r.x1, inner.y0}, rgb);
        p.fill({r.x0, inner.y1, r.x1, r.y1}, rgb);
        p.fill({r.x0, inner.y0, inner.x0, inner.y1}, rgb);
        p.fill({inner.x1, inner.y0, r.x1, inner.y1}, rgb);
    };
    if (fcf & FCF_SIZEBORDER) {
        band(sys_rgb(d && d->hilite ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER));
        p.outline(r, frame_line);
        if (m.cx_border > 2 * tx && m.cy_border > 2 * ty)
            p.outline({inner.x0 - tx, inner.y0 - ty, inner.x1 + tx, inner.y1 + ty}, frame_line);
        const int32_t c = m.cy_title + m.cy_border;  // where the corner zones end (border_hit)
        if (r.width() > 2 * c + 2 * tx && r.height() > 2 * c + 2 * ty) {
            for (int32_t x : {r.x0 + c, r.x1 - c - tx}) {
                p.fill({x, r.y0, x + tx, inner.y0}, frame_line);
                p.fill({x, inner.y1, x + tx, r.y1}, frame_line);
            }
            for (int32_t y : {r.y0 + c, r.y1 - c - ty}) {
                p.fill({r.x0, y, inner.x0, y + ty}, frame_line);
                p.fill({inner.x1, y, r.x1, y + ty}, frame_line);
            }
        }
    } else if (fcf & FCF_DLGBORDER) {
        band(sys_rgb(SYSCLR_DIALOGBACKGROUND));
        p.outline(r, frame_line);
        const ULONG light = sys_rgb(SYSCLR_BUTTONLIGHT), dark = sys_rgb(SYSCLR_BUTTONDARK);
        p.bevel({r.x0 + tx, r.y0 + ty, r.x1 - tx, r.y1 - ty}, light, dark);
        if (m.cx_border > 3 * tx && m.cy_border > 3 * ty)
            p.bevel({inner.x0 - tx, inner.y0 - ty, inner.x1 + tx, inner.y1 + ty}, dark, light);
    } else {
        band(frame_line);
    }
}

void set_hilite(HWND hwnd, FrameData& d, bool on) {
    if (d.hilite == on) return;
    d.hilite = on;
    if (const HWND tb = WinWindowFromID(hwnd, FID_TITLEBAR)) WinSendMsg(tb, TBM_SETHILITE, MPFROMSHORT(on), nullptr);
    // The border and any title row not covered by the title bar change colour too.
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// An enabled, visible top-level window owned by this frame or by one of its windows: the modal
// dialog that disabled it.
HWND owned_modal(HWND frame) {
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        if (h == frame || !WinIsWindowVisible(h) || !WinIsWindowEnabled(h)) continue;
        if (is_within(WinQueryWindow(h, QW_OWNER), frame)) return h;
    }
    return NULLHANDLE;
}

void activate(HWND hwnd, bool on) {
    FrameData* d = frame_data(hwnd);
    if (!d) return;
    if (on) {
        // A frame that a modal dialog disabled hands the activation on to that dialog.
        if (!WinIsWindowEnabled(hwnd)) WinPostMsg(hwnd, WM_CTL_ACTIVATEOWNED, nullptr, nullptr);
        set_hilite(hwnd, *d, true);
        if (!is_within(WinQueryFocus(HWND_DESKTOP), hwnd)) WinSetFocus(HWND_DESKTOP, focus_target(hwnd));
        window_list_raise();
    } else {
        const HWND focus = WinQueryFocus(HWND_DESKTOP);
        if (is_within(focus, hwnd)) d->focus = focus;
        set_hilite(hwnd, *d, false);
    }
    window_list_refresh();
}

MRESULT system_command(HWND hwnd, USHORT cmd) {
    const FrameData* d = frame_data(hwnd);
    if (!d) return 0;
    const bool minimized = is_minimized(hwnd), maximized = is_maximized(hwnd);
    switch (cmd) {
    case SC_CLOSE:
        WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
        break;
    case SC_MINIMIZE:
        if ((d->flags & FCF_MINBUTTON) && !minimized) WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        if ((d->flags & FCF_MAXBUTTON) && !maximized)
            WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER | SWP_ACTIVATE);
        break;
    case SC_RESTORE:
        if (minimized || maximized)
            WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_ZORDER | SWP_ACTIVATE);
        break;
    case SC_MOVE:
        if (!minimized && !maximized) WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE | TF_SETPOINTERPOS), nullptr);
        break;
    case SC_SIZE:
        if (!minimized && !maximized && (d->flags & FCF_SIZEBORDER))
            WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_SETPOINTERPOS), nullptr);
        break;
    case SC_SYSMENU:
        open_system_menu(hwnd);
        break;
    case SC_TASKMANAGER:
        show_window_list();
        break;
    case SC_NEXT:
        activate_next_frame(hwnd);
        break;
    case SC_COLOURPALETTE:
        open_colour_palette();
        break;
    case SC_FONTPALETTE:
        open_font_palette();
        break;
    }
    return 0;
}

// The frame's keys, translated before the focus window sees them (WM_TRANSLATEACCEL): Alt+F4
// closes; Alt+Space, F10, Shift+F10 and the Menu key open the system menu (the last two as they
// open a context menu in other toolkits, since desktops keep Alt+Space for their own window
// menu); Alt+F5, F7, F8, F9 and F10 restore, move, size, minimise and maximise (as the system
// menu shows them); Ctrl+Esc opens the window list and Alt+Esc switches to the next frame;
// Ctrl+Shift+C and Ctrl+Shift+F open the colour and font palettes. Only Alt and Ctrl make a
// letter a system key, and no desktop binds Ctrl+Shift with a letter, so these stay ours.
USHORT command_for_key(USHORT fs, USHORT vk, USHORT ch) {
    const bool alt = fs & KC_ALT, ctrl = fs & KC_CTRL, shift = fs & KC_SHIFT;
    if (alt && !ctrl && ((fs & KC_VIRTUALKEY) ? vk == VK_SPACE : ch == ' ')) return SC_SYSMENU;
    if (ctrl && shift && !alt && (fs & KC_CHAR) && !(fs & KC_VIRTUALKEY)) {
        if (ch == 'c' || ch == 'C') return SC_COLOURPALETTE;
        if (ch == 'f' || ch == 'F') return SC_FONTPALETTE;
    }
    if (!(fs & KC_VIRTUALKEY)) return 0;
    if (ctrl && !alt && !shift && vk == VK_ESC) return SC_TASKMANAGER;
    if (!alt && !ctrl && (vk == VK_F10 || vk == VK_CONTEXTMENU)) return SC_SYSMENU;
    if (!alt || ctrl) return 0;
    switch (vk) {
    case VK_F4: return SC_CLOSE;
    case VK_F5: return SC_RESTORE;
    case VK_F7: return SC_MOVE;
    case VK_F8: return SC_SIZE;
    case VK_F9: return SC_MINIMIZE;
    case VK_F10: return SC_MAXIMIZE;
    case VK_ESC: return SC_NEXT;
    }
    return 0;
}

}  // namespace

HWND focus_target(HWND frame) {
    const FrameData* d = frame_data(frame);
    auto usable = [&](HWND h) {
        return h && h != frame && is_within(h, frame) && WinIsWindowVisible(h) && WinIsWindowEnabled(h);
    };
    if (d && usable(d->focus)) return d->focus;
    if (const HWND client = WinWindowFromID(frame, FID_CLIENT); usable(client)) return client;
    if (d && d->dialog)
        if (const HWND stop = first_tab_stop(frame)) return stop;
    return frame;
}

void claim_focus(HWND frame) {
    if (!is_within(WinQueryFocus(HWND_DESKTOP), frame)) WinSetFocus(HWND_DESKTOP, focus_target(frame));
}

void activate_next_frame(HWND after) {
    HWND start = WinQueryWindow(after, QW_NEXT);
    for (HWND h = start; h; h = WinQueryWindow(h, QW_NEXT)) {
        if (h != after && is_class(h, WC_FRAME) && WinIsWindowVisible(h) && WinIsWindowEnabled(h)) {
            WinSetActiveWindow(HWND_DESKTOP, h);
            return;
        }
    }
    // Nothing below: the frames above, then the window list, so the keyboard always has a place.
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h && h != after; h = WinQueryWindow(h, QW_NEXT)) {
        if (is_class(h, WC_FRAME) && WinIsWindowVisible(h) && WinIsWindowEnabled(h)) {
            WinSetActiveWindow(HWND_DESKTOP, h);
            return;
        }
    }
    if (const HWND list = window_list(false); list && WinIsWindowVisible(list)) show_window_list();
}

MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return create_frame(hwnd, static_cast<const FRAMECDATA*>(PVOIDFROMMP(mp1)),
                            static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2)));
    case WM_DESTROY:
        destroy_frame(hwnd);
        break;
    case WM_SIZE:
        format_frame(hwnd, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        if (desktop_is_screen()) {
            // The user's window manager is told the smallest size the frame tracks to, as the
            // program answers it (for a top-level frame).
            TRACKINFO ti{};
            if (WinSendMsg(hwnd, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), &ti))
                set_screen_min_size(hwnd, {ti.ptlMinTrackSize.x, ti.ptlMinTrackSize.y});
        }
        return 0;
    case WM_ADJUSTWINDOWPOS:
        if (mp1) adjust_window_pos(hwnd, *static_cast<PSWP>(PVOIDFROMMP(mp1)));
        return 0;
    case WM_CALCFRAMERECT: {
        auto* prcl = static_cast<PRECTL>(PVOIDFROMMP(mp1));
        if (!prcl) return MRFROMLONG(FALSE);
        const FrameMetrics m = frame_metrics_of(hwnd);
        *prcl = to_rectl(SHORT1FROMMP(mp2) ? client_from_frame(m, to_rect(*prcl)) : frame_from_client(m, to_rect(*prcl)));
        return MRFROMLONG(TRUE);
    }
    case WM_PAINT: {
        const PaintScope scope(hwnd);
        paint_frame(hwnd, scope.hps());
        return 0;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_ACTIVATE:
        activate(hwnd, SHORT1FROMMP(mp1) != 0);
        return 0;
    case WM_CTL_ACTIVATEOWNED:
        if (WinQueryActiveWindow(HWND_DESKTOP) == hwnd && !WinIsWindowEnabled(hwnd))
            if (const HWND modal = owned_modal(hwnd)) WinSetActiveWindow(HWND_DESKTOP, modal);
        return 0;
    case WM_CTL_ACTIVATENEXT: {
        const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
        if (is_minimized(hwnd) && (active == NULLHANDLE || active == hwnd || !WinIsWindowVisible(active)))
            activate_next_frame(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN: {
        if (msg == WM_BUTTON1DOWN) claim_focus(hwnd);
        const FrameData* d = frame_data(hwnd);
        if (!d || !(d->flags & FCF_SIZEBORDER) || is_maximized(hwnd)) break;
        const Rect r = window_rect(hwnd);
        const FrameMetrics m = frame_metrics_of(hwnd);
        const Point pt{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
        const ULONG edges = border_hit(m, r.width(), r.height(), pt, m.cy_title + m.cy_border);
        if (!edges) break;
        if (msg == WM_BUTTON1DOWN) return WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(edges), nullptr);
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, pointer_for_edges(edges), FALSE));
        return MRFROMLONG(TRUE);
    }
    case WM_TRACKFRAME:
        return MRFROMLONG(run_track(hwnd, SHORT1FROMMP(mp1)));
    case WM_QUERYTRACKINFO:
        if (!mp2) return MRFROMLONG(FALSE);
        query_track_info(hwnd, SHORT1FROMMP(mp1), *static_cast<PTRACKINFO>(PVOIDFROMMP(mp2)));
        return MRFROMLONG(TRUE);
    case WM_SYSCOMMAND:
        return system_command(hwnd, SHORT1FROMMP(mp1));
    case WM_CHAR: {
        const USHORT fs = SHORT1FROMMP(mp1);
        if (fs & KC_KEYUP) return MRFROMLONG(FALSE);
        const USHORT cmd = command_for_key(fs, SHORT2FROMMP(mp2), SHORT1FROMMP(mp2));
        if (!cmd) return MRFROMLONG(FALSE);  // keys stop at the frame
        WinSendMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return MRFROMLONG(TRUE);
    }
    case WM_TRANSLATEACCEL: {
        auto* q = static_cast<PQMSG>(PVOIDFROMMP(mp1));
        if (!q || q->msg != WM_CHAR) return MRFROMLONG(FALSE);
        const USHORT fs = SHORT1FROMMP(q->mp1);
        if (fs & KC_KEYUP) return MRFROMLONG(FALSE);
        const USHORT cmd = command_for_key(fs, SHORT2FROMMP(q->mp2), SHORT1FROMMP(q->mp2));
        if (!cmd) return MRFROMLONG(FALSE);
        q->hwnd = hwnd;
        q->msg = WM_SYSCOMMAND;
        q->mp1 = MPFROMSHORT(cmd);
        q->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
        return MRFROMLONG(TRUE);
    }
    case WM_INITMENU:
        if (HWNDFROMMP(mp2) && SHORT1FROMMP(mp1) == SC_SYSMENU) init_system_menu(hwnd, HWNDFROMMP(mp2));
        return 0;
    case WM_CLOSE:
        if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT)) {
            WinSendMsg(client, WM_CLOSE, nullptr, nullptr);
            return 0;
        }
        break;
    case WM_SETWINDOWPARAMS: {
        const MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        const auto* wp = static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1));
        if (wp && (wp->fsStatus & WPM_TEXT)) {
            if (const HWND tb = WinWindowFromID(hwnd, FID_TITLEBAR)) WinSetWindowText(tb, wp->pszText);
            window_list_refresh();
        }
        return r;
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
