// Keyboard translation for the SDL host.
//
// Implementation notes:
// - Virtual keys come from SDL's key code (what the layout says the key is), so a layout that
//   moves Escape or the arrows still gives the right VK_*. Enter on the main block is VK_NEWLINE,
//   Enter on the keypad VK_ENTER; shift+tab is VK_BACKTAB. The right Alt key is Alt (KC_ALT) on
//   layouts that call it Alt; where the layout makes it AltGr (SDL's "mode" key) it is
//   VK_ALTGRAF and sets no KC_ALT, so AltGr+q stays the character it types.
// - Scan codes are those of the PC keyboard (set 1) for the main block, the function keys and the
//   keypad. The keys that the PC sends with an 0xE0 prefix get one byte each in 0x5A..0x69, the
//   way PM numbers them (keypad Enter 0x5A ... Delete 0x69), so that every key has one byte.
//   They come from SDL's scan code, which names the physical key whatever the layout.
// - Characters come from SDL's text input (see sdl_host.cpp), each code point by the window
//   system's one rule (base/utf8.h). The few keys whose character is
//   fixed (space, Enter, Tab, Backspace, Escape) get it here, because SDL sends no text for
//   control characters.
#include "pm/host/sdl/sdl_keys.h"

#include <array>

#include <pm/pmwin.h>

#include "pm/base/utf8.h"
#include "pm/host/pc_keys.h"

namespace pm::sdl {

namespace {

// PC scan codes by SDL scan code (SDL's are USB usage ids, all below 256 for these keys), from
// the one table of every host.
constexpr std::array<uint8_t, 256> k_scan = scans_by_usb();

struct VkEntry {
    SDL_Keycode sym;
    USHORT vk;
    USHORT ch;
};

// Keys with a virtual key; ch is the character the key always gives, if any.
constexpr VkEntry k_virtual_keys[] = {
    {SDLK_SPACE, VK_SPACE, ' '},
    {SDLK_RETURN, VK_NEWLINE, '\r'},
    {SDLK_RETURN2, VK_NEWLINE, '\r'},
    {SDLK_KP_ENTER, VK_ENTER, '\r'},
    {SDLK_ESCAPE, VK_ESC, 0x1B},
    {SDLK_TAB, VK_TAB, '\t'},
    {SDLK_BACKSPACE, VK_BACKSPACE, 0x08},
    {SDLK_F1, VK_F1, 0},
    {SDLK_F2, VK_F2, 0},
    {SDLK_F3, VK_F3, 0},
    {SDLK_F4, VK_F4, 0},
    {SDLK_F5, VK_F5, 0},
    {SDLK_F6, VK_F6, 0},
    {SDLK_F7, VK_F7, 0},
    {SDLK_F8, VK_F8, 0},
    {SDLK_F9, VK_F9, 0},
    {SDLK_F10, VK_F10, 0},
    {SDLK_F11, VK_F11, 0},
    {SDLK_F12, VK_F12, 0},
    {SDLK_LEFT, VK_LEFT, 0},
    {SDLK_RIGHT, VK_RIGHT, 0},
    {SDLK_UP, VK_UP, 0},
    {SDLK_DOWN, VK_DOWN, 0},
    {SDLK_HOME, VK_HOME, 0},
    {SDLK_END, VK_END, 0},
    {SDLK_PAGEUP, VK_PAGEUP, 0},
    {SDLK_PAGEDOWN, VK_PAGEDOWN, 0},
    {SDLK_INSERT, VK_INSERT, 0},
    {SDLK_DELETE, VK_DELETE, 0},
    {SDLK_LSHIFT, VK_SHIFT, 0},
    {SDLK_RSHIFT, VK_SHIFT, 0},
    {SDLK_LCTRL, VK_CTRL, 0},
    {SDLK_RCTRL, VK_CTRL, 0},
    {SDLK_LALT, VK_ALT, 0},
    {SDLK_RALT, VK_ALT, 0},
    {SDLK_MODE, VK_ALTGRAF, 0},
    {SDLK_CAPSLOCK, VK_CAPSLOCK, 0},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, 0},
    {SDLK_SCROLLLOCK, VK_SCRLLOCK, 0},
    {SDLK_PAUSE, VK_PAUSE, 0},
    {SDLK_PRINTSCREEN, VK_PRINTSCRN, 0},
    {SDLK_APPLICATION, VK_CONTEXTMENU, 0},
    {SDLK_SYSREQ, VK_SYSRQ, 0},
};

// The keypad's cursor keys, when num lock is off.
constexpr VkEntry k_keypad_cursor[] = {
    {SDLK_KP_7, VK_HOME, 0},   {SDLK_KP_8, VK_UP, 0},      {SDLK_KP_9, VK_PAGEUP, 0},
    {SDLK_KP_4, VK_LEFT, 0},   {SDLK_KP_6, VK_RIGHT, 0},   {SDLK_KP_1, VK_END, 0},
    {SDLK_KP_2, VK_DOWN, 0},   {SDLK_KP_3, VK_PAGEDOWN, 0}, {SDLK_KP_0, VK_INSERT, 0},
    {SDLK_KP_PERIOD, VK_DELETE, 0},
};

}  // namespace

KeyMeaning translate_key(SDL_Keycode sym, SDL_Scancode code, uint16_t mod) {
    KeyMeaning k;
    if (code >= 0 && size_t(code) < k_scan.size()) k.scan = k_scan[size_t(code)];
    if (mod & KMOD_SHIFT) k.modifiers |= KC_SHIFT;
    if (mod & KMOD_CTRL) k.modifiers |= KC_CTRL;
    if (mod & KMOD_ALT) k.modifiers |= KC_ALT;
    for (const VkEntry& e : k_virtual_keys) {
        if (e.sym == sym) {
            k.vk = e.vk;
            k.ch = e.ch;
            break;
        }
    }
    if (k.vk == VK_TAB && (mod & KMOD_SHIFT)) k.vk = VK_BACKTAB;
    // Without num lock the keypad is a second set of cursor keys.
    if (k.vk == 0 && !(mod & KMOD_NUM)) {
        for (const VkEntry& e : k_keypad_cursor) {
            if (e.sym == sym) {
                k.vk = e.vk;
                break;
            }
        }
    }
    return k;
}

USHORT fallback_char(SDL_Keycode sym, uint16_t mod) {
    if (sym < 0x20 || sym > 0x7E) return 0;
    if (sym >= 'a' && sym <= 'z') {
        const bool upper = ((mod & KMOD_SHIFT) != 0) != ((mod & KMOD_CAPS) != 0);
        return USHORT(upper ? sym - 'a' + 'A' : sym);
    }
    return USHORT(sym);
}

USHORT take_text_char(std::string_view& text) {
    const Utf8Char c = decode_utf8(text);
    text.remove_prefix(c.length);
    return c.well_formed ? typed_char(c.code_point) : 0;
}

}  // namespace pm::sdl
