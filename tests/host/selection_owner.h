// Another program that holds the clipboard, for the tests of the hosts that read it on an X
// server: it answers only when told to, so that a test can play one that never does.
#pragma once

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pm::test {

// Another program that owns the CLIPBOARD selection, on a connection of its own; it answers only
// when told to.
class SelectionOwner {
public:
    explicit SelectionOwner(const std::string& display) : m_c(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(m_c)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_utf8 = atom("UTF8_STRING");
        xcb_set_selection_owner(m_c, m_window, m_clipboard, XCB_CURRENT_TIME);
        free(xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_clipboard), nullptr));
    }
    ~SelectionOwner() { xcb_disconnect(m_c); }

    // The requests for the selection that reached us since the last call: after a round trip,
    // so that everything the server sent before it is in.
    std::vector<xcb_selection_request_event_t> requests() {
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        std::vector<xcb_selection_request_event_t> got;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(m_c)) {
            if ((ev->response_type & 0x7F) == XCB_SELECTION_REQUEST)
                got.push_back(*reinterpret_cast<xcb_selection_request_event_t*>(ev));
            free(ev);
        }
        return got;
    }
    // The first request, asked again for a little while: the host's request and our round trip
    // are two clients', which the server may run in either order.
    std::vector<xcb_selection_request_event_t> first_requests() {
        std::vector<xcb_selection_request_event_t> got;
        for (int i = 0; i < 200 && got.empty(); ++i) {
            got = requests();
            if (got.empty()) usleep(10000);
        }
        return got;
    }
    // Whether we still own the selection (and so still hold the text that is ours to give).
    bool owns() {
        xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_clipboard), nullptr);
        const bool ours = r && r->owner == m_window;
        free(r);
        return ours;
    }
    // Answers a request with text, as a program that holds the clipboard does.
    void answer(const xcb_selection_request_event_t& r, const std::string& text) {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, r.requestor, r.property, m_utf8, 8, uint32_t(text.size()),
                            text.data());
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r.time;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.property = r.property;
        xcb_send_event(m_c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(m_c);
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    }
    xcb_connection_t* m_c;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0, m_utf8 = 0;
};

}  // namespace pm::test
