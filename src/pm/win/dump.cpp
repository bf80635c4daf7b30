// What a host may ask of the window system: the window tree as text, close requests, quit.
#include <cstdio>
#include <cstring>

#include "pm/base/escaped_text.h"
#include "pm/win/internal.h"

namespace pm {

namespace {

void dump(System& sys, Window* w, int depth, std::string& out) {
    const Point o = origin_in_desktop(w);
    char buf[160];
    out.append(size_t(depth) * 2, ' ');
    std::snprintf(buf, sizeof buf, "hwnd=0x%08x class=\"", unsigned(w->hwnd));
    out += buf;
    append_escaped(out, w->cls ? class_display_name(*w->cls) : std::string());
    std::snprintf(buf, sizeof buf, "\" id=%u text=\"", unsigned(w->id));
    out += buf;
    const HWND hwnd = w->hwnd;
    append_escaped(out, window_text(sys, w));
    if (sys.window(hwnd) != w) return;
    std::snprintf(buf, sizeof buf, "\" rect=%d,%d,%d,%d style=0x%08x enabled=%d visible=%d\n", o.x, o.y,
                  o.x + w->width(), o.y + w->height(), unsigned(w->style), w->enabled_style() ? 1 : 0,
                  is_showing(w) ? 1 : 0);
    out += buf;
    std::vector<HWND> kids;
    for (const Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids)
        if (Window* c = sys.window(k)) dump(sys, c, depth + 1, out);
}

}  // namespace

// A control with its own copy of its text answers WM_QUERYWINDOWPARAMS itself, so the window is
// asked rather than the window manager.
std::string window_text(System& sys, Window* w) {
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    if (!send(sys, w, WM_QUERYWINDOWPARAMS, &wp, 0)) return w->text;
    std::string text(std::min<ULONG>(wp.cchText, 0xFFFF) + 1, '\0');
    const HWND hwnd = w->hwnd;
    wp = WNDPARAMS{};
    wp.fsStatus = WPM_TEXT;
    wp.cchText = ULONG(text.size());
    wp.pszText = text.data();
    send(sys, w, WM_QUERYWINDOWPARAMS, &wp, 0);
    if (!sys.window(hwnd)) return {};
    text.resize(strnlen(text.data(), text.size()));
    return text;
}

std::string System::dump_windows() {
    std::string out;
    std::vector<HWND> tops;
    for (const Window* t : m_desktop->children) tops.push_back(t->hwnd);
    for (HWND h : tops)
        if (Window* t = window(h)) dump(*this, t, 0, out);
    return out;
}

void System::close_active() {
    Window* a = window(m_input.active);
    if (!a) {
        // Nothing is active: the topmost frame gets the request.
        for (Window* t : m_desktop->children)
            if (t->is(ClassProperty::Frame) && t->visible_style()) {
                a = t;
                break;
            }
    }
    if (a) post(*this, a->hwnd, WM_CLOSE, 0, 0);
}

void System::close_all() {
    for (Window* t : m_desktop->children)
        if (t->is(ClassProperty::Frame)) post(*this, t->hwnd, WM_CLOSE, 0, 0);
}

void System::quit() { post(*this, NULLHANDLE, WM_QUIT, 0, 0); }

}  // namespace pm
