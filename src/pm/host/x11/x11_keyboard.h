// The keyboard of an X display through xkbcommon: the user's layout, its key symbols and compose
// sequences, without an X input method.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <xcb/xcb.h>

#include "pm/host/xkb/xkb_layout.h"

namespace pm::x11 {

class Keyboard {
public:
    // locale names the compose sequences to follow ("" for none: "C"); see HostSettings.
    Keyboard(xcb_connection_t* c, std::string locale);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Loads the layout from the server and turns on detectable auto-repeat (held keys send
    // presses only, no release between them). Done once; later calls are free. False when the
    // server has no XKB, in which case keys give no symbols.
    bool open();

    // What a key event gives: xkb::Layout's symbol and compose result for the key with the
    // modifiers and group of the event's state.
    using Compose = xkb::Layout::Compose;
    using Symbol = xkb::Layout::Symbol;
    Symbol key(uint8_t keycode, uint16_t state, bool down);

    // Takes the XKB events among the connection's events (a new layout, a changed map); false
    // for any other event.
    bool handle(const xcb_generic_event_t* ev);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace pm::x11
