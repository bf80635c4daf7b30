// What a host may ask of the window system: the window tree as text, close requests, quit.
#include <cstdio>

#include "internal.h"

namespace pm {

namespace {

// The text in double quotes, with \" \\ and \xNN for bytes outside printable ASCII.
std::string escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

void dump(const Window* w, int depth, std::string& out) {
    const Point o = origin_in_desktop(w);
    char buf[160];
    out.append(size_t(depth) * 2, ' ');
    std::snprintf(buf, sizeof buf, "hwnd=0x%08x class=\"", unsigned(w->hwnd));
    out += buf;
    out += escaped(w->cls ? class_display_name(*w->cls) : std::string());
    std::snprintf(buf, sizeof buf, "\" id=%u text=\"", unsigned(w->id));
    out += buf;
    out += escaped(w->text);
    std::snprintf(buf, sizeof buf, "\" rect=%d,%d,%d,%d style=0x%08x enabled=%d visible=%d\n", o.x, o.y,
                  o.x + w->width(), o.y + w->height(), unsigned(w->style), w->enabled_style() ? 1 : 0,
                  is_showing(w) ? 1 : 0);
    out += buf;
    for (const Window* c : w->children) dump(c, depth + 1, out);
}

}  // namespace

std::string System::dump_windows() {
    std::string out;
    for (const Window* t : m_desktop->children) dump(t, 0, out);
    return out;
}

void System::close_active() {
    Window* a = window(active);
    if (!a) {
        // Nothing is active: the topmost frame gets the request.
        for (Window* t : m_desktop->children)
            if (t->cls && t->cls->name == WC_FRAME && t->visible_style()) {
                a = t;
                break;
            }
    }
    if (a) post(*this, a->hwnd, WM_CLOSE, 0, 0);
}

void System::close_all() {
    for (Window* t : m_desktop->children)
        if (t->cls && t->cls->name == WC_FRAME) post(*this, t->hwnd, WM_CLOSE, 0, 0);
}

void System::quit() { post(*this, NULLHANDLE, WM_QUIT, 0, 0); }

}  // namespace pm
