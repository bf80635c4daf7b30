// The CLIPBOARD selection (ICCCM section 2), as the X11 host's clipboard and the SDL2 host's reader
// of it on X11.
//
// Implementation notes:
// - The atoms are interned together at the first use, so a program that never copies or pastes
//   asks nothing at start-up.
// - Reading never waits for the owner, which is another program and may never answer:
//   ConvertSelection to our own window and property, and the owner's SelectionNotify comes
//   among the host's other events. The host gives the owner kAnswerTime (its wait() sleeps no
//   longer than that while a read is pending), and an owner that let it pass is not asked again
//   for kSilentFor: each paste meanwhile finds no text at once. UTF8_STRING is asked first,
//   STRING (Latin-1, turned into UTF-8 here) when the owner refuses it. An owner that answers
//   INCR (text in pieces, for very large selections) or more than CLIP_MAXTEXT bytes gives no
//   text: the window system offers none that long.
// - Serving: TARGETS, UTF8_STRING, text/plain;charset=utf-8 (the MIME name that toolkits and
//   Wayland bridges ask for), TEXT (answered as UTF8_STRING) and STRING, this last only for text
//   that is all ASCII. SAVE_TARGETS is listed and answered (an empty NULL reply, as the
//   clipboard-manager convention has it), so that a clipboard manager that sees it takes a copy
//   of the text while we own it; the answer is written to the requestor's property in one piece,
//   which the server's request limit (with BIG-REQUESTS, megabytes) always allows for text of at
//   most CLIP_MAXTEXT bytes. Requests from before we took the selection are refused, as ICCCM asks.
// - At the end (hand_over): a program that still owns the selection asks the clipboard manager,
//   if one runs, to take a copy: ConvertSelection of CLIPBOARD_MANAGER to SAVE_TARGETS, the
//   property on our window naming the targets worth keeping. The manager then reads them from
//   us like any requestor, and its SelectionNotify says it is done. The wait is bounded by
//   kHandOverTime (2 s): a manager answers in a few round trips, milliseconds even on a loaded
//   desktop, and the windows are already gone, so only a shell or session manager waiting for
//   the process sees the bound, and a hung manager costs it two seconds rather than the ten or
//   five that GTK 3 and Qt allow. The wait ends early when the manager takes the selection
//   (we have nothing more to serve) or the connection breaks.
#include "pm/host/xclipboard/x11_clipboard.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <pm/pmwin.h>

namespace pm::x11 {

namespace {

constexpr const char* k_names[] = {"CLIPBOARD", "UTF8_STRING", "TARGETS", "TEXT", "INCR", "PM_CLIPBOARD",
                                   "text/plain;charset=utf-8", "SAVE_TARGETS", "CLIPBOARD_MANAGER",
                                   "PM_CLIPBOARD_SAVE"};

template <class T>
struct Free {
    void operator()(T* p) const { std::free(p); }
};

std::string utf8_of_latin1(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char ch : s) {
        if (ch < 0x80) {
            out += char(ch);
        } else {
            out += char(0xC0 | (ch >> 6));
            out += char(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

bool is_ascii(std::string_view s) {
    for (unsigned char ch : s)
        if (ch >= 0x80) return false;
    return true;
}

}  // namespace

void Clipboard::forget(xcb_void_cookie_t cookie) { xcb_discard_reply(m_c, cookie.sequence); }

bool Clipboard::intern() {
    if (m_interned) return true;
    xcb_intern_atom_cookie_t cookies[ATOM_COUNT];
    for (int i = 0; i < ATOM_COUNT; ++i) cookies[i] = xcb_intern_atom(m_c, 0, uint16_t(std::strlen(k_names[i])), k_names[i]);
    bool ok = true;
    for (int i = 0; i < ATOM_COUNT; ++i) {
        std::unique_ptr<xcb_intern_atom_reply_t, Free<xcb_intern_atom_reply_t>> r(
            xcb_intern_atom_reply(m_c, cookies[i], nullptr));
        if (!r) ok = false;
        else m_atoms[size_t(i)] = r->atom;
    }
    m_interned = ok;
    return ok;
}

std::optional<std::string> Clipboard::text(xcb_timestamp_t time) {
    if (!intern()) return std::nullopt;
    if (m_owned) return m_text.empty() ? std::nullopt : std::optional<std::string>(m_text);
    if (m_answered) {
        m_answered = false;
        return std::exchange(m_answer, std::nullopt);
    }
    if (pending()) return std::nullopt;
    // The server answers this at once, whatever the owner does.
    std::unique_ptr<xcb_get_selection_owner_reply_t, Free<xcb_get_selection_owner_reply_t>> r(
        xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_atoms[CLIPBOARD]), nullptr));
    if (!r || r->owner == XCB_NONE) return std::nullopt;
    const Clock::time_point now = Clock::now();
    if (r->owner == m_silent_owner && now < m_silent_until) return std::nullopt;
    m_asked_owner = r->owner;
    m_asked_time = time;
    m_deadline = now + kAnswerTime;
    ask(m_atoms[UTF8_STRING]);
    return std::nullopt;
}

void Clipboard::ask(xcb_atom_t target) {
    m_asked = target;
    xcb_convert_selection(m_c, m_window, m_atoms[CLIPBOARD], target, m_atoms[PROPERTY], m_asked_time);
    xcb_flush(m_c);
}

void Clipboard::finish(std::optional<std::string> text) {
    m_asked.reset();
    m_answer = std::move(text);
    m_answered = true;
    m_arrived = true;
}

void Clipboard::give_up() {
    if (!pending()) return;
    m_silent_owner = m_asked_owner;
    m_silent_until = Clock::now() + kSilentFor;
    finish(std::nullopt);
}

void Clipboard::answer(const xcb_selection_notify_event_t& n) {
    const xcb_atom_t target = *m_asked;
    if (n.property == XCB_NONE) {
        // Refused: a Latin-1 STRING is the last thing to ask for.
        if (target == m_atoms[UTF8_STRING]) ask(XCB_ATOM_STRING);
        else finish(std::nullopt);
        return;
    }
    // In one piece, and no more than the window system takes; read and deleted at once.
    const uint32_t longs = uint32_t(CLIP_MAXTEXT / 4 + 1);
    std::unique_ptr<xcb_get_property_reply_t, Free<xcb_get_property_reply_t>> r(xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 1, m_window, n.property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr));
    if (!r || r->bytes_after > 0 || r->type == m_atoms[INCR] || r->format != 8) {
        xcb_delete_property(m_c, m_window, n.property);
        xcb_flush(m_c);
        finish(std::nullopt);
        return;
    }
    std::string text(static_cast<const char*>(xcb_get_property_value(r.get())),
                     size_t(xcb_get_property_value_length(r.get())));
    if (text.empty()) finish(std::nullopt);
    else finish(target == XCB_ATOM_STRING ? utf8_of_latin1(text) : std::move(text));
}

void Clipboard::set_window(xcb_window_t window) {
    m_window = window;
    m_owned = false;
    m_text.clear();
    if (pending()) finish(std::nullopt);
}

bool Clipboard::set_text(const std::string& text, xcb_timestamp_t time) {
    if (!intern()) return false;
    xcb_set_selection_owner(m_c, m_window, m_atoms[CLIPBOARD], time);
    std::unique_ptr<xcb_get_selection_owner_reply_t, Free<xcb_get_selection_owner_reply_t>> r(
        xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_atoms[CLIPBOARD]), nullptr));
    m_owned = r && r->owner == m_window;
    m_owned_since = time;
    m_text = m_owned ? text : std::string();
    return m_owned;
}

bool Clipboard::handle(const xcb_generic_event_t* ev) {
    switch (ev->response_type & 0x7F) {
    case XCB_SELECTION_REQUEST:
        serve(*reinterpret_cast<const xcb_selection_request_event_t*>(ev));
        return true;
    case XCB_SELECTION_CLEAR:
        if (m_interned && reinterpret_cast<const xcb_selection_clear_event_t*>(ev)->selection == m_atoms[CLIPBOARD]) {
            m_owned = false;
            m_text.clear();
        }
        return true;
    case XCB_SELECTION_NOTIFY: {
        // An answer to what we asked; one that comes after we gave up on it is dropped.
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
        if (pending() && n->requestor == m_window && n->selection == m_atoms[CLIPBOARD] && n->target == *m_asked)
            answer(*n);
        return true;
    }
    }
    return false;
}

void Clipboard::hand_over(xcb_timestamp_t time) {
    if (!m_owned || !m_interned || xcb_connection_has_error(m_c)) return;
    std::unique_ptr<xcb_get_selection_owner_reply_t, Free<xcb_get_selection_owner_reply_t>> manager(
        xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_atoms[CLIPBOARD_MANAGER]), nullptr));
    if (!manager || manager->owner == XCB_NONE) return;
    // The targets to keep: the text, as each of its names.
    std::vector<xcb_atom_t> keep = {m_atoms[UTF8_STRING], m_atoms[TEXT_PLAIN_UTF8]};
    if (is_ascii(m_text)) keep.push_back(XCB_ATOM_STRING);
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, m_atoms[SAVE_PROPERTY], XCB_ATOM_ATOM, 32,
                        uint32_t(keep.size()), keep.data());
    if (time == XCB_CURRENT_TIME) time = m_owned_since;
    xcb_convert_selection(m_c, m_window, m_atoms[CLIPBOARD_MANAGER], m_atoms[SAVE_TARGETS], m_atoms[SAVE_PROPERTY],
                          time);
    xcb_flush(m_c);
    const Clock::time_point deadline = Clock::now() + kHandOverTime;
    for (;;) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(m_c)) {
            const uint8_t type = ev->response_type & 0x7F;
            bool done = false;
            if (type == XCB_SELECTION_REQUEST) {
                serve(*reinterpret_cast<const xcb_selection_request_event_t*>(ev));
            } else if (type == XCB_SELECTION_CLEAR) {
                handle(ev);
                done = !m_owned;
            } else if (type == XCB_SELECTION_NOTIFY) {
                const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
                done = n->requestor == m_window && n->selection == m_atoms[CLIPBOARD_MANAGER];
            }
            std::free(ev);
            if (done) return;
        }
        if (xcb_connection_has_error(m_c)) return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        ::poll(&fd, 1, int(left) + 1);
    }
}

void Clipboard::serve(const xcb_selection_request_event_t& r) {
    // An old client names no property: the target is the property then.
    const xcb_atom_t property = r.property != XCB_NONE ? r.property : r.target;
    bool given = false;
    const bool before_ours = r.time != XCB_CURRENT_TIME && m_owned_since != XCB_CURRENT_TIME && r.time < m_owned_since;
    if (m_owned && m_interned && r.selection == m_atoms[CLIPBOARD] && !before_ours) {
        if (r.target == m_atoms[TARGETS]) {
            const xcb_atom_t targets[] = {m_atoms[TARGETS],         m_atoms[UTF8_STRING],  m_atoms[TEXT_PLAIN_UTF8],
                                          m_atoms[TEXT],            XCB_ATOM_STRING,       m_atoms[SAVE_TARGETS]};
            forget(xcb_change_property_checked(m_c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32,
                                               uint32_t(std::size(targets)), targets));
            given = true;
        } else if (r.target == m_atoms[SAVE_TARGETS]) {
            forget(xcb_change_property_checked(m_c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_NONE, 32, 0,
                                               nullptr));
            given = true;
        } else if (r.target == m_atoms[UTF8_STRING] || r.target == m_atoms[TEXT] || r.target == m_atoms[TEXT_PLAIN_UTF8] ||
                   (r.target == XCB_ATOM_STRING && is_ascii(m_text))) {
            const xcb_atom_t type = r.target == XCB_ATOM_STRING           ? xcb_atom_t(XCB_ATOM_STRING)
                                    : r.target == m_atoms[TEXT_PLAIN_UTF8] ? m_atoms[TEXT_PLAIN_UTF8]
                                                                           : m_atoms[UTF8_STRING];
            forget(xcb_change_property_checked(m_c, XCB_PROP_MODE_REPLACE, r.requestor, property, type, 8,
                                               uint32_t(m_text.size()), m_text.data()));
            given = true;
        }
    }
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = given ? property : XCB_NONE;
    forget(xcb_send_event_checked(m_c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n)));
    xcb_flush(m_c);
}

}  // namespace pm::x11
