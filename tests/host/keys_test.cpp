// Key translation of the SDL host, without a display.
#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include <pm/pmwin.h>

#include "pm/host/sdl/sdl_keys.h"

namespace {

using pm::sdl::KeyMeaning;

// One row of the table below: sym, code and mod go into translate_key, and vk, ch, scan and
// modifiers are what must come out. The name serves only to identify the row in a failure.
struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode code;
    uint16_t mod;
    // 0 means the key has no virtual key, as for letters and digits. The value can depend on mod
    // as well as sym: Tab gives VK_TAB, but VK_BACKTAB with shift held.
    USHORT vk;
    // Stays 0 for letters and digits, even though they type something; translate_key gives a
    // character only for keys such as space, enter and tab.
    USHORT ch;
    // Follows code, not sym: SDLK_a gives 0x1E on SDL_SCANCODE_A but 0x10 on SDL_SCANCODE_Q.
    UCHAR scan;
    // KC_ bits, which do not tell left from right: KMOD_LCTRL | KMOD_RSHIFT becomes KC_CTRL |
    // KC_SHIFT. Num lock and KMOD_MODE leave it 0.
    USHORT modifiers;
};

const KeyCase k_keys[] = {
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, VK_SPACE, ' ', 0x39, 0},
    {"enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, VK_NEWLINE, '\r', 0x1C, 0},
    {"keypad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, VK_ENTER, '\r', 0x5A, 0},
    {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, VK_ESC, 0x1B, 0x01, 0},
    {"tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, VK_TAB, '\t', 0x0F, 0},
    {"shift+tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, VK_BACKTAB, '\t', 0x0F, KC_SHIFT},
    {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, VK_BACKSPACE, 0x08, 0x0E, 0},
    {"f1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, VK_F1, 0, 0x3B, 0},
    {"alt+f4", SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, VK_F4, 0, 0x3E, KC_ALT},
    {"f10", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, VK_F10, 0, 0x44, 0},
    {"f11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, VK_F11, 0, 0x57, 0},
    {"f12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, VK_F12, 0, 0x58, 0},
    {"menu", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, KMOD_NONE, VK_CONTEXTMENU, 0, 0x6A, 0},
    {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, VK_LEFT, 0, 0x63, 0},
    {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, VK_RIGHT, 0, 0x64, 0},
    {"up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, VK_UP, 0, 0x61, 0},
    {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, VK_DOWN, 0, 0x66, 0},
    {"home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, VK_HOME, 0, 0x60, 0},
    {"end", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, VK_END, 0, 0x65, 0},
    {"page up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, VK_PAGEUP, 0, 0x62, 0},
    {"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, VK_PAGEDOWN, 0, 0x67, 0},
    {"insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, VK_INSERT, 0, 0x68, 0},
    {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, VK_DELETE, 0, 0x69, 0},
    {"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, VK_SHIFT, 0, 0x2A, KC_SHIFT},
    {"right ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, VK_CTRL, 0, 0x5B, KC_CTRL},
    {"left alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, VK_ALT, 0, 0x38, KC_ALT},
    {"altgr", SDLK_MODE, SDL_SCANCODE_RALT, KMOD_MODE, VK_ALTGRAF, 0, 0x5E, 0},
    {"letter a", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 0, 0, 0x1E, 0},
    {"letter z", SDLK_z, SDL_SCANCODE_Z, KMOD_NONE, 0, 0, 0x2C, 0},
    {"ctrl+shift+m", SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL | KMOD_RSHIFT, 0, 0, 0x32, KC_CTRL | KC_SHIFT},
    {"digit 1", SDLK_1, SDL_SCANCODE_1, KMOD_NONE, 0, 0, 0x02, 0},
    {"digit 0", SDLK_0, SDL_SCANCODE_0, KMOD_NONE, 0, 0, 0x0B, 0},
    // The keypad is digits with num lock and cursor keys without.
    {"keypad 7, num lock", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, 0, 0, 0x47, 0},
    {"keypad 7", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, VK_HOME, 0, 0x47, 0},
    {"keypad 2", SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, VK_DOWN, 0, 0x50, 0},
    {"keypad period", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, VK_DELETE, 0, 0x53, 0},
    // A layout that puts another key code on a physical key keeps the key's scan code.
    {"azerty a", SDLK_a, SDL_SCANCODE_Q, KMOD_NONE, 0, 0, 0x10, 0},
    {"unknown key", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KMOD_NONE, 0, 0, 0, 0},
};

TEST(SdlKeys, TranslatesVirtualKeyCharacterScanCodeAndModifiers) {
    for (const KeyCase& c : k_keys) {
        // The checks below do not stop the loop, so one run reports every failing row, each under
        // its name.
        SCOPED_TRACE(c.name);
        const KeyMeaning m = pm::sdl::translate_key(c.sym, c.code, c.mod);
        EXPECT_EQ(m.vk, c.vk);
        EXPECT_EQ(m.ch, c.ch);
        EXPECT_EQ(m.scan, c.scan);
        EXPECT_EQ(m.modifiers, c.modifiers);
    }
}

// Walks a run of SDL scan codes and notes in seen which one first produced each result. An entry
// of 0 means not yet taken, which works because the walk starts above SDL_SCANCODE_UNKNOWN, whose
// value is 0.
TEST(SdlKeys, EveryPhysicalKeyOfTheMainBlockHasItsOwnScanCode) {
    // Two keys with one scan code would be one key to a program that reads scan codes.
    std::array<int, 256> seen{};
    // Relies on SDL numbering these keys consecutively. The shift, ctrl and alt keys lie above
    // this range and are not covered here.
    for (int code = SDL_SCANCODE_A; code <= SDL_SCANCODE_KP_PERIOD; ++code) {
        if (code == SDL_SCANCODE_NONUSHASH) continue;  // the ISO keyboard's key in the backslash place
        // With no key code and no modifiers, the scan code can come only from the physical key.
        const KeyMeaning m = pm::sdl::translate_key(SDLK_UNKNOWN, SDL_Scancode(code), KMOD_NONE);
        // 0 is the result for an unknown key, so the test stops here rather than record it as a
        // scan code in seen.
        ASSERT_NE(m.scan, 0) << SDL_GetScancodeName(SDL_Scancode(code));
        EXPECT_EQ(seen[m.scan], 0) << SDL_GetScancodeName(SDL_Scancode(code)) << " shares scan code "
                                   << int(m.scan) << " with " << SDL_GetScancodeName(SDL_Scancode(seen[m.scan]));
        seen[m.scan] = code;
    }
}

// Shift and caps lock cancel out, so SDLK_a with both is 'a', and ctrl does not turn a letter into
// a control code. Return and Delete have key codes in the ASCII range (13 and 127) but are not
// printable, so they give 0.
TEST(SdlKeys, FallbackCharacterIsThePrintableKeyCode) {
    struct Case {
        SDL_Keycode sym;
        uint16_t mod;
        USHORT ch;
    } cases[] = {
        {SDLK_a, KMOD_NONE, 'a'},          {SDLK_a, KMOD_LCTRL, 'a'},  {SDLK_a, KMOD_LSHIFT, 'A'},
        {SDLK_a, KMOD_CAPS, 'A'},          {SDLK_a, KMOD_CAPS | KMOD_LSHIFT, 'a'},
        {SDLK_1, KMOD_LCTRL, '1'},         {SDLK_SLASH, KMOD_NONE, '/'}, {SDLK_F1, KMOD_NONE, 0},
        {SDLK_LEFT, KMOD_NONE, 0},         {SDLK_RETURN, KMOD_NONE, 0},  {SDLK_DELETE, KMOD_NONE, 0},
        {SDLK_KP_1, KMOD_NUM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        // Several rows share SDLK_a, so the modifiers are needed to tell which one failed.
        EXPECT_EQ(pm::sdl::fallback_char(c.sym, c.mod), c.ch) << "mod " << c.mod;
    }
}

TEST(SdlKeys, TextInputTypesEachCodePointByTheOneRule) {
    // What each step of the host's loop over one text-input event takes and types.
    struct Case {
        std::string_view text;
        std::vector<USHORT> chars;  // one entry a step, 0 where the step types nothing
    } const cases[] = {
        {"", {}},
        {"a", {'a'}},
        {"ab", {'a', 'b'}},
        {"\xC3\xA9x", {0xE9, 'x'}},            // é
        {"\xE2\x82\xAC!", {0, '!'}},           // € is beyond the code page
        {"\xF0\x9F\x98\x80", {0}},             // an emoji
        {"\xC3(", {0, '('}},                   // cut short by an ASCII byte
        {"\xED\xA0\x80", {0, 0, 0}},            // a surrogate: three malformed pieces
        {"\xC2\x85", {0}},                      // a C1 control
    };
    for (const Case& c : cases) {
        std::string_view t = c.text;
        std::vector<USHORT> got;
        while (!t.empty()) got.push_back(pm::sdl::take_text_char(t));
        EXPECT_EQ(got, c.chars) << ::testing::PrintToString(std::string(c.text));
    }
}

}  // namespace
