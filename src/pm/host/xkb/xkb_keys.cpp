// Keyboard translation for the hosts whose keyboard is xkbcommon's (X11, Wayland).
//
// Implementation notes:
// - Virtual keys come from the key symbol, which is what the layout says the key is, so a layout
//   that moves Escape or the arrows still gives the right VK_*. The symbol is taken with the
//   event's modifiers, which is how X itself tells the keypad's digits (num lock on) from its
//   cursor keys (num lock off) and shift+Tab ("ISO_Left_Tab", the back-tab key) from Tab. Enter
//   on the main block is VK_NEWLINE, Enter on the keypad VK_ENTER. The right Alt key is Alt
//   where the layout calls it Alt; where the layout makes it AltGr ("ISO_Level3_Shift") it is
//   VK_ALTGRAF and sets no KC_ALT, so AltGr+q stays the character it types.
// - Scan codes are those of the PC keyboard (set 1). X key codes on Linux are the kernel's evdev
//   codes plus 8, and evdev numbers the main block, the function keys and the keypad by set 1
//   already. The keys that the PC sends behind an 0xE0 prefix get one byte each in 0x5A..0x69,
//   the way PM numbers them (keypad Enter 0x5A ... Delete 0x69), so that every key has one byte.
//   These are the same codes the SDL host gives.
// - Characters come from the key symbol too (xkbcommon's symbol-to-Unicode table), with the
//   event's shift level but without X's control transformation, so ctrl+a still carries 'a'. The
//   few keys whose character is fixed (space, Enter, Tab, Backspace, Escape) get it from the table.
#include "pm/host/xkb/xkb_keys.h"

#include <array>

#include <xkbcommon/xkbcommon.h>

#include <pm/pmwin.h>

#include "pm/base/utf8.h"
#include "pm/host/pc_keys.h"
#include "pm/host/xkb/xkb_library.h"

namespace pm::xkb {

namespace {

// PC scan codes by evdev code, from the one table of every host.
constexpr std::array<uint8_t, 256> k_scan = scans_by_evdev();

struct VkEntry {
    uint32_t sym;
    USHORT vk;
    USHORT ch;  // the character the key always gives, if any
};

constexpr VkEntry k_virtual_keys[] = {
    {XKB_KEY_space, VK_SPACE, ' '},
    {XKB_KEY_Return, VK_NEWLINE, '\r'},
    {XKB_KEY_KP_Enter, VK_ENTER, '\r'},
    {XKB_KEY_Escape, VK_ESC, 0x1B},
    {XKB_KEY_Tab, VK_TAB, '\t'},
    {XKB_KEY_ISO_Left_Tab, VK_BACKTAB, '\t'},
    {XKB_KEY_BackSpace, VK_BACKSPACE, 0x08},
    {XKB_KEY_F1, VK_F1, 0},
    {XKB_KEY_F2, VK_F2, 0},
    {XKB_KEY_F3, VK_F3, 0},
    {XKB_KEY_F4, VK_F4, 0},
    {XKB_KEY_F5, VK_F5, 0},
    {XKB_KEY_F6, VK_F6, 0},
    {XKB_KEY_F7, VK_F7, 0},
    {XKB_KEY_F8, VK_F8, 0},
    {XKB_KEY_F9, VK_F9, 0},
    {XKB_KEY_F10, VK_F10, 0},
    {XKB_KEY_F11, VK_F11, 0},
    {XKB_KEY_F12, VK_F12, 0},
    {XKB_KEY_Left, VK_LEFT, 0},
    {XKB_KEY_Right, VK_RIGHT, 0},
    {XKB_KEY_Up, VK_UP, 0},
    {XKB_KEY_Down, VK_DOWN, 0},
    {XKB_KEY_Home, VK_HOME, 0},
    {XKB_KEY_End, VK_END, 0},
    {XKB_KEY_Prior, VK_PAGEUP, 0},
    {XKB_KEY_Next, VK_PAGEDOWN, 0},
    {XKB_KEY_Insert, VK_INSERT, 0},
    {XKB_KEY_Delete, VK_DELETE, 0},
    // The keypad's cursor keys, which it gives when num lock is off.
    {XKB_KEY_KP_Left, VK_LEFT, 0},
    {XKB_KEY_KP_Right, VK_RIGHT, 0},
    {XKB_KEY_KP_Up, VK_UP, 0},
    {XKB_KEY_KP_Down, VK_DOWN, 0},
    {XKB_KEY_KP_Home, VK_HOME, 0},
    {XKB_KEY_KP_End, VK_END, 0},
    {XKB_KEY_KP_Prior, VK_PAGEUP, 0},
    {XKB_KEY_KP_Next, VK_PAGEDOWN, 0},
    {XKB_KEY_KP_Insert, VK_INSERT, 0},
    {XKB_KEY_KP_Delete, VK_DELETE, 0},
    {XKB_KEY_Shift_L, VK_SHIFT, 0},
    {XKB_KEY_Shift_R, VK_SHIFT, 0},
    {XKB_KEY_Control_L, VK_CTRL, 0},
    {XKB_KEY_Control_R, VK_CTRL, 0},
    {XKB_KEY_Alt_L, VK_ALT, 0},
    {XKB_KEY_Alt_R, VK_ALT, 0},
    {XKB_KEY_Meta_L, VK_ALT, 0},
    {XKB_KEY_Meta_R, VK_ALT, 0},
    {XKB_KEY_ISO_Level3_Shift, VK_ALTGRAF, 0},
    {XKB_KEY_Mode_switch, VK_ALTGRAF, 0},
    {XKB_KEY_Caps_Lock, VK_CAPSLOCK, 0},
    {XKB_KEY_Num_Lock, VK_NUMLOCK, 0},
    {XKB_KEY_Scroll_Lock, VK_SCRLLOCK, 0},
    {XKB_KEY_Pause, VK_PAUSE, 0},
    {XKB_KEY_Break, VK_BREAK, 0},
    {XKB_KEY_Print, VK_PRINTSCRN, 0},
    {XKB_KEY_Menu, VK_CONTEXTMENU, 0},
    {XKB_KEY_Sys_Req, VK_SYSRQ, 0},
};

}  // namespace

UCHAR scan_code(uint32_t keycode) {
    return keycode >= 8 && keycode - 8 < k_scan.size() ? k_scan[keycode - 8] : 0;
}

USHORT char_from_keysym(uint32_t keysym) {
    // 0 for a symbol that is no character.
    const Xkbcommon* x = xkbcommon();
    return x ? typed_char(x->xkb_keysym_to_utf32(keysym)) : 0;
}

USHORT char_from_composed(uint32_t keysym, std::string_view utf8) {
    return keysym != XKB_KEY_NoSymbol ? char_from_keysym(keysym) : typed_char_of_text(utf8);
}

KeyMeaning translate_key(uint32_t keysym, uint32_t keycode, uint16_t state, bool down) {
    KeyMeaning k;
    k.scan = scan_code(keycode);
    if (state & k_shift_mask) k.modifiers |= KC_SHIFT;
    if (state & k_control_mask) k.modifiers |= KC_CTRL;
    if (state & k_mod1_mask) k.modifiers |= KC_ALT;
    for (const VkEntry& e : k_virtual_keys) {
        if (e.sym == keysym) {
            k.vk = e.vk;
            k.ch = e.ch;
            break;
        }
    }
    // A modifier key's own change is not yet in the state X gives with its event.
    const USHORT own = k.vk == VK_SHIFT ? KC_SHIFT : k.vk == VK_CTRL ? KC_CTRL : k.vk == VK_ALT ? KC_ALT : 0;
    k.modifiers = USHORT(down ? k.modifiers | own : k.modifiers & ~own);
    if (k.vk == VK_TAB && (k.modifiers & KC_SHIFT)) k.vk = VK_BACKTAB;
    if (k.vk == 0) k.ch = char_from_keysym(keysym);
    return k;
}

}  // namespace pm::xkb
