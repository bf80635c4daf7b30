// The user's keyboard layout as xkbcommon keeps it: the keymap, its lookup state and the compose
// sequences of the user's locale. Shared by the hosts whose keyboard is xkbcommon's; each host
// brings the keymap its display gives (X11 asks the server's XKB; Wayland reads the compositor's
// keymap) and the modifiers and group of each key event.
#pragma once

#include <cstdint>
#include <memory>

struct xkb_context;
struct xkb_keymap;

namespace pm::xkb {

class Layout {
public:
    Layout();
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // The library's context, made on first use; null when xkbcommon cannot make one.
    xkb_context* context();

    // Takes a compiled keymap (and the reference to it), in place of the one before. False,
    // keeping the one before, for a null keymap or one whose state cannot be made.
    bool set_keymap(xkb_keymap* keymap);
    bool has_keymap() const;

    // Loads the compose table of a locale (null or empty: "C"); a locale without one simply
    // composes nothing.
    void load_compose(const char* locale);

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
    // keycode is the xkb key code, mods the real modifiers in effect (bits 0 to 7), group the
    // layout group in effect. Without a keymap every key gives no symbol.
    Symbol key(uint32_t keycode, uint32_t mods, uint32_t group, bool down);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace pm::xkb
