// The desktop's clipboard on an X server: the CLIPBOARD selection, read from its owner and
// served to others while the program owns it. The X11 host's clipboard, and the SDL2 host's
// reader on X11 (beneath SDL, on a connection of its own).
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>

namespace pm::x11 {

class Clipboard {
public:
    Clipboard(xcb_connection_t* c, xcb_window_t window) : m_c(c), m_window(window) {}

    using Clock = std::chrono::steady_clock;
    // How long an owner has to answer, and how long one that did not is left unasked.
    static constexpr std::chrono::milliseconds kAnswerTime{1000};
    static constexpr std::chrono::seconds kSilentFor{30};

    // The selection's text, never waiting for its owner: ours while we own it, or the answer
    // that came since the last call. Otherwise the owner is asked (as UTF8_STRING, then as
    // STRING) and the read is pending() until handle() takes its answer or give_up() ends it;
    // a call while one is pending asks nothing more. nullopt when there is no owner, no text,
    // more text than CLIP_MAXTEXT, or the owner is one that left a request unanswered within
    // the last kSilentFor.
    std::optional<std::string> text(xcb_timestamp_t time);
    bool pending() const { return m_asked.has_value(); }
    // When a pending read gives up on its owner.
    Clock::time_point deadline() const { return m_deadline; }
    // The owner did not answer in time: the read ends with no text, and that owner is not asked
    // again for kSilentFor.
    void give_up();
    // True once after a pending read ended (with text or without): the next text() has it.
    bool take_arrival() {
        const bool a = m_arrived;
        m_arrived = false;
        return a;
    }
    // The window that asks for and owns the selection now (the old one was destroyed, and the
    // selection with it): what we owned and a read under way went with it.
    void set_window(xcb_window_t window);
    // Takes the selection with this text; false when the server gave it to someone else.
    bool set_text(const std::string& text, xcb_timestamp_t time);
    // The program ends: when it owns the selection and a clipboard manager runs (the owner of
    // CLIPBOARD_MANAGER), the manager is asked to take a copy (SAVE_TARGETS, the freedesktop
    // clipboard-manager convention), and its requests are served until it says it is done,
    // until it takes the selection itself, or until kHandOverTime has passed: a silent manager
    // delays the end by no more than that. Other events meanwhile are dropped.
    void hand_over(xcb_timestamp_t time);
    static constexpr std::chrono::milliseconds kHandOverTime{2000};
    // SelectionRequest (another program asks for the text), SelectionClear (another program
    // took the selection) and SelectionNotify (the answer to our request); true when ev was one
    // of them.
    bool handle(const xcb_generic_event_t* ev);

private:
    enum Atom {
        CLIPBOARD,
        UTF8_STRING,
        TARGETS,
        TEXT,
        INCR,
        PROPERTY,
        TEXT_PLAIN_UTF8,
        SAVE_TARGETS,
        CLIPBOARD_MANAGER,
        SAVE_PROPERTY,
        ATOM_COUNT
    };
    bool intern();
    void ask(xcb_atom_t target);
    void answer(const xcb_selection_notify_event_t& n);
    void finish(std::optional<std::string> text);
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

    // The read under way: the target asked for, of which owner, since when.
    std::optional<xcb_atom_t> m_asked;
    xcb_window_t m_asked_owner = XCB_NONE;
    xcb_timestamp_t m_asked_time = XCB_CURRENT_TIME;
    Clock::time_point m_deadline{};
    bool m_arrived = false;
    bool m_answered = false;              // m_answer is for the next text()
    std::optional<std::string> m_answer;  // the last read's text, for the next text()
    // The owner that left a request unanswered, and until when it is left alone.
    xcb_window_t m_silent_owner = XCB_NONE;
    Clock::time_point m_silent_until{};
};

}  // namespace pm::x11
