// The headless host's script: one command per line, parsed whole before anything runs, so that
// a bad line is reported before the program has done anything.
//
//   move X Y | down [X Y] | up [X Y] | click X Y | dblclick X Y     mouse button 1
//   key NAME | keydown NAME | keyup NAME | repeat NAME N            NAME: space, enter, esc,
//                                   tab, f1..f12, a..z, 0..9, up, down, left, right, home,
//                                   end, pgup, pgdn, backspace, delete, insert, alt, ctrl,
//                                   shift; with modifiers as alt+f4, shift+tab, ctrl+esc
//   idle | shot FILE.png | dump FILE | close | quit
//   clipboard-set TEXT      puts TEXT, the rest of the line as it stands, on the clipboard
//   clipboard FILE          writes the clipboard's text to FILE
//
// Blank lines and lines starting with # are ignored. Coordinates are desktop pixels with the
// origin at the lower left.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <pm/pmdef.h>

namespace pm {

struct KeySpec {
    USHORT vk = 0;
    USHORT ch = 0;
    UCHAR scan = 0;
    USHORT modifiers = 0;  // KC_SHIFT | KC_CTRL | KC_ALT
};

struct ScriptCommand {
    enum class Op {
        Move, Down, Up, Click, DblClick, Key, KeyDown, KeyUp, Repeat, Idle, Shot, Dump, Close, Quit,
        ClipboardSet, Clipboard
    };
    Op op = Op::Idle;
    bool has_pos = false;
    int32_t x = 0;
    int32_t y = 0;
    KeySpec key;
    int32_t count = 0;
    std::string file;
    std::string text;  // ClipboardSet
    int line = 0;
};

struct Script {
    std::string path;
    std::vector<ScriptCommand> commands;
};

// Parses a script text; on a bad line returns nullopt and sets error to "PATH:LINE: reason".
std::optional<Script> parse_script(const std::string& path, const std::string& text, std::string& error);
// Reads and parses a script file; on failure error says which file and why.
std::optional<Script> load_script(const std::string& path, std::string& error);
// A key name as the script writes it ("space", "alt+f4"); nullopt when unknown.
std::optional<KeySpec> parse_key(const std::string& name);
// The PC keyboard scan code of the key that gives this virtual key or character; 0 when none.
UCHAR scan_code_of(USHORT vk, USHORT ch);

}  // namespace pm
