// Windows mode: what the user does to our native windows through their own window manager and
// task bar, turned into what the same act does inside PM, and what the window system's classes
// ask about the screen they are shown on.
//
// Implementation notes
// - A move by the window manager is a plain WinSetWindowPos(SWP_MOVE): the frame sees WM_MOVE
//   as after a move by its title bar, and a move to where the window already is does nothing,
//   so the echo of our own moves costs nothing. A size the window manager gives (a drag it took
//   over, see hand_drag_to_screen; a tiling window manager, a snap, another client) sizes the
//   frame the same way, as a drag of its border would: SWP_SIZE, so the client lays itself out
//   by its own rules, never below the frame's smallest tracking size. The top-left corner stays
//   where the window manager put it (the screen counts from there); when the frame would be
//   smaller the host sizes the native window back to the frame at the next present.
// - A maximise by the window manager is PM's maximise (SC_MAXIMIZE, so the frame and its
//   client see WM_MINMAXFRAME and the Restore button shows) into the rectangle the window manager
//   gives, not the frame's own maximised place with its border beyond the work area: the native
//   window is then exactly the frame, and what is drawn is where the pointer finds it. The size
//   may come before or after the state; both are kept until the frame maximises.
// - Only frames take a close request: WinDefWindowProc answers WM_CLOSE by posting WM_QUIT, so
//   a close request sent to a menu or another bare window would end the program.
// - Activation by the window manager (Alt+Tab, a click on a task-bar entry) is the same
//   activation as a press in the window; a disabled frame that gets it hands it on to the modal
//   dialog that disabled it, as it does for a press.
// - When another program takes the keyboard, the focus leaves a popup menu (which closes, as it
//   does whenever it loses the focus) and the active frame is told it is no longer active.
#include "pm/win/host_windows.h"

#include <algorithm>

#include "internal.h"

namespace pm {

namespace {

bool is_frame(const Window* w) { return w && w->is(ClassProperty::Frame); }
bool is_menu(const Window* w) { return w && w->is(ClassProperty::Menu); }

}  // namespace

void System::window_moved(uint32_t id, Point pos) {
    Window* w = window(id);
    if (!w || w->parent != m_desktop || (w->rect.x0 == pos.x && w->rect.y0 == pos.y)) return;
    if (is_frame(w) && (w->screen_maximized || (w->style & WS_MAXIMIZED))) {
        // A maximised frame the window manager moves (its place settling after the size) stays
        // maximised where it is put.
        const Rect r = w->screen_maximized && !w->screen_maximized_rect.empty() ? w->screen_maximized_rect : w->rect;
        maximize_into(w, Rect::from_size(pos.x, pos.y, r.width(), r.height()));
        return;
    }
    SWP swp{};
    swp.fl = SWP_MOVE;
    swp.x = pos.x;
    swp.y = pos.y;
    set_window_pos(*this, w, swp);
}

void System::maximize_into(Window* w, const Rect& rect) {
    w->screen_maximized = true;
    w->screen_maximized_rect = rect;
    if ((w->style & WS_MAXIMIZED) && w->rect != rect) {
        SWP swp{};
        swp.fl = SWP_MAXIMIZE;
        set_window_pos(*this, w, swp);
    }
}

void System::window_sized(uint32_t id, const Rect& given) {
    Window* w = window(id);
    if (!w || w->parent != m_desktop || given.empty()) return;
    int32_t cx = given.width(), cy = given.height();
    TRACKINFO ti{};
    if (is_frame(w) && LONGFROMMR(send(*this, w, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), MPFROMP(&ti)))) {
        cx = std::max<int32_t>(cx, ti.ptlMinTrackSize.x);
        cy = std::max<int32_t>(cy, ti.ptlMinTrackSize.y);
    }
    if (!(w = window(id))) return;
    const Rect rect = Rect::from_size(given.x0, given.y1 - cy, cx, cy);
    if (is_frame(w) && (w->screen_maximized || (w->style & WS_MAXIMIZED))) {
        // Maximised, or about to be: the window manager's rectangle is where it maximises to.
        maximize_into(w, rect);
        return;
    }
    if (w->rect == rect) return;
    SWP swp{};
    swp.fl = SWP_MOVE | SWP_SIZE;
    swp.x = rect.x0;
    swp.y = rect.y0;
    swp.cx = rect.width();
    swp.cy = rect.height();
    set_window_pos(*this, w, swp);
}

void System::close_window(uint32_t id) {
    Window* w = window(id);
    if (w && w->parent == m_desktop && is_frame(w)) post(*this, w->hwnd, WM_CLOSE, 0, 0);
}

void System::window_activated(uint32_t id) {
    if (id == 0) {
        Window* top = top_level_of(window(m_input.focus));
        Window* a = window(m_input.active);
        if (is_menu(top)) set_focus(*this, a ? a->hwnd : NULLHANDLE);
        if ((a = window(m_input.active))) {
            m_input.active = NULLHANDLE;
            send(*this, a, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(NULLHANDLE));
        }
        return;
    }
    Window* w = window(id);
    if (!w || w->parent != m_desktop || !is_frame(w) || !w->visible_style()) return;
    set_active(*this, w);
}

void System::window_state(uint32_t id, WindowState state) {
    Window* w = window(id);
    if (!w || w->parent != m_desktop || !is_frame(w)) return;
    const bool minimized = (w->style & WS_MINIMIZED) != 0, maximized = (w->style & WS_MAXIMIZED) != 0;
    USHORT cmd = 0;
    switch (state) {
    case WindowState::Minimized: cmd = minimized ? 0 : SC_MINIMIZE; break;
    case WindowState::Maximized:
        // Until the window manager says otherwise, it holds the native window where it is.
        if (!w->screen_maximized) w->screen_maximized_rect = w->rect;
        w->screen_maximized = true;
        cmd = maximized ? 0 : SC_MAXIMIZE;
        break;
    case WindowState::Restored:
        w->screen_maximized = false;
        w->screen_maximized_rect = {};
        cmd = minimized || maximized ? SC_RESTORE : 0;
        break;
    }
    if (cmd) post(*this, w->hwnd, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

bool hand_drag_to_screen(HWND frame, ULONG edges, Point press) {
    System* sys = System::current();
    if (!sys || !sys->windows_mode()) return false;
    Window* w = sys->window(frame);
    if (!w || w->parent != sys->desktop() || !is_frame(w)) return false;
    return sys->host().begin_window_drag(w->hwnd, uint8_t(edges & TF_MOVE), press);
}

Rect screen_maximized_rect(HWND frame) {
    System* sys = System::current();
    const Window* w = sys ? sys->window(frame) : nullptr;
    return w && w->screen_maximized ? w->screen_maximized_rect : Rect{};
}

void forget_screen_maximized(HWND frame) {
    System* sys = System::current();
    if (Window* w = sys ? sys->window(frame) : nullptr) {
        w->screen_maximized = false;
        w->screen_maximized_rect = {};
    }
}

bool desktop_is_screen() {
    System* sys = System::current();
    return sys && sys->windows_mode();
}

void set_screen_min_size(HWND frame, Point size) {
    System* sys = System::current();
    Window* w = sys && sys->windows_mode() ? sys->window(frame) : nullptr;
    if (w && w->parent == sys->desktop()) w->screen_min_size = {std::max(0, size.x), std::max(0, size.y)};
}

bool screen_has_window_manager() {
    System* sys = System::current();
    return !sys || !sys->windows_mode() || sys->host().window_manager_running();
}

Rect screen_work_area() {
    System* sys = System::current();
    if (!sys) return {};
    const Rect desk = sys->desktop()->rect;
    const Rect r = sys->host().work_area().intersect(desk);
    return r.empty() ? desk : r;
}

}  // namespace pm
