// The desktop's clipboard for the X11 host: the CLIPBOARD selection, read from its owner and
// served to others while the program owns it.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <deque>
#include <optional>
#include <string>

namespace pm::x11 {

class Clipboard {
public:
    Clipboard(xcb_connection_t* c, xcb_window_t window) : m_c(c), m_window(window) {}

    // The selection's text: ours while we own it, else asked of its owner (as UTF8_STRING, then
    // as STRING), waiting a bounded time for the answer. Other events that arrive meanwhile are
    // appended to later, for the host to handle in their order. nullopt when there is no owner,
    // no text, no answer in time, or more text than CLIP_MAXTEXT.
    std::optional<std::string> text(xcb_timestamp_t time, std::deque<xcb_generic_event_t*>& later);
    // Takes the selection with this text; false when the server gave it to someone else.
    bool set_text(const std::string& text, xcb_timestamp_t time);
    // SelectionRequest (another program asks for the text) and SelectionClear (another program
    // took the selection); true when ev was one of them.
    bool handle(const xcb_generic_event_t* ev);

private:
    enum Atom { CLIPBOARD, UTF8_STRING, TARGETS, TEXT, INCR, PROPERTY, ATOM_COUNT };
    bool intern();
    std::optional<std::string> convert(xcb_atom_t target, xcb_timestamp_t time, std::deque<xcb_generic_event_t*>& later,
                                       bool& refused);
    void serve(const xcb_selection_request_event_t& r);
    // The requestor is another program, which may have gone by the time we answer: an error on
    // what we send it is its business, never ours, so it is taken off the connection unread.
    void forget(xcb_void_cookie_t cookie);

    xcb_connection_t* m_c;
    xcb_window_t m_window;
    std::array<xcb_atom_t, ATOM_COUNT> m_atoms{};
    bool m_interned = false;
    bool m_owned = false;
    xcb_timestamp_t m_owned_since = XCB_CURRENT_TIME;
    std::string m_text;  // what we serve while we own the selection
};

}  // namespace pm::x11
