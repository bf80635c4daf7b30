// Key translation of the xkbcommon hosts (X11, Wayland), without a display. X key codes are the kernel's evdev codes
// plus 8; the expected virtual keys, characters and scan codes are those the SDL host gives for
// the same keys (see keys_test.cpp).
#include <gtest/gtest.h>

#include <array>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <pm/pmwin.h>

#include "pm/host/xkb/xkb_keys.h"

namespace {

using pm::xkb::KeyMeaning;

constexpr uint16_t kShift = pm::xkb::k_shift_mask;
constexpr uint16_t kCtrl = pm::xkb::k_control_mask;
constexpr uint16_t kAlt = pm::xkb::k_mod1_mask;
constexpr uint16_t kLock = pm::xkb::k_lock_mask;

struct KeyCase {
    const char* name;
    uint32_t sym;      // what the layout gives the key with the event's modifiers
    uint32_t keycode;  // X key code
    uint16_t state;    // modifiers before the event
    bool down;
    USHORT vk;
    USHORT ch;
    UCHAR scan;
    USHORT modifiers;
};

const KeyCase k_keys[] = {
    {"space", XKB_KEY_space, 65, 0, true, VK_SPACE, ' ', 0x39, 0},
    {"enter", XKB_KEY_Return, 36, 0, true, VK_NEWLINE, '\r', 0x1C, 0},
    {"keypad enter", XKB_KEY_KP_Enter, 104, 0, true, VK_ENTER, '\r', 0x5A, 0},
    {"escape", XKB_KEY_Escape, 9, 0, true, VK_ESC, 0x1B, 0x01, 0},
    {"tab", XKB_KEY_Tab, 23, 0, true, VK_TAB, '\t', 0x0F, 0},
    {"shift+tab", XKB_KEY_ISO_Left_Tab, 23, kShift, true, VK_BACKTAB, '\t', 0x0F, KC_SHIFT},
    {"shift+tab, a layout that keeps Tab", XKB_KEY_Tab, 23, kShift, true, VK_BACKTAB, '\t', 0x0F, KC_SHIFT},
    {"backspace", XKB_KEY_BackSpace, 22, 0, true, VK_BACKSPACE, 0x08, 0x0E, 0},
    {"f1", XKB_KEY_F1, 67, 0, true, VK_F1, 0, 0x3B, 0},
    {"alt+f4", XKB_KEY_F4, 70, kAlt, true, VK_F4, 0, 0x3E, KC_ALT},
    {"f10", XKB_KEY_F10, 76, 0, true, VK_F10, 0, 0x44, 0},
    {"f11", XKB_KEY_F11, 95, 0, true, VK_F11, 0, 0x57, 0},
    {"f12", XKB_KEY_F12, 96, 0, true, VK_F12, 0, 0x58, 0},
    {"menu", XKB_KEY_Menu, 135, 0, true, VK_CONTEXTMENU, 0, 0x6A, 0},
    {"left", XKB_KEY_Left, 113, 0, true, VK_LEFT, 0, 0x63, 0},
    {"right", XKB_KEY_Right, 114, 0, true, VK_RIGHT, 0, 0x64, 0},
    {"up", XKB_KEY_Up, 111, 0, true, VK_UP, 0, 0x61, 0},
    {"down", XKB_KEY_Down, 116, 0, true, VK_DOWN, 0, 0x66, 0},
    {"home", XKB_KEY_Home, 110, 0, true, VK_HOME, 0, 0x60, 0},
    {"end", XKB_KEY_End, 115, 0, true, VK_END, 0, 0x65, 0},
    {"page up", XKB_KEY_Prior, 112, 0, true, VK_PAGEUP, 0, 0x62, 0},
    {"page down", XKB_KEY_Next, 117, 0, true, VK_PAGEDOWN, 0, 0x67, 0},
    {"insert", XKB_KEY_Insert, 118, 0, true, VK_INSERT, 0, 0x68, 0},
    {"delete", XKB_KEY_Delete, 119, 0, true, VK_DELETE, 0, 0x69, 0},
    // A modifier key's own change is part of its event, as with SDL.
    {"left shift down", XKB_KEY_Shift_L, 50, 0, true, VK_SHIFT, 0, 0x2A, KC_SHIFT},
    {"left shift up", XKB_KEY_Shift_L, 50, kShift, false, VK_SHIFT, 0, 0x2A, 0},
    {"right ctrl down", XKB_KEY_Control_R, 105, 0, true, VK_CTRL, 0, 0x5B, KC_CTRL},
    {"left alt down", XKB_KEY_Alt_L, 64, 0, true, VK_ALT, 0, 0x38, KC_ALT},
    {"altgr", XKB_KEY_ISO_Level3_Shift, 108, 0, true, VK_ALTGRAF, 0, 0x5E, 0},
    {"letter a", XKB_KEY_a, 38, 0, true, 0, 'a', 0x1E, 0},
    {"shift+a", XKB_KEY_A, 38, kShift, true, 0, 'A', 0x1E, KC_SHIFT},
    {"caps lock a", XKB_KEY_A, 38, kLock, true, 0, 'A', 0x1E, 0},
    {"ctrl+a keeps its letter", XKB_KEY_a, 38, kCtrl, true, 0, 'a', 0x1E, KC_CTRL},
    {"letter z", XKB_KEY_z, 52, 0, true, 0, 'z', 0x2C, 0},
    {"ctrl+shift+m", XKB_KEY_M, 58, kCtrl | kShift, true, 0, 'M', 0x32, KC_CTRL | KC_SHIFT},
    {"digit 1", XKB_KEY_1, 10, 0, true, 0, '1', 0x02, 0},
    {"shift+1", XKB_KEY_exclam, 10, kShift, true, 0, '!', 0x02, KC_SHIFT},
    {"digit 0", XKB_KEY_0, 19, 0, true, 0, '0', 0x0B, 0},
    {"e acute", XKB_KEY_eacute, 26, 0, true, 0, 0xE9, 0x12, 0},
    {"euro: beyond one byte", XKB_KEY_EuroSign, 26, 0, true, 0, 0, 0x12, 0},
    // The keypad is digits with num lock and cursor keys without.
    {"keypad 7, num lock", XKB_KEY_KP_7, 79, 0x10, true, 0, '7', 0x47, 0},
    {"keypad 7", XKB_KEY_KP_Home, 79, 0, true, VK_HOME, 0, 0x47, 0},
    {"keypad 2", XKB_KEY_KP_Down, 88, 0, true, VK_DOWN, 0, 0x50, 0},
    {"keypad period", XKB_KEY_KP_Delete, 91, 0, true, VK_DELETE, 0, 0x53, 0},
    {"keypad 5", XKB_KEY_KP_Begin, 84, 0, true, 0, 0, 0x4C, 0},
    // A layout that puts another symbol on a physical key keeps the key's scan code.
    {"azerty a", XKB_KEY_a, 24, 0, true, 0, 'a', 0x10, 0},
    {"dead key", XKB_KEY_dead_acute, 34, 0, true, 0, 0, 0x1A, 0},
    {"no symbol", XKB_KEY_NoSymbol, 0, 0, true, 0, 0, 0, 0},
};

TEST(X11Keys, TranslatesVirtualKeyCharacterScanCodeAndModifiers) {
    for (const KeyCase& c : k_keys) {
        SCOPED_TRACE(c.name);
        const KeyMeaning m = pm::xkb::translate_key(c.sym, c.keycode, c.state, c.down);
        EXPECT_EQ(m.vk, c.vk);
        EXPECT_EQ(m.ch, c.ch);
        EXPECT_EQ(m.scan, c.scan);
        EXPECT_EQ(m.modifiers, c.modifiers);
    }
}

TEST(X11Keys, EveryPhysicalKeyOfThePcKeyboardHasItsOwnScanCode) {
    // Evdev codes of the main block, function keys and keypad (1 to 83, 86 to 88) and of the keys
    // the PC sends behind 0xE0. Two keys with one scan code would be one key to a program that
    // reads scan codes.
    std::vector<uint32_t> codes;
    for (uint32_t e = 1; e <= 83; ++e) codes.push_back(e);
    for (uint32_t e : {86u, 87u, 88u, 96u, 97u, 98u, 99u, 100u, 102u, 103u, 104u, 105u, 106u, 107u, 108u, 109u,
                       110u, 111u, 119u})
        codes.push_back(e);
    std::array<uint32_t, 256> seen{};
    for (uint32_t e : codes) {
        const UCHAR scan = pm::xkb::scan_code(e + 8);
        ASSERT_NE(scan, 0) << "evdev " << e;
        EXPECT_EQ(seen[scan], 0u) << "evdev " << e << " shares scan code " << int(scan) << " with evdev " << seen[scan];
        seen[scan] = e;
    }
    // Key codes below 8 do not exist; codes of keys a PC keyboard lacks have no scan code.
    EXPECT_EQ(pm::xkb::scan_code(0), 0);
    EXPECT_EQ(pm::xkb::scan_code(7), 0);
    EXPECT_EQ(pm::xkb::scan_code(125 + 8), 0);  // the left "Windows" key
    EXPECT_EQ(pm::xkb::scan_code(255), 0);
}

}  // namespace
