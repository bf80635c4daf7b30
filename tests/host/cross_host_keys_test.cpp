// One keyboard through every host: each physical key, as the X11 host (xkbcommon), the SDL host,
// the browser's canvas and a headless script meet it, gives the same virtual key, scan code and
// character in all four. The layout is a US one.
#include <gtest/gtest.h>

#include <SDL.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <string>
#include <vector>

#include <pm/pmwin.h>

#include "pm/host/canvas/canvas_keys.h"
#include "pm/host/headless/script.h"
#include "pm/host/sdl/sdl_keys.h"
#include "pm/base/utf8.h"
#include "pm/host/xkb/xkb_keys.h"

namespace {

struct PhysicalKey {
    const char* script;     // the script's name of the key
    uint32_t keysym;        // what X's US layout gives it
    uint32_t evdev;         // its Linux key code
    SDL_Keycode sdl_sym;    // what SDL's US layout gives it
    SDL_Scancode sdl_code;  // SDL's physical key
    const char* code;       // the browser's KeyboardEvent.code
    const char* key;        // the browser's KeyboardEvent.key
    USHORT vk;
    USHORT ch;
    UCHAR scan;
};

const PhysicalKey k_keys[] = {
    {"a", XKB_KEY_a, 30, SDLK_a, SDL_SCANCODE_A, "KeyA", "a", 0, 'a', 0x1E},
    {"z", XKB_KEY_z, 44, SDLK_z, SDL_SCANCODE_Z, "KeyZ", "z", 0, 'z', 0x2C},
    {"1", XKB_KEY_1, 2, SDLK_1, SDL_SCANCODE_1, "Digit1", "1", 0, '1', 0x02},
    {"0", XKB_KEY_0, 11, SDLK_0, SDL_SCANCODE_0, "Digit0", "0", 0, '0', 0x0B},
    {"space", XKB_KEY_space, 57, SDLK_SPACE, SDL_SCANCODE_SPACE, "Space", " ", VK_SPACE, ' ', 0x39},
    {"enter", XKB_KEY_Return, 28, SDLK_RETURN, SDL_SCANCODE_RETURN, "Enter", "Enter", VK_NEWLINE, '\r', 0x1C},
    {"esc", XKB_KEY_Escape, 1, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "Escape", "Escape", VK_ESC, 0x1B, 0x01},
    {"tab", XKB_KEY_Tab, 15, SDLK_TAB, SDL_SCANCODE_TAB, "Tab", "Tab", VK_TAB, '\t', 0x0F},
    {"backspace", XKB_KEY_BackSpace, 14, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "Backspace", "Backspace",
     VK_BACKSPACE, 0x08, 0x0E},
    {"f1", XKB_KEY_F1, 59, SDLK_F1, SDL_SCANCODE_F1, "F1", "F1", VK_F1, 0, 0x3B},
    {"f10", XKB_KEY_F10, 68, SDLK_F10, SDL_SCANCODE_F10, "F10", "F10", VK_F10, 0, 0x44},
    {"f12", XKB_KEY_F12, 88, SDLK_F12, SDL_SCANCODE_F12, "F12", "F12", VK_F12, 0, 0x58},
    {"home", XKB_KEY_Home, 102, SDLK_HOME, SDL_SCANCODE_HOME, "Home", "Home", VK_HOME, 0, 0x60},
    {"up", XKB_KEY_Up, 103, SDLK_UP, SDL_SCANCODE_UP, "ArrowUp", "ArrowUp", VK_UP, 0, 0x61},
    {"pgup", XKB_KEY_Prior, 104, SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, "PageUp", "PageUp", VK_PAGEUP, 0, 0x62},
    {"left", XKB_KEY_Left, 105, SDLK_LEFT, SDL_SCANCODE_LEFT, "ArrowLeft", "ArrowLeft", VK_LEFT, 0, 0x63},
    {"right", XKB_KEY_Right, 106, SDLK_RIGHT, SDL_SCANCODE_RIGHT, "ArrowRight", "ArrowRight", VK_RIGHT, 0, 0x64},
    {"end", XKB_KEY_End, 107, SDLK_END, SDL_SCANCODE_END, "End", "End", VK_END, 0, 0x65},
    {"down", XKB_KEY_Down, 108, SDLK_DOWN, SDL_SCANCODE_DOWN, "ArrowDown", "ArrowDown", VK_DOWN, 0, 0x66},
    {"pgdn", XKB_KEY_Next, 109, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, "PageDown", "PageDown", VK_PAGEDOWN, 0, 0x67},
    {"insert", XKB_KEY_Insert, 110, SDLK_INSERT, SDL_SCANCODE_INSERT, "Insert", "Insert", VK_INSERT, 0, 0x68},
    {"delete", XKB_KEY_Delete, 111, SDLK_DELETE, SDL_SCANCODE_DELETE, "Delete", "Delete", VK_DELETE, 0, 0x69},
    {"menu", XKB_KEY_Menu, 127, SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, "ContextMenu", "ContextMenu",
     VK_CONTEXTMENU, 0, 0x6A},
    {"shift", XKB_KEY_Shift_L, 42, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, "ShiftLeft", "Shift", VK_SHIFT, 0, 0x2A},
    {"ctrl", XKB_KEY_Control_L, 29, SDLK_LCTRL, SDL_SCANCODE_LCTRL, "ControlLeft", "Control", VK_CTRL, 0, 0x1D},
    {"alt", XKB_KEY_Alt_L, 56, SDLK_LALT, SDL_SCANCODE_LALT, "AltLeft", "Alt", VK_ALT, 0, 0x38},
};

struct Meaning {
    USHORT vk, ch;
    UCHAR scan;
    bool operator==(const Meaning&) const = default;
};

void PrintTo(const Meaning& m, std::ostream* os) {
    *os << "vk=0x" << std::hex << m.vk << " ch=0x" << m.ch << " scan=0x" << int(m.scan);
}

TEST(CrossHostKeys, EachPhysicalKeyIsTheSameKeyThroughEveryHost) {
    for (const PhysicalKey& k : k_keys) {
        SCOPED_TRACE(k.script);
        const Meaning want{k.vk, k.ch, k.scan};

        const pm::xkb::KeyMeaning x = pm::xkb::translate_key(k.keysym, k.evdev + 8, 0, true);
        EXPECT_EQ((Meaning{x.vk, x.ch, x.scan}), want) << "the X11 host";

        // SDL's character comes with its text input; without one, from the key itself.
        const pm::sdl::KeyMeaning s = pm::sdl::translate_key(k.sdl_sym, k.sdl_code, KMOD_NONE);
        const USHORT sdl_ch = s.ch || s.vk ? s.ch : pm::sdl::fallback_char(k.sdl_sym, KMOD_NONE);
        EXPECT_EQ((Meaning{s.vk, sdl_ch, s.scan}), want) << "the SDL host";

        const pm::canvas::KeyMeaning c = pm::canvas::translate_key(k.code, k.key, 0);
        EXPECT_EQ((Meaning{c.vk, c.ch, c.scan}), want) << "the browser's canvas";

        const std::optional<pm::KeySpec> p = pm::parse_key(k.script);
        ASSERT_TRUE(p) << "a script";
        EXPECT_EQ((Meaning{p->vk, p->ch, p->scan}), want) << "a script";
        EXPECT_EQ(pm::scan_code_of(k.vk, k.ch), k.scan) << "a script's scan code of the key";
    }
}

// One typed text through every host that takes characters from text: the X11 host's key symbol
// for it and its compose sequence's result, the SDL host's text input, the browser's
// KeyboardEvent.key. Each gives the same character, by the one rule (base/utf8.h).
TEST(CrossHostKeys, EachTypedTextIsTheSameCharacterThroughEveryHost) {
    struct Case {
        std::string_view text;
        USHORT ch;
    } const cases[] = {
        {"a", 'a'},
        {"Q", 'Q'},
        {"~", '~'},
        {" ", ' '},
        {"\xC2\xA0", 0xA0},          // no-break space, the first of Latin-1's upper half
        {"\xC3\xA9", 0xE9},          // é
        {"\xC3\x9F", 0xDF},          // ß
        {"\xC3\xBF", 0xFF},          // ÿ, the last
        {"\xC2\x85", 0},             // a C1 control types nothing
        {"\xC4\x80", 0},             // U+0100, beyond the code page
        {"\xE2\x82\xAC", 0},         // €
        {"\xF0\x9F\x8E\xA8", 0},     // an emoji
        {"\xC3", 0},                 // malformed: cut short
        {"\xC0\xA1", 0},             // malformed: an overlong '!'
        {"\xED\xA0\x80", 0},         // malformed: a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));

        // A key whose symbol is the text's one code point (a layout that has the character).
        const pm::Utf8Char d = pm::decode_utf8(c.text);
        if (d.well_formed && d.length == c.text.size()) {
            const uint32_t keysym = xkb_utf32_to_keysym(d.code_point);
            ASSERT_NE(keysym, uint32_t(XKB_KEY_NoSymbol));
            EXPECT_EQ(pm::xkb::translate_key(keysym, 30 + 8, 0, true).ch, c.ch) << "the X11 host's key";
        }
        EXPECT_EQ(pm::xkb::char_from_composed(XKB_KEY_NoSymbol, c.text), c.ch) << "the X11 host's compose";

        std::string_view t = c.text;
        std::vector<USHORT> sdl;
        while (!t.empty()) sdl.push_back(pm::sdl::take_text_char(t));
        // One code point is one step; a malformed text is malformed pieces that type nothing.
        const bool one = d.well_formed && d.length == c.text.size();
        const std::vector<USHORT> want_sdl = one ? std::vector<USHORT>{c.ch} : std::vector<USHORT>(sdl.size(), 0);
        EXPECT_EQ(sdl, want_sdl) << "the SDL host's text input";

        EXPECT_EQ(pm::canvas::translate_key("KeyA", c.text, 0).ch, c.ch) << "the browser's canvas";
    }
}

}  // namespace
