// The headless host's script: one command per line, parsed whole before anything runs, so that
// a bad line is reported before the program has done anything.
//
//   move X Y | down [X Y] | up [X Y] | click X Y | dblclick X Y     mouse button 1
//   down2 [X Y] | up2 [X Y] | click2 X Y                            mouse button 2 (drags)
//   key NAME | keydown NAME | keyup NAME | repeat NAME N            NAME: space, enter, esc,
//                                   tab, f1..f12, a..z, 0..9, up, down, left, right, home,
//                                   end, pgup, pgdn, backspace, delete, insert, alt, ctrl,
//                                   shift; with modifiers as alt+f4, shift+tab, ctrl+esc
//   idle | shot FILE.png | dump FILE | close | quit
//   a11y FILE               writes the accessible tree to FILE, one line per object (role, name,
//                           states, extents on the screen, actions), as assistive technologies
//                           are told it
//   clipboard-set TEXT      puts TEXT, the rest of the line as it stands, on the clipboard
//   clipboard FILE          writes the clipboard's text to FILE
//
// Blank lines and lines starting with # are ignored. Coordinates are desktop pixels with the
// origin at the lower left.
// A script is at most kScriptMaxBytes and a line at most kScriptMaxLineBytes; a parsed script
// keeps its commands as small fixed records and the names of its files in one block of text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pm/pmdef.h>

namespace pm {

// Far beyond any desktop, and far from where pixel arithmetic could overflow.
inline constexpr int32_t kScriptMaxCoordinate = 1 << 20;
inline constexpr int32_t kScriptMaxRepeat = 100000;
inline constexpr size_t kScriptMaxBytes = size_t(8) << 20;
inline constexpr size_t kScriptMaxLineBytes = 4096;

struct KeySpec {
    USHORT vk = 0;
    USHORT ch = 0;
    USHORT modifiers = 0;  // KC_SHIFT | KC_CTRL | KC_ALT
    UCHAR scan = 0;
};

struct ScriptCommand {
    enum class Op : uint8_t {
        Move, Down, Up, Click, DblClick, Key, KeyDown, KeyUp, Repeat, Idle, Shot, Dump, Close, Quit,
        ClipboardSet, Clipboard, Accessible
    };
    Op op = Op::Idle;
    bool has_pos = false;
    uint8_t button = 1;  // Down, Up, Click: the mouse button
    KeySpec key;
    int32_t x = 0;
    int32_t y = 0;
    // repeat: how many times; shot, dump, a11y and clipboard: where the file name starts in
    // Script::names; clipboard-set: where its text starts there, and x its length.
    int32_t count = 0;
    uint32_t line = 0;
};

struct Script {
    std::string path;
    std::vector<ScriptCommand> commands;
    std::string names;   // the file names of shot, dump, a11y and clipboard, each ended by a NUL, and
                         // the texts of clipboard-set

    // The file name of a shot, dump, a11y or clipboard.
    const char* file(const ScriptCommand& c) const { return names.c_str() + c.count; }
    // The text of a clipboard-set, as it stands (NUL bytes too).
    std::string_view text(const ScriptCommand& c) const { return std::string_view(names).substr(size_t(c.count), size_t(c.x)); }
};

// Parses a script text; on a bad line returns nullopt and sets error to "PATH:LINE: reason"
// ("PATH: reason" when the whole text is at fault).
std::optional<Script> parse_script(const std::string& path, std::string_view text, std::string& error);
// Reads and parses a script file; on failure error says which file and why.
std::optional<Script> load_script(const std::string& path, std::string& error);
// A key name as the script writes it ("space", "alt+f4"); nullopt when unknown.
std::optional<KeySpec> parse_key(std::string_view name);
// The PC keyboard scan code of the key that gives this virtual key or character; 0 when none.
UCHAR scan_code_of(USHORT vk, USHORT ch);

}  // namespace pm
