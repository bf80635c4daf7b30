// Keyboard translation for the canvas host: a browser's KeyboardEvent (its `code`, the physical
// key; its `key`, what the layout makes of it) to our virtual keys, characters and PC scan codes.
// Pure functions, built natively too, so they are tested without a browser.
#pragma once

#include <cstdint>
#include <string_view>

#include <pm/pmdef.h>

namespace pm::canvas {

// The browser's modifier state at the time of a key event (KeyboardEvent's shiftKey, ctrlKey,
// altKey and getModifierState("NumLock")), as the page packs it.
enum KeyModifier : uint32_t {
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
    kNumLock = 8,
};

struct KeyMeaning {
    USHORT vk = 0;         // VK_*, 0 for a key that is only a character
    USHORT ch = 0;         // character code, 0 for a key that gives none
    UCHAR scan = 0;        // PC scan code of the physical key, 0 when it has none
    USHORT modifiers = 0;  // KC_SHIFT | KC_CTRL | KC_ALT
};

// code and key are KeyboardEvent.code and KeyboardEvent.key; mods is a set of KeyModifier bits.
KeyMeaning translate_key(std::string_view code, std::string_view key, uint32_t mods);

}  // namespace pm::canvas
