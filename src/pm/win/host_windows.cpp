// Windows mode: what the user does to our native windows through their own window manager and
// task bar, turned into what the same act does inside PM, and what the window system's classes
// ask about the screen they are shown on.
//
// Implementation notes
// - A move by the window manager is a plain WinSetWindowPos(SWP_MOVE): the frame sees WM_MOVE
//   as after a move by its title bar, and a move to where the window already is does nothing,
//   so the echo of our own moves costs nothing. A drag the window manager took over (see
//   hand_drag_to_screen) sizes the frame the same way, as a drag of its border would.
// - Only frames take a close request: WinDefWindowProc answers WM_CLOSE by posting WM_QUIT, so
//   a close request sent to a menu or another bare window would end the program.
// - Activation by the window manager (Alt+Tab, a click on a task-bar entry) is the same
//   activation as a press in the window; a disabled frame that gets it hands it on to the modal
//   dialog that disabled it, as it does for a press.
// - When another program takes the keyboard, the focus leaves a popup menu (which closes, as it
//   does whenever it loses the focus) and the active frame is told it is no longer active.
#include "pm/win/host_windows.h"

#include "internal.h"

namespace pm {

namespace {

bool is_frame(const Window* w) { return w && w->cls && w->cls->name == WC_FRAME; }
bool is_menu(const Window* w) { return w && w->cls && w->cls->name == WC_MENU; }

}  // namespace

void System::window_moved(uint32_t id, Point pos) {
    Window* w = window(id);
    if (!w || w->parent != m_desktop || (w->rect.x0 == pos.x && w->rect.y0 == pos.y)) return;
    SWP swp{};
    swp.fl = SWP_MOVE;
    swp.x = pos.x;
    swp.y = pos.y;
    set_window_pos(*this, w, swp);
}

void System::window_sized(uint32_t id, const Rect& rect) {
    Window* w = window(id);
    if (!w || w->parent != m_desktop || rect.empty() || w->rect == rect) return;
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
    case WindowState::Maximized: cmd = maximized ? 0 : SC_MAXIMIZE; break;
    case WindowState::Restored: cmd = minimized || maximized ? SC_RESTORE : 0; break;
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

bool desktop_is_screen() {
    System* sys = System::current();
    return sys && sys->windows_mode();
}

Rect screen_work_area() {
    System* sys = System::current();
    if (!sys) return {};
    const Rect desk = sys->desktop()->rect;
    const Rect r = sys->host().work_area().intersect(desk);
    return r.empty() ? desk : r;
}

}  // namespace pm
