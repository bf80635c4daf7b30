// Keyboard translation for the SDL host: SDL's key codes and physical scan codes to our virtual
// keys, characters and PC scan codes. Pure functions, so they can be tested without a display.
#pragma once

#include <cstdint>
#include <string_view>

#include <SDL_keyboard.h>

#include <pm/pmdef.h>

namespace pm::sdl {

// What one key press means to the window system, before any text input is seen.
struct KeyMeaning {
    USHORT vk = 0;         // VK_*, 0 for a key that is only a character
    USHORT ch = 0;         // the character that the key always gives (space, enter, tab ...), else 0
    UCHAR scan = 0;        // PC scan code of the physical key, 0 when it has none
    USHORT modifiers = 0;  // KC_SHIFT | KC_CTRL | KC_ALT
};

// The virtual key, fixed character, scan code and modifier flags of a key. mod is SDL's modifier
// state at the time of the event (shift+tab is the back-tab key).
KeyMeaning translate_key(SDL_Keycode sym, SDL_Scancode code, uint16_t mod);

// The character a key gives when no text input arrives for it: the key code itself for printable
// ASCII (upper case under shift or caps lock for letters), so that ctrl+a still carries 'a'.
// 0 for every other key.
USHORT fallback_char(SDL_Keycode sym, uint16_t mod);

// Takes the first code point (or malformed piece) off the text of a text-input event and returns
// the character it types by the window system's rule (base/utf8.h), 0 for none.
USHORT take_text_char(std::string_view& text);

}  // namespace pm::sdl
