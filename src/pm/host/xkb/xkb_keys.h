// Keyboard translation for the hosts whose keyboard is xkbcommon's (X11, Wayland): the layout's
// key symbol and the key code of one key event to our virtual keys, characters and PC scan codes.
// Pure functions, so they can be tested without a display; the layout itself is looked up in
// xkb_layout.cpp.
#pragma once

#include <cstdint>
#include <string_view>

#include <pm/pmdef.h>

namespace pm::xkb {

// What one key event means to the window system.
struct KeyMeaning {
    USHORT vk = 0;         // VK_*, 0 for a key that is only a character
    USHORT ch = 0;         // the character it types, 0 for none
    UCHAR scan = 0;        // PC scan code of the physical key, 0 when it has none
    USHORT modifiers = 0;  // KC_SHIFT | KC_CTRL | KC_ALT after the event
};

// The real modifier bits, as an X key event's state carries them (xkbcommon numbers a keymap's
// Shift, Lock, Control and Mod1 the same way).
inline constexpr uint16_t k_shift_mask = 1 << 0;
inline constexpr uint16_t k_lock_mask = 1 << 1;
inline constexpr uint16_t k_control_mask = 1 << 2;
inline constexpr uint16_t k_mod1_mask = 1 << 3;  // Alt on every layout X ships

// The meaning of a key press (down) or release. keysym is what the layout gives the key with the
// event's modifiers and group (shift+1 is "exclam", the keypad's 7 without num lock "KP_Home");
// keycode is the xkb key code (the evdev code plus 8, as X numbers keys); state is the event's core modifier mask, which X takes before the
// event, so a modifier key's own press or release is added here.
KeyMeaning translate_key(uint32_t keysym, uint32_t keycode, uint16_t state, bool down);

// The PC scan code of an xkb key code (the evdev code plus 8, as every X server on Linux and
// every Wayland compositor's keymap numbers keys), 0 for a key that has none.
UCHAR scan_code(uint32_t keycode);

// The character code of a key symbol by the window system's one rule (base/utf8.h): a graphic
// character of Latin-1 as it is, 0 for a symbol that types nothing, a control, or a character
// beyond Latin-1 (the window system's character codes are one byte wide).
USHORT char_from_keysym(uint32_t keysym);

// The character a finished compose sequence types: its one symbol's when it has one (keysym is
// not XKB_KEY_NoSymbol), else its text's when that is one code point, by the same rule.
USHORT char_from_composed(uint32_t keysym, std::string_view utf8);

}  // namespace pm::xkb
