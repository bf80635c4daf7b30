// The SDL2 host's clipboard (sdl_clipboard.h).
//
// Implementation notes:
// - On X11 the selection is read on a connection of our own, with an unmapped InputOnly window
//   to receive the owner's answer: pm::x11::Clipboard asks, never waits, gives the owner
//   kAnswerTime and then leaves a silent owner alone for kSilentFor, as for the X11 host. SDL's
//   own read (SDL_GetClipboardText, SDL_HasClipboardText) is never called there: with another
//   owner it blocks for a second and then empties the desktop's clipboard.
// - Copying stays SDL's: SDL takes CLIPBOARD on a window of its own and answers other programs'
//   requests from its event loop, which runs whenever the program waits. After a copy SDL's
//   connection is synchronised and the owner asked on ours: while that window still owns the
//   selection, a paste is the text we gave SDL, from memory (the same as SDL would read back).
//   Without SDL's display at hand (windows mode with no window) the owner stays unknown, and our
//   copy is asked of SDL like any other owner's text: it answers within the next wait.
// - At the end SDL's window, and the selection with it, goes away with SDL. A copy of ours that it
//   still holds is taken over by our window with the same text, and handed to a clipboard
//   manager from there (x11::Clipboard::hand_over): the manager then keeps it for other
//   programs, as with the X11 host.
// - The selection's request time is CurrentTime: SDL's events carry SDL's ticks, not the
//   server's time, and SDL takes the selection with CurrentTime too.
// - A connection that cannot be made, or breaks, means no text from other programs (each paste
//   gives none at once); SDL's connection is the host's display, and its loss is SDL's to report.
#include "pm/host/sdl/sdl_clipboard.h"

#include <xcb/xcb.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pm/host/sdl/sdl_x11.h"
#include "pm/host/xclipboard/x11_clipboard.h"

namespace pm::sdl {

namespace {

// How often a wait looks for the answer on our connection while a read is pending.
constexpr int k_step_ms = 10;

}  // namespace

struct SdlClipboard::X {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_atom_t clipboard = XCB_NONE;
    std::unique_ptr<x11::Clipboard> reader;
    // SDL's window that took the selection at our last copy, and the text it holds for us.
    xcb_window_t sdl_owner = XCB_NONE;
    std::string copied;

    ~X() {
        reader.reset();
        if (c) xcb_disconnect(c);
    }
    // The selection's owner now; XCB_NONE for none (or when the server would not say).
    xcb_window_t owner() const {
        xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
        const xcb_window_t o = r ? r->owner : xcb_window_t(XCB_NONE);
        std::free(r);
        return o;
    }
};

SdlClipboard::SdlClipboard(std::string x_display) : m_x_display(std::move(x_display)) {}

SdlClipboard::~SdlClipboard() = default;

SdlClipboard::X* SdlClipboard::connection() {
    if (m_x) {
        if (!xcb_connection_has_error(m_x->c)) return m_x.get();
        m_x.reset();
        m_x_failed = true;
        m_answer_waiting = false;
    }
    if (m_x_failed || m_x_display.empty()) return nullptr;
    auto x = std::make_unique<X>();
    int screen_number = 0;
    x->c = xcb_connect(m_x_display.c_str(), &screen_number);
    if (xcb_connection_has_error(x->c)) {
        m_x_failed = true;
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x->c));
    for (int i = 0; i < screen_number && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem <= 0) {
        m_x_failed = true;
        return nullptr;
    }
    x->window = xcb_generate_id(x->c);
    xcb_create_window(x->c, XCB_COPY_FROM_PARENT, x->window, it.data->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    static constexpr char k_clipboard[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(x->c, xcb_intern_atom(x->c, 0, uint16_t(std::strlen(k_clipboard)), k_clipboard), nullptr);
    x->clipboard = a ? a->atom : xcb_atom_t(XCB_NONE);
    std::free(a);
    if (x->clipboard == XCB_NONE || xcb_connection_has_error(x->c)) {
        m_x_failed = true;
        return nullptr;
    }
    x->reader = std::make_unique<x11::Clipboard>(x->c, x->window);
    m_x = std::move(x);
    return m_x.get();
}

std::optional<std::string> SdlClipboard::sdl_text() const {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> SdlClipboard::text() {
    if (m_x_display.empty()) return sdl_text();
    X* x = connection();
    if (!x) return std::nullopt;
    if (x->sdl_owner != XCB_NONE && x->owner() == x->sdl_owner) {
        // Still ours: an answer that came meanwhile from an owner before us is old news.
        if (m_answer_waiting) {
            m_answer_waiting = false;
            x->reader->text(XCB_CURRENT_TIME);
        }
        if (x->copied.empty()) return std::nullopt;
        return x->copied;
    }
    m_answer_waiting = false;
    std::optional<std::string> text = x->reader->text(XCB_CURRENT_TIME);
    if (xcb_connection_has_error(x->c)) return std::nullopt;
    return text;
}

bool SdlClipboard::pending() const { return m_x && m_x->reader->pending(); }

bool SdlClipboard::set_text(const std::string& text, void* sdl_display) {
    if (SDL_SetClipboardText(text.c_str()) != 0) return false;
    if (m_x_display.empty()) return true;
    X* x = connection();
    if (!x) return true;
    x->sdl_owner = XCB_NONE;
    x->copied.clear();
    // Once SDL's connection has gone through to the server, its window owns the selection.
    if (!x11_sync(sdl_display)) return true;
    x->sdl_owner = x->owner();
    if (x->sdl_owner != XCB_NONE) x->copied = text;
    return true;
}

bool SdlClipboard::arrived() {
    if (!m_x) return false;
    X& x = *m_x;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(x.c)) {
        x.reader->handle(ev);
        std::free(ev);
    }
    if (xcb_connection_has_error(x.c)) {
        // The read can have no answer now; the next text() finds the connection gone.
        if (x.reader->pending()) x.reader->set_window(x.window);
    } else if (x.reader->pending() && x11::Clipboard::Clock::now() >= x.reader->deadline()) {
        x.reader->give_up();
    }
    if (!x.reader->take_arrival()) return false;
    m_answer_waiting = true;
    return true;
}

void SdlClipboard::hand_over() {
    if (!m_x || xcb_connection_has_error(m_x->c)) return;
    X& x = *m_x;
    if (x.sdl_owner == XCB_NONE || x.copied.empty() || x.owner() != x.sdl_owner) return;
    if (x.reader->set_text(x.copied, XCB_CURRENT_TIME)) x.reader->hand_over(XCB_CURRENT_TIME);
}

int SdlClipboard::wait_step() const {
    if (!pending()) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_x->reader->deadline() - x11::Clipboard::Clock::now()).count();
    if (left <= 0) return 0;
    return left < k_step_ms ? int(left) + 1 : k_step_ms;
}

}  // namespace pm::sdl
