// Keyboard translation for the canvas host.
//
// Implementation notes:
// - Scan codes come from KeyboardEvent.code, which names the physical key whatever the layout,
//   and are those of the PC keyboard (set 1), with one byte each in 0x5A..0x69 for the keys a PC
//   sends behind 0xE0, as the SDL host numbers them (sdl_keys.cpp).
// - Virtual keys come from KeyboardEvent.key, what the layout says the key is, so a layout that
//   moves Escape or the arrows still gives the right VK_*. Enter on the main block is VK_NEWLINE,
//   Enter on the keypad VK_ENTER; shift+tab is VK_BACKTAB; "AltGraph" is VK_ALTGRAF. With num
//   lock off the browser already names the keypad's keys as cursor keys.
// - The character is the key's text when that is one code point that types a character by the
//   window system's one rule (base/utf8.h: the graphic characters of Latin-1); under Ctrl the browser still names the letter, so
//   ctrl+a carries 'a'. The few keys whose character is fixed (space, Enter, Tab, Backspace,
//   Escape) get it from the table.
#include "pm/host/canvas/canvas_keys.h"

#include <pm/pmwin.h>

#include "pm/base/utf8.h"
#include "pm/host/pc_keys.h"

namespace pm::canvas {

namespace {

struct VkEntry {
    std::string_view key;
    USHORT vk;
    USHORT ch;
};

// Keys with a virtual key, by KeyboardEvent.key; ch is the character the key always gives.
constexpr VkEntry k_virtual_keys[] = {
    {" ", VK_SPACE, ' '},          {"Enter", VK_NEWLINE, '\r'},  {"Escape", VK_ESC, 0x1B},
    {"Tab", VK_TAB, '\t'},         {"Backspace", VK_BACKSPACE, 0x08},
    {"F1", VK_F1, 0},              {"F2", VK_F2, 0},             {"F3", VK_F3, 0},
    {"F4", VK_F4, 0},              {"F5", VK_F5, 0},             {"F6", VK_F6, 0},
    {"F7", VK_F7, 0},              {"F8", VK_F8, 0},             {"F9", VK_F9, 0},
    {"F10", VK_F10, 0},            {"F11", VK_F11, 0},           {"F12", VK_F12, 0},
    {"ArrowLeft", VK_LEFT, 0},     {"ArrowRight", VK_RIGHT, 0},  {"ArrowUp", VK_UP, 0},
    {"ArrowDown", VK_DOWN, 0},     {"Home", VK_HOME, 0},         {"End", VK_END, 0},
    {"PageUp", VK_PAGEUP, 0},      {"PageDown", VK_PAGEDOWN, 0}, {"Insert", VK_INSERT, 0},
    {"Delete", VK_DELETE, 0},      {"Shift", VK_SHIFT, 0},       {"Control", VK_CTRL, 0},
    {"Alt", VK_ALT, 0},            {"AltGraph", VK_ALTGRAF, 0},  {"CapsLock", VK_CAPSLOCK, 0},
    {"NumLock", VK_NUMLOCK, 0},    {"ScrollLock", VK_SCRLLOCK, 0}, {"Pause", VK_PAUSE, 0},
    {"PrintScreen", VK_PRINTSCRN, 0},   {"ContextMenu", VK_CONTEXTMENU, 0},
};

}  // namespace

KeyMeaning translate_key(std::string_view code, std::string_view key, uint32_t mods) {
    KeyMeaning k;
    k.scan = scan_of_code(code);
    if (mods & kShift) k.modifiers |= KC_SHIFT;
    if (mods & kCtrl) k.modifiers |= KC_CTRL;
    if (mods & kAlt) k.modifiers |= KC_ALT;
    for (const VkEntry& e : k_virtual_keys)
        if (e.key == key) {
            k.vk = e.vk;
            k.ch = e.ch;
            break;
        }
    if (k.vk == VK_NEWLINE && code == "NumpadEnter") k.vk = VK_ENTER;
    if (k.vk == VK_TAB && (mods & kShift)) k.vk = VK_BACKTAB;
    // AltGr types characters: it is not Alt to the window system.
    if (k.vk == VK_ALTGRAF) k.modifiers &= USHORT(~KC_ALT);
    if (k.vk == 0) k.ch = typed_char_of_text(key);
    return k;
}

}  // namespace pm::canvas
