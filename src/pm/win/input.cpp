// Input: routing pointer and key events to windows as they are fetched, double clicks, the
// focus, the pointer capture, activation of top-level windows, and enabling.
//
// Routing rules (the decision itself is route_input, with its table in route.h)
// - Pointer messages go to the capture window when there is one (positions outside it too,
//   negative ones included), else to the topmost visible window under the pointer.
// - A window that is disabled, or lies inside a disabled window, gets no press, release or key:
//   such a message is dropped. It still gets WM_MOUSEMOVE, so that it can set the pointer shape.
// - A press inside a top-level window that is not active activates it first (brings it to the
//   top, WM_ACTIVATE to the old and the new active window). Menus and the window list are
//   exempt: using them does not take the activation from the frame they serve.
// - A second press of the same button on the same window within SV_DBLCLKTIME milliseconds and
//   SV_CXDBLCLK x SV_CYDBLCLK pixels arrives as WM_BUTTONnDBLCLK instead of WM_BUTTONnDOWN.
// - Keys go to the focus window, else to the active window.
// - A disabled window keeps the focus, but a key for it goes to its nearest ancestor that takes
//   input, inside the same top-level window (the dialog of a disabled item, say), so that the
//   keyboard does not go dead; inside a disabled top-level window the key is dropped.
//
// The focus cue
// - It comes on when a key moves the focus: a focus change (or a WinSetFocus to the focus window
//   itself) while a WM_CHAR is being handled, with no pointer press since that key began.
// - It goes off at every press of a pointer button, before the press is routed.
// - Each change is sent as WM_FOCUSCUE to the window that has the focus after it, so that the
//   window that shows the cue can repaint. When the cue comes on with a focus change it is on
//   before the WM_SETFOCUS messages are sent.
#include <algorithm>
#include <cstdlib>

#include "pm/win/internal.h"
#include "pm/win/route.h"

namespace pm {

namespace {

SHORT clamp_short(int64_t v) { return SHORT(std::clamp<int64_t>(v, -32768, 32767)); }

Window* deepest_at(Window* w, Point p /* in w's parent coordinates */) {
    if (!w->visible_style() || !w->rect.contains(p)) return nullptr;
    const Point local{p.x - w->rect.x0, p.y - w->rect.y0};
    for (Window* c : w->children)
        if (Window* hit = deepest_at(c, local)) return hit;
    return w;
}

bool activation_exempt(const Window* top) {
    return top->is(ClassProperty::Menu) || top->is(ClassProperty::WindowList);
}

ULONG button_message(const InputEvent& ev, bool dblclk) {
    const ULONG base = ev.button == 2 ? WM_BUTTON2DOWN : ev.button == 3 ? WM_BUTTON3DOWN : WM_BUTTON1DOWN;
    if (ev.kind == InputEvent::Kind::ButtonUp) return base + 1;
    return dblclk ? base + 2 : base;
}

}  // namespace

Window* window_from_point(System& sys, Point p) {
    Window* d = sys.desktop();
    for (Window* t : d->children)
        if (Window* hit = deepest_at(t, p)) return hit;
    return d;
}

namespace {

// The window under p inside the top-level window that the host says the pointer is in; the
// desktop when that window is gone or p lies outside it.
Window* window_from_point_in(System& sys, uint32_t top, Point p) {
    Window* t = sys.window(top);
    if (!t || t->parent != sys.desktop()) return sys.desktop();
    Window* hit = deepest_at(t, p);
    return hit ? hit : sys.desktop();
}

}  // namespace

Route route_input(const RouteFacts& f) {
    using Event = RouteFacts::Event;
    if (!f.has_target) return {RouteAction::Drop, false};
    if (f.event == Event::Move) return {RouteAction::Deliver, false};
    if (!f.target_enabled) return {RouteAction::Drop, false};
    if (f.event != Event::Press) return {RouteAction::Deliver, false};
    RouteAction action = RouteAction::Deliver;
    if (f.top_level && !f.top_active && !f.top_exempt)
        action = RouteAction::ActivateThenDeliver;
    else if (f.top_active && !f.focus_in_top)
        action = RouteAction::RefocusThenDeliver;
    return {action, f.repeats_first_press};
}

bool route_event(System& sys, const InputEvent& ev, QMSG& out) {
    out = QMSG{};
    out.time = ev.time;
    switch (ev.kind) {
    case InputEvent::Kind::MouseMove:
    case InputEvent::Kind::ButtonDown:
    case InputEvent::Kind::ButtonUp: {
        sys.input().pointer_pos = ev.pos;
        if (ev.kind == InputEvent::Kind::ButtonDown) {
            ++sys.input().pointer_presses;
            set_focus_cue(sys, false);
        }
        out.ptl = {ev.pos.x, ev.pos.y};
        Window* target = sys.window(sys.input().capture);
        if (!target) {
            sys.input().capture = NULLHANDLE;
            target = ev.window ? window_from_point_in(sys, ev.window, ev.pos) : window_from_point(sys, ev.pos);
        }
        const bool is_move = ev.kind == InputEvent::Kind::MouseMove;
        const bool press = ev.kind == InputEvent::Kind::ButtonDown;
        RouteFacts f;
        f.event = is_move ? RouteFacts::Event::Move : press ? RouteFacts::Event::Press : RouteFacts::Event::Release;
        f.has_target = target != nullptr;
        Window* top = nullptr;
        if (target && !is_move) f.target_enabled = is_enabled_chain(target);
        // Only a press can activate, give the keyboard back or make a double click.
        if (target && press && f.target_enabled) {
            top = top_level_of(target);
            f.top_level = top && top != sys.desktop();
            f.top_active = top && top->hwnd == sys.input().active;
            f.top_exempt = top && activation_exempt(top);
            f.focus_in_top = top && is_in_subtree(sys, sys.input().focus, top);
            const InputState::LastPress& lp = sys.input().last_press;
            f.repeats_first_press = lp.valid && lp.button == ev.button && lp.hwnd == target->hwnd &&
                                    ev.time - lp.time <= uint32_t(sys.sys_value(SV_DBLCLKTIME)) &&
                                    std::abs(int64_t(ev.pos.x) - lp.pos.x) <= sys.sys_value(SV_CXDBLCLK) &&
                                    std::abs(int64_t(ev.pos.y) - lp.pos.y) <= sys.sys_value(SV_CYDBLCLK);
        }
        const Route route = route_input(f);
        if (route.action == RouteAction::Drop) return false;
        const HWND h = target->hwnd;
        if (route.action == RouteAction::ActivateThenDeliver) {
            set_active(sys, top);
        } else if (route.action == RouteAction::RefocusThenDeliver) {
            // The keyboard had gone elsewhere (to the window list, say) while this window
            // stayed active: a press in it gives the keyboard back, as activation would.
            const HWND t = top->hwnd;
            send(sys, top, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(NULLHANDLE));
            if (Window* still = sys.window(t); still && !is_in_subtree(sys, sys.input().focus, still)) set_focus(sys, t);
        }
        // Activation runs the program's code, which may destroy the target.
        target = sys.window(h);
        if (!target) return false;
        const bool dblclk = route.double_click;
        // A double click ends a click sequence: a third press is a new first press.
        if (press) sys.input().last_press = {ev.button, ev.time, ev.pos, target->hwnd, !dblclk};
        const Point o = origin_in_desktop(target);
        out.hwnd = target->hwnd;
        out.msg = is_move ? WM_MOUSEMOVE : button_message(ev, dblclk);
        out.mp1 = MPFROM2SHORT(clamp_short(int64_t(ev.pos.x) - o.x), clamp_short(int64_t(ev.pos.y) - o.y));
        out.mp2 = MPFROM2SHORT(0, sys.input().key_modifiers);
        return true;
    }
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: {
        const bool up = ev.kind == InputEvent::Kind::KeyUp;
        sys.input().key_modifiers = ev.modifiers & (KC_SHIFT | KC_CTRL | KC_ALT);
        Window* target = sys.window(sys.input().focus);
        if (!target) target = sys.window(sys.input().active);
        // A disabled focus window's keys go to its nearest ancestor that takes input, inside the
        // same top-level window.
        while (target && !is_enabled_chain(target) && !is_top_level(target) && target->parent != sys.desktop() &&
               target->parent)
            target = target->parent;
        RouteFacts f;
        f.event = RouteFacts::Event::Key;
        f.has_target = target != nullptr;
        f.target_enabled = target && is_enabled_chain(target);
        if (route_input(f).action == RouteAction::Drop) return false;
        USHORT fs = 0;
        if (ev.vk) fs |= KC_VIRTUALKEY;
        if (ev.scan) fs |= KC_SCANCODE;
        if (ev.ch && !up) fs |= KC_CHAR;
        fs |= ev.modifiers & (KC_SHIFT | KC_CTRL | KC_ALT);
        if (up) fs |= KC_KEYUP | KC_PREVDOWN;
        else if (ev.repeat) fs |= KC_PREVDOWN;
        out.hwnd = target->hwnd;
        out.msg = WM_CHAR;
        out.mp1 = MPFROMSH2CH(fs, 1, ev.scan);
        out.mp2 = MPFROM2SHORT(ev.ch, ev.vk);
        out.ptl = {sys.input().pointer_pos.x, sys.input().pointer_pos.y};
        return true;
    }
    }
    return false;
}

KeyHandling::KeyHandling(System& sys, ULONG msg) {
    if (msg != WM_CHAR) [[likely]]
        return;
    m_sys = &sys;
    m_saved = sys.input().key_presses;
    sys.input().key_presses = sys.input().pointer_presses;
}

KeyHandling::~KeyHandling() {
    if (m_sys) [[unlikely]]
        m_sys->input().key_presses = m_saved;
}

void set_focus_cue(System& sys, bool on) {
    if (sys.input().focus_cue == on) return;
    sys.input().focus_cue = on;
    if (Window* f = sys.window(sys.input().focus)) send(sys, f, WM_FOCUSCUE, MPFROMLONG(on ? TRUE : FALSE), 0);
}

bool set_focus(System& sys, HWND hwnd) {
    Window* w = hwnd && hwnd != HWND_DESKTOP ? sys.window(hwnd) : nullptr;
    if (hwnd && hwnd != HWND_DESKTOP && (!w || w == sys.object_window())) return false;
    if (w == sys.desktop()) w = nullptr;
    const HWND target = w ? w->hwnd : NULLHANDLE;
    // A key that moves the focus brings the cue up, also when the focus stays where it is.
    const bool by_key = sys.input().key_presses >= 0 && sys.input().key_presses == sys.input().pointer_presses;
    if (target == sys.input().focus && sys.window(sys.input().focus)) {
        if (by_key && target) set_focus_cue(sys, true);
        return true;
    }
    // The cue is on before the focus moves, so that the window gaining it paints it at once.
    const bool cue_comes_on = by_key && target && !sys.input().focus_cue;
    if (cue_comes_on) sys.input().focus_cue = true;
    auto tell_cue = [&] {
        if (cue_comes_on && sys.input().focus_cue)
            if (Window* f = sys.window(sys.input().focus)) send(sys, f, WM_FOCUSCUE, MPFROMLONG(TRUE), 0);
    };
    if (w) {
        Window* top = top_level_of(w);
        if (top && top != sys.desktop() && top->hwnd != sys.input().active && !activation_exempt(top)) {
            set_active(sys, top);
            // The activated window may have put the focus where it wants; this call wins.
            if (!sys.window(target)) return false;
            if (sys.input().focus == target) {
                tell_cue();
                return true;
            }
        }
    }
    const HWND old = sys.window(sys.input().focus) ? sys.input().focus : NULLHANDLE;
    sys.input().focus = target;
    if (Window* o = sys.window(old)) send(sys, o, WM_SETFOCUS, MPFROMHWND(target), MPFROMLONG(FALSE));
    // A handler may have moved the focus on; only a window that still has it hears it got it.
    if (sys.input().focus == target)
        if (Window* n = sys.window(target)) send(sys, n, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
    tell_cue();
    return true;
}

bool set_active(System& sys, Window* w) {
    Window* top = top_level_of(w);
    if (!top || top == sys.desktop() || top == sys.object_window()) return false;
    const HWND t = top->hwnd;
    const HWND old = sys.window(sys.input().active) ? sys.input().active : NULLHANDLE;
    if (old == t) return true;
    sys.input().active = t;
    if (top->parent->children.front() != top) {
        SWP swp{};
        swp.fl = SWP_ZORDER | SWP_NOADJUST;
        swp.hwndInsertBehind = HWND_TOP;
        set_window_pos(sys, top, swp);
    }
    if (Window* o = sys.window(old)) send(sys, o, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(t));
    if (sys.input().active != t) return true;
    if (Window* n = sys.window(t)) send(sys, n, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(old));
    if (sys.input().active == t && sys.window(t) && !is_in_subtree(sys, sys.input().focus, sys.window(t))) set_focus(sys, t);
    return true;
}

void release_input_in(System& sys, Window* subtree, bool focus_too) {
    if (!subtree) return;
    if (sys.input().capture && is_in_subtree(sys, sys.input().capture, subtree)) sys.input().capture = NULLHANDLE;
    if (!focus_too) return;
    if (sys.input().focus && is_in_subtree(sys, sys.input().focus, subtree)) {
        // The focus falls back to the nearest ancestor that stays.
        Window* p = subtree->parent;
        if (!p || p == sys.desktop() || p == sys.object_window()) {
            const HWND old = sys.input().focus;
            sys.input().focus = NULLHANDLE;
            if (Window* o = sys.window(old); o && !o->destroying)
                send(sys, o, WM_SETFOCUS, MPFROMHWND(NULLHANDLE), MPFROMLONG(FALSE));
        } else {
            set_focus(sys, p->hwnd);
        }
    }
    if (sys.input().active && is_in_subtree(sys, sys.input().active, subtree)) {
        sys.input().active = NULLHANDLE;
        // Activation passes to the topmost other frame that can take it.
        for (Window* t : sys.desktop()->children) {
            if (t == subtree || !t->visible_style() || !t->enabled_style() || activation_exempt(t)) continue;
            if (t->is(ClassProperty::Frame)) {
                set_active(sys, t);
                break;
            }
        }
    }
    if (sys.input().last_press.valid && is_in_subtree(sys, sys.input().last_press.hwnd, subtree)) sys.input().last_press.valid = false;
}

}  // namespace pm

using namespace pm;

BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP) return FALSE;
    return set_focus(*sys, hwndNewFocus) ? TRUE : FALSE;
}

HWND APIENTRY WinQueryFocus(HWND hwndDesktop) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP) return NULLHANDLE;
    return sys->window(sys->input().focus) ? sys->input().focus : NULLHANDLE;
}

BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP) return FALSE;
    if (!hwnd) {
        sys->input().capture = NULLHANDLE;
        return TRUE;
    }
    Window* w = sys->window(hwnd);
    if (!w || w == sys->desktop() || w == sys->object_window() || !is_enabled_chain(w) || !is_showing(w))
        return FALSE;
    sys->input().capture = hwnd;
    return TRUE;
}

HWND APIENTRY WinQueryCapture(HWND hwndDesktop) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP) return NULLHANDLE;
    return sys->window(sys->input().capture) ? sys->input().capture : NULLHANDLE;
}

BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP) return FALSE;
    Window* w = sys->window(hwnd);
    if (!w) return FALSE;
    return set_active(*sys, w) ? TRUE : FALSE;
}

HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP) return NULLHANDLE;
    return sys->window(sys->input().active) ? sys->input().active : NULLHANDLE;
}

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || w == sys->desktop()) return FALSE;
    const bool was = w->enabled_style();
    if (was == (fEnable != FALSE)) return TRUE;
    if (fEnable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // No disabled window may hold the pointer.
        release_input_in(*sys, w, false);
    }
    send(*sys, w, WM_ENABLE, MPFROMLONG(fEnable ? TRUE : FALSE), 0);
    return TRUE;
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    return w && w->enabled_style() ? TRUE : FALSE;
}

BOOL APIENTRY WinQueryFocusCue(HWND hwndDesktop) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP) return FALSE;
    return sys->input().focus_cue ? TRUE : FALSE;
}

BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP || !pptl) return FALSE;
    *pptl = {sys->input().pointer_pos.x, sys->input().pointer_pos.y};
    return TRUE;
}
