// The accessible tree of the windows, the actions on it, and the program's accessibility calls
// (WinSetAccessibleName and the rest). The table of roles is in accessible.h.
#include "pm/win/accessible.h"

#include <cstring>

#include "pm/win/internal.h"

namespace pm {

namespace {

using a11y::Role;

Role role_of(const Window& w) {
    if (w.accessible) {
        switch (w.accessible->role) {
        case ACCR_PANEL: return Role::Panel;
        case ACCR_PUSHBUTTON: return Role::PushButton;
        case ACCR_STATUSBAR: return Role::StatusBar;
        case ACCR_LABEL: return Role::Label;
        case ACCR_IMAGE: return Role::Image;
        default: break;
        }
    }
    if (!w.cls) return Role::Unknown;
    if (w.is(ClassProperty::Frame)) return w.is_dialog() ? Role::Dialog : Role::Frame;
    if (w.is(ClassProperty::TitleBar)) return Role::TitleBar;
    if (w.is(ClassProperty::PushButton)) return Role::PushButton;
    if (w.is(ClassProperty::Static)) {
        switch (w.style & 0x7F) {
        case SS_TEXT: return Role::Label;
        case SS_ICON:
        case SS_SYSICON:
        case SS_BITMAP: return Role::Image;
        case SS_GROUPBOX: return Role::Panel;
        default: return Role::Filler;
        }
    }
    if (w.is(ClassProperty::Menu)) return (w.style & MS_ACTIONBAR) ? Role::MenuBar : Role::Menu;
    if (w.is(ClassProperty::WindowList)) return Role::List;
    return Role::Panel;
}

std::string name_of(System& sys, Window* w, Role role) {
    if (w->accessible && w->accessible->has_name) return w->accessible->name;
    if (role == Role::Image || role == Role::Filler) return {};
    if (w->is(ClassProperty::Menu) && (w->style & MS_TITLEBUTTON)) return "System menu";
    return window_text(sys, w);
}

struct Builder {
    System& sys;
    Point origin;      // the host's top-left corner on the screen
    int32_t desk_h;    // the desktop's height, to turn y down
    std::vector<a11y::Object> objects;

    // Adds w and its visible descendants; false when w went while it was asked for its text.
    bool add(Window* w, uint32_t parent, uint32_t top) {
        const HWND hwnd = w->hwnd;
        a11y::Object o;
        o.id = hwnd;
        o.parent = parent;
        o.top = top ? top : hwnd;
        o.window_id = w->id;
        o.role = role_of(*w);
        o.name = name_of(sys, w, o.role);
        if (sys.window(hwnd) != w) return false;
        if (o.role == Role::Label || o.role == Role::StatusBar) {
            o.has_text = true;
            o.text = (w->accessible && w->accessible->has_name) ? window_text(sys, w) : o.name;
            if (sys.window(hwnd) != w) return false;
        }
        if (w->accessible) o.description = w->accessible->description;
        o.click = o.role == Role::PushButton;

        const Window* top_window = top_level_of(w);
        const bool minimised = top_window && (top_window->style & WS_MINIMIZED);
        o.states = a11y::kVisible;
        if (is_showing(w) && !minimised) o.states |= a11y::kShowing;
        if (is_top_level(w) && (w->style & WS_MINIMIZED)) o.states |= a11y::kIconified;
        if (is_enabled_chain(w)) o.states |= a11y::kEnabled | a11y::kSensitive;
        if (o.role == Role::PushButton) o.states |= a11y::kFocusable;
        if (sys.input().focus == hwnd) o.states |= a11y::kFocused;
        if (!parent && sys.input().active == hwnd) o.states |= a11y::kActive;
        if (w->is(ClassProperty::PushButton) && (w->style & BS_DEFAULT)) o.states |= a11y::kDefault;
        if (w->accessible) {
            const ULONG s = w->accessible->states;
            if (s & ACCS_PRESSED) o.states |= a11y::kPressed;
            if (s & ACCS_DEFAULT) o.states |= a11y::kDefault;
            if (s & ACCS_MODAL) o.states |= a11y::kModal;
        }
        const Point d = origin_in_desktop(w);
        o.extents = Rect::from_size(origin.x + d.x, origin.y + desk_h - (d.y + w->height()), w->width(), w->height());

        const size_t at = objects.size();
        objects.push_back(std::move(o));
        std::vector<HWND> kids;
        for (const Window* c : w->children)
            if (c->visible_style() && !c->destroying) kids.push_back(c->hwnd);
        for (HWND k : kids) {
            Window* c = sys.window(k);
            if (!c) continue;
            const size_t child_at = objects.size();
            if (add(c, hwnd, objects[at].top)) {
                objects[at].children.push_back(k);
            } else {
                objects.resize(child_at);
                if (sys.window(hwnd) != w) return false;
            }
        }
        return true;
    }
};

// The window of an object an assistive technology named, when it is one that takes actions.
Window* actionable(System& sys, HWND hwnd) {
    if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return nullptr;
    Window* w = sys.window(hwnd);
    if (!w || w->destroying || !w->created) return nullptr;
    const Window* top = top_level_of(w);
    if (!top || top->parent != sys.desktop()) return nullptr;
    if (!is_showing(w) || (top->style & WS_MINIMIZED) || !is_enabled_chain(w)) return nullptr;
    return w;
}

AccessibleInfo* info_for(HWND hwnd) {
    System* sys = sys_for_call();
    if (!sys || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return nullptr;
    Window* w = sys->window(hwnd);
    if (!w) return nullptr;
    if (!w->accessible) w->accessible = std::make_unique<AccessibleInfo>();
    return w->accessible.get();
}

}  // namespace

a11y::Tree accessible_tree(System& sys) {
    Builder b{sys, sys.windows_mode() ? Point{} : sys.host().screen_origin(), sys.desktop()->height(), {}};
    std::vector<HWND> tops;
    for (const Window* t : sys.desktop()->children)
        if (t->visible_style() && !t->destroying) tops.push_back(t->hwnd);
    for (HWND h : tops) {
        Window* t = sys.window(h);
        if (!t) continue;
        const size_t at = b.objects.size();
        if (!b.add(t, 0, 0)) b.objects.resize(at);
    }
    return a11y::Tree(std::move(b.objects));
}

bool accessible_click(System& sys, HWND hwnd) {
    Window* w = actionable(sys, hwnd);
    if (!w || role_of(*w) != Role::PushButton) return false;
    // The space bar's press and release, as the keyboard gives them (input.cpp).
    constexpr UCHAR kSpaceScan = 0x39;
    const MPARAM mp2 = MPFROM2SHORT(' ', VK_SPACE);
    const USHORT down = KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR;
    const USHORT up = KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN;
    return post(sys, hwnd, WM_CHAR, MPFROMSH2CH(down, 1, kSpaceScan), mp2) &&
           post(sys, hwnd, WM_CHAR, MPFROMSH2CH(up, 1, kSpaceScan), mp2);
}

bool accessible_focus(System& sys, HWND hwnd) {
    Window* w = actionable(sys, hwnd);
    if (!w || role_of(*w) != Role::PushButton) return false;
    return set_focus(sys, hwnd);
}

std::string System::dump_accessible() { return a11y::format_tree(accessible_tree(*this)); }

void System::click_accessible(uint32_t id) { accessible_click(*this, id); }

void System::publish_accessible() {
    a11y::Channel& channel = m_bridge->channel();
    if (!channel.listening()) {
        m_a11y_published.reset();
        return;
    }
    a11y::Tree tree = accessible_tree(*this);
    const uint32_t session = channel.session();
    if (session == m_a11y_session && m_a11y_published && *m_a11y_published == tree) return;
    m_a11y_session = session;
    m_a11y_published = std::make_shared<const a11y::Tree>(std::move(tree));
    channel.publish(m_a11y_published);
}

bool System::run_accessible_requests() {
    if (!m_bridge) [[likely]]
        return false;
    const std::vector<a11y::Request> requests = m_bridge->channel().take_requests();
    for (const a11y::Request& r : requests) {
        if (r.kind == a11y::Request::Kind::Click)
            accessible_click(*this, r.id);
        else
            accessible_focus(*this, r.id);
    }
    // Even a session that began asks for a look: the tree goes out at the next present.
    if (requests.empty() && m_bridge->channel().listening() && m_bridge->channel().session() != m_a11y_session) {
        publish_accessible();
    }
    return !requests.empty();
}

}  // namespace pm

using namespace pm;

BOOL APIENTRY WinSetAccessibleName(HWND hwnd, PCSZ pszName) {
    AccessibleInfo* a = info_for(hwnd);
    if (!a) return FALSE;
    a->has_name = pszName && *pszName;
    a->name = a->has_name ? std::string(pszName, strnlen(pszName, 0xFFFF)) : std::string();
    return TRUE;
}

BOOL APIENTRY WinSetAccessibleDescription(HWND hwnd, PCSZ pszDescription) {
    AccessibleInfo* a = info_for(hwnd);
    if (!a) return FALSE;
    a->description = pszDescription ? std::string(pszDescription, strnlen(pszDescription, 0xFFFF)) : std::string();
    return TRUE;
}

BOOL APIENTRY WinSetAccessibleRole(HWND hwnd, ULONG ulRole) {
    if (ulRole > ACCR_IMAGE) return FALSE;
    AccessibleInfo* a = info_for(hwnd);
    if (!a) return FALSE;
    a->role = ulRole;
    return TRUE;
}

BOOL APIENTRY WinSetAccessibleState(HWND hwnd, ULONG flState, ULONG flMask) {
    constexpr ULONG kKnown = ACCS_PRESSED | ACCS_DEFAULT | ACCS_MODAL;
    if (flMask & ~kKnown) return FALSE;
    AccessibleInfo* a = info_for(hwnd);
    if (!a) return FALSE;
    a->states = (a->states & ~flMask) | (flState & flMask);
    return TRUE;
}
