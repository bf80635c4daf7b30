// The SDL2 host's clipboard: SDL's, except that on X11 another program's text is read without
// waiting for it. SDL2's own read there waits up to a second for the owner, pumping SDL's events,
// and then takes the selection with empty text, destroying the owner's; so the selection is read
// beneath SDL instead, on an X connection of our own (pm::x11::Clipboard), and SDL never asked.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pm::sdl {

class SdlClipboard {
public:
    // x_display: the X display SDL's video driver is on (DISPLAY), or "" when SDL is not on X11:
    // then every call is SDL's own. The X connection is made at the first read or copy.
    explicit SdlClipboard(std::string x_display);
    ~SdlClipboard();
    SdlClipboard(const SdlClipboard&) = delete;
    SdlClipboard& operator=(const SdlClipboard&) = delete;

    // The clipboard's text, never waiting for another program on X11 (host.h's clipboard_text):
    // what we copied while SDL still holds the selection for us; otherwise the owner is asked and
    // the read is pending() until arrived(). nullopt also when the X connection cannot be made.
    std::optional<std::string> text();
    bool pending() const;
    // Copies through SDL, which holds the selection and serves it to other programs from its own
    // event loop. sdl_display: SDL's X display (sdl_x11.h), for knowing the selection's owner
    // window; null when there is none, and our copy is then asked of SDL like any owner's.
    bool set_text(const std::string& text, void* sdl_display);
    // Takes what came on our connection: true once when a pending read ended, with its answer
    // or because its owner let its time pass (that owner is then left alone for a while); the
    // next text() gives the answer.
    bool arrived();
    // How long a wait may sleep before arrived() must be asked again, in milliseconds: short
    // steps until the owner's time is up; -1 when no read is pending. SDL sleeps on its own
    // connection alone, so the answer on ours is looked for between its waits.
    int wait_step() const;
    // The program ends: while SDL's window still holds our copy and a clipboard manager runs,
    // the selection is taken onto our window and the manager given a copy there (bounded, as
    // pm::x11::Clipboard::hand_over has it), for SDL would let it go with its window.
    void hand_over();

private:
    struct X;
    X* connection();
    std::optional<std::string> sdl_text() const;

    std::string m_x_display;
    std::unique_ptr<X> m_x;
    bool m_x_failed = false;  // the connection could not be made, or broke: no more tries
    bool m_answer_waiting = false;  // a read ended: the next text() gives its answer
};

}  // namespace pm::sdl
