// The keys of the PC keyboard as the window system numbers them, one table for every host: each
// physical key by its standard name (the W3C's KeyboardEvent.code, as browsers give it), its
// one-byte PM scan code, and the number each platform gives the same key: the Linux evdev code
// (X key codes and Wayland's are that plus 8) and the USB usage id (SDL's scan codes). Every
// host's key translator finds the scan code of a key here, so a key is the same key whichever
// host it came through, and a script's "home" is the key a user presses for Home.
//
// Scan codes are the PC's set 1 for the main block, the function keys and the keypad; the keys a
// PC sends behind an 0xE0 prefix get one byte each in 0x5A..0x6A (keypad Enter 0x5A, the
// navigation block Home 0x60 .. Delete 0x69, Menu 0x6A), so every key has one byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pm {

struct PcKey {
    std::string_view code;  // KeyboardEvent.code
    uint8_t scan;           // PM scan code
    uint8_t evdev;          // Linux input event code, 0 for none
    uint8_t usb;            // USB HID usage id (keyboard page), 0 for none
};

inline constexpr PcKey k_pc_keys[] = {
    {"Escape", 0x01, 1, 41},          {"Digit1", 0x02, 2, 30},           {"Digit2", 0x03, 3, 31},
    {"Digit3", 0x04, 4, 32},          {"Digit4", 0x05, 5, 33},           {"Digit5", 0x06, 6, 34},
    {"Digit6", 0x07, 7, 35},          {"Digit7", 0x08, 8, 36},           {"Digit8", 0x09, 9, 37},
    {"Digit9", 0x0A, 10, 38},         {"Digit0", 0x0B, 11, 39},          {"Minus", 0x0C, 12, 45},
    {"Equal", 0x0D, 13, 46},          {"Backspace", 0x0E, 14, 42},       {"Tab", 0x0F, 15, 43},
    {"KeyQ", 0x10, 16, 20},           {"KeyW", 0x11, 17, 26},            {"KeyE", 0x12, 18, 8},
    {"KeyR", 0x13, 19, 21},           {"KeyT", 0x14, 20, 23},            {"KeyY", 0x15, 21, 28},
    {"KeyU", 0x16, 22, 24},           {"KeyI", 0x17, 23, 12},            {"KeyO", 0x18, 24, 18},
    {"KeyP", 0x19, 25, 19},           {"BracketLeft", 0x1A, 26, 47},     {"BracketRight", 0x1B, 27, 48},
    {"Enter", 0x1C, 28, 40},          {"ControlLeft", 0x1D, 29, 224},    {"KeyA", 0x1E, 30, 4},
    {"KeyS", 0x1F, 31, 22},           {"KeyD", 0x20, 32, 7},             {"KeyF", 0x21, 33, 9},
    {"KeyG", 0x22, 34, 10},           {"KeyH", 0x23, 35, 11},            {"KeyJ", 0x24, 36, 13},
    {"KeyK", 0x25, 37, 14},           {"KeyL", 0x26, 38, 15},            {"Semicolon", 0x27, 39, 51},
    {"Quote", 0x28, 40, 52},          {"Backquote", 0x29, 41, 53},       {"ShiftLeft", 0x2A, 42, 225},
    {"Backslash", 0x2B, 43, 49},      {"KeyZ", 0x2C, 44, 29},            {"KeyX", 0x2D, 45, 27},
    {"KeyC", 0x2E, 46, 6},            {"KeyV", 0x2F, 47, 25},            {"KeyB", 0x30, 48, 5},
    {"KeyN", 0x31, 49, 17},           {"KeyM", 0x32, 50, 16},            {"Comma", 0x33, 51, 54},
    {"Period", 0x34, 52, 55},         {"Slash", 0x35, 53, 56},           {"ShiftRight", 0x36, 54, 229},
    {"NumpadMultiply", 0x37, 55, 85}, {"AltLeft", 0x38, 56, 226},        {"Space", 0x39, 57, 44},
    {"CapsLock", 0x3A, 58, 57},       {"F1", 0x3B, 59, 58},              {"F2", 0x3C, 60, 59},
    {"F3", 0x3D, 61, 60},             {"F4", 0x3E, 62, 61},              {"F5", 0x3F, 63, 62},
    {"F6", 0x40, 64, 63},             {"F7", 0x41, 65, 64},              {"F8", 0x42, 66, 65},
    {"F9", 0x43, 67, 66},             {"F10", 0x44, 68, 67},             {"NumLock", 0x45, 69, 83},
    {"ScrollLock", 0x46, 70, 71},     {"Numpad7", 0x47, 71, 95},         {"Numpad8", 0x48, 72, 96},
    {"Numpad9", 0x49, 73, 97},        {"NumpadSubtract", 0x4A, 74, 86},  {"Numpad4", 0x4B, 75, 92},
    {"Numpad5", 0x4C, 76, 93},        {"Numpad6", 0x4D, 77, 94},         {"NumpadAdd", 0x4E, 78, 87},
    {"Numpad1", 0x4F, 79, 89},        {"Numpad2", 0x50, 80, 90},         {"Numpad3", 0x51, 81, 91},
    {"Numpad0", 0x52, 82, 98},        {"NumpadDecimal", 0x53, 83, 99},   {"IntlBackslash", 0x56, 86, 100},
    {"F11", 0x57, 87, 68},            {"F12", 0x58, 88, 69},
    // The keys a PC sends behind 0xE0, one byte each.
    {"NumpadEnter", 0x5A, 96, 88},    {"ControlRight", 0x5B, 97, 228},   {"NumpadDivide", 0x5C, 98, 84},
    {"PrintScreen", 0x5D, 99, 70},    {"AltRight", 0x5E, 100, 230},      {"Pause", 0x5F, 119, 72},
    {"Home", 0x60, 102, 74},          {"ArrowUp", 0x61, 103, 82},        {"PageUp", 0x62, 104, 75},
    {"ArrowLeft", 0x63, 105, 80},     {"ArrowRight", 0x64, 106, 79},     {"End", 0x65, 107, 77},
    {"ArrowDown", 0x66, 108, 81},     {"PageDown", 0x67, 109, 78},       {"Insert", 0x68, 110, 73},
    {"Delete", 0x69, 111, 76},        {"ContextMenu", 0x6A, 127, 101},
    // The ISO keyboard's key left of Enter, which USB numbers apart from the ANSI backslash.
    {"Backslash", 0x2B, 0, 50},
};

// The scan code of a key by its name, 0 for a name that is no key.
constexpr uint8_t scan_of_code(std::string_view code) {
    for (const PcKey& k : k_pc_keys)
        if (k.code == code) return k.scan;
    return 0;
}

// Scan codes by evdev code and by USB usage id, for a translator's table lookup.
constexpr std::array<uint8_t, 256> scans_by_evdev() {
    std::array<uint8_t, 256> t{};
    for (const PcKey& k : k_pc_keys)
        if (k.evdev) t[k.evdev] = k.scan;
    return t;
}
constexpr std::array<uint8_t, 256> scans_by_usb() {
    std::array<uint8_t, 256> t{};
    for (const PcKey& k : k_pc_keys)
        if (k.usb) t[k.usb] = k.scan;
    return t;
}

}  // namespace pm
