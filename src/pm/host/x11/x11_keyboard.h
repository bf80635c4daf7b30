// The keyboard of an X display through xkbcommon: the user's layout, its key symbols and compose
// sequences, without an X input method.
#pragma once

#include <cstdint>
#include <memory>

#include <xcb/xcb.h>

namespace pm::x11 {

class Keyboard {
public:
    explicit Keyboard(xcb_connection_t* c);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Loads the layout from the server and turns on detectable auto-repeat (held keys send
    // presses only, no release between them). Done once; later calls are free. False when the
    // server has no XKB, in which case keys give no symbols.
    bool open();

    // What a key event gives. sym is the layout's symbol for the key with the event's modifiers
    // and group. For a press, compose says whether a compose sequence took it: Composing while a
    // sequence goes on (the key types nothing), Composed when it ends it (ch is the result, 0
    // when beyond one byte), and None for every other key.
    enum class Compose : uint8_t { None, Composing, Composed };
    struct Symbol {
        uint32_t sym = 0;
        Compose compose = Compose::None;
        uint16_t ch = 0;
    };
    Symbol key(uint8_t keycode, uint16_t state, bool down);

    // Takes the XKB events among the connection's events (a new layout, a changed map); false
    // for any other event.
    bool handle(const xcb_generic_event_t* ev);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace pm::x11
