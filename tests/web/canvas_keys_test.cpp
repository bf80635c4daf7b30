// The canvas host's key translation: a browser's KeyboardEvent code and key to virtual keys,
// characters, PC scan codes and modifier flags.
#include <gtest/gtest.h>

#include <pm/pmwin.h>

#include "pm/host/canvas/canvas_keys.h"

namespace {

using pm::canvas::kAlt;
using pm::canvas::kCtrl;
using pm::canvas::kShift;

struct KeyCase {
    const char* code;
    const char* key;
    uint32_t mods;
    USHORT vk;
    USHORT ch;
    UCHAR scan;
    USHORT modifiers;
};

// What each browser key event means to the window system.
const KeyCase kCases[] = {
    {"KeyA", "a", 0, 0, 'a', 0x1E, 0},
    {"KeyA", "A", kShift, 0, 'A', 0x1E, KC_SHIFT},
    {"KeyA", "a", kCtrl, 0, 'a', 0x1E, KC_CTRL},            // ctrl+a still carries the letter
    {"KeyQ", "a", 0, 0, 'a', 0x10, 0},                      // a French layout: the physical key stays Q
    {"Digit1", "!", kShift, 0, '!', 0x02, KC_SHIFT},
    {"Space", " ", 0, VK_SPACE, ' ', 0x39, 0},
    {"Enter", "Enter", 0, VK_NEWLINE, '\r', 0x1C, 0},
    {"ContextMenu", "ContextMenu", 0, VK_CONTEXTMENU, 0, 0x6A, 0},
    {"NumpadEnter", "Enter", 0, VK_ENTER, '\r', 0x5A, 0},
    {"Tab", "Tab", 0, VK_TAB, '\t', 0x0F, 0},
    {"Tab", "Tab", kShift, VK_BACKTAB, '\t', 0x0F, KC_SHIFT},
    {"Escape", "Escape", 0, VK_ESC, 0x1B, 0x01, 0},
    {"Backspace", "Backspace", 0, VK_BACKSPACE, 0x08, 0x0E, 0},
    {"F4", "F4", kAlt, VK_F4, 0, 0x3E, KC_ALT},
    {"F12", "F12", 0, VK_F12, 0, 0x58, 0},
    {"ArrowLeft", "ArrowLeft", 0, VK_LEFT, 0, 0x63, 0},
    {"Numpad4", "ArrowLeft", 0, VK_LEFT, 0, 0x4B, 0},       // the keypad without num lock
    {"Numpad4", "4", pm::canvas::kNumLock, 0, '4', 0x4B, 0},
    {"Delete", "Delete", 0, VK_DELETE, 0, 0x69, 0},
    {"ShiftLeft", "Shift", kShift, VK_SHIFT, 0, 0x2A, KC_SHIFT},
    {"ControlRight", "Control", kCtrl, VK_CTRL, 0, 0x5B, KC_CTRL},
    {"AltLeft", "Alt", kAlt, VK_ALT, 0, 0x38, KC_ALT},
    {"AltRight", "AltGraph", kAlt | kCtrl, VK_ALTGRAF, 0, 0x5E, KC_CTRL},  // AltGr is not Alt
    {"KeyE", "\xC3\xA9", 0, 0, 0xE9, 0x12, 0},               // é: Latin-1
    {"KeyE", "\xE2\x82\xAC", kAlt, 0, 0, 0x12, KC_ALT},     // €: beyond one byte
    {"KeyE", "Dead", 0, 0, 0, 0x12, 0},                     // a dead key gives no character
    {"", "Unidentified", 0, 0, 0, 0, 0},
    {"Fn", "ab", 0, 0, 0, 0, 0},                            // text of two characters is no character
};

TEST(CanvasKeys, TranslatesBrowserKeys) {
    for (const KeyCase& c : kCases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.key);
        const pm::canvas::KeyMeaning m = pm::canvas::translate_key(c.code, c.key, c.mods);
        EXPECT_EQ(m.vk, c.vk);
        EXPECT_EQ(m.ch, c.ch);
        EXPECT_EQ(m.scan, c.scan);
        EXPECT_EQ(m.modifiers, c.modifiers);
    }
}

}  // namespace
