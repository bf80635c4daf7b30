// The headless host's script parser on untrusted text. A rejected script must name its file and a
// line that exists; an accepted one must hold its commands in line order with the fields their
// command takes, and printing it back in the script language and parsing that must give the same
// commands.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include "pm/host/headless/script.h"

namespace {

using pm::KeySpec;
using pm::ScriptCommand;
using Op = ScriptCommand::Op;

// Ends the process on a broken rule, so that the fuzzer keeps the input as a crash. Code after a
// failed check relies on this call not coming back: iterators, optionals and sizes are used
// without a second test.
void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "script: %s %s\n", what, detail.c_str());
    std::abort();
}

using KeyTuple = std::tuple<USHORT, USHORT, UCHAR, USHORT>;
// The key's four fields as one value, which gives KeySpec the ordering the name map needs and the
// equality that same() uses.
KeyTuple tuple_of(const KeySpec& k) { return {k.vk, k.ch, k.scan, k.modifiers}; }

// Every key the language can name, by what it parses to.
const std::map<KeyTuple, std::string>& key_names() {
    static const std::map<KeyTuple, std::string> names = [] {
        std::map<KeyTuple, std::string> m;
        std::vector<std::string> base = {"space", "enter", "esc", "tab",  "backspace", "delete", "insert",
                                         "home",  "end",   "pgup", "pgdn", "up",        "down",   "left",
                                         "right", "alt",   "ctrl", "shift", "menu"};
        for (int i = 1; i <= 12; ++i) base.push_back("f" + std::to_string(i));
        for (char c = 'a'; c <= 'z'; ++c) base.push_back(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) base.push_back(std::string(1, c));
        for (int mods = 0; mods < 8; ++mods) {
            std::string prefix;
            if (mods & 1) prefix += "alt+";
            if (mods & 2) prefix += "ctrl+";
            if (mods & 4) prefix += "shift+";
            for (const std::string& b : base) {
                const auto k = pm::parse_key(prefix + b);
                if (!k) fail("a key of the language does not parse:", prefix + b);
                m.emplace(tuple_of(*k), prefix + b);
            }
        }
        return m;
    }();
    return names;
}

const char* op_name(Op op) {
    switch (op) {
    case Op::Move: return "move";
    case Op::Down: return "down";
    case Op::Up: return "up";
    case Op::Click: return "click";
    case Op::DblClick: return "dblclick";
    case Op::Key: return "key";
    case Op::KeyDown: return "keydown";
    case Op::KeyUp: return "keyup";
    case Op::Repeat: return "repeat";
    case Op::Idle: return "idle";
    case Op::Shot: return "shot";
    case Op::Dump: return "dump";
    case Op::Close: return "close";
    case Op::Quit: return "quit";
    case Op::ClipboardSet: return "clipboard-set";
    case Op::Clipboard: return "clipboard";
    case Op::Accessible: return "a11y";
    }
    fail("a command outside the language");
    return "";
}

bool is_mouse(Op op) { return op == Op::Move || op == Op::Down || op == Op::Up || op == Op::Click || op == Op::DblClick; }
bool is_key(Op op) { return op == Op::Key || op == Op::KeyDown || op == Op::KeyUp || op == Op::Repeat; }

bool has_file(Op op) { return op == Op::Shot || op == Op::Dump || op == Op::Accessible || op == Op::Clipboard; }

std::string printed(const pm::Script& script, const ScriptCommand& c) {
    std::string line = op_name(c.op);
    if (is_mouse(c.op) && c.has_pos) line += " " + std::to_string(c.x) + " " + std::to_string(c.y);
    if (is_key(c.op)) {
        const auto it = key_names().find(tuple_of(c.key));
        if (it == key_names().end()) fail("a parsed key has no name");
        line += " " + it->second;
    }
    if (c.op == Op::Repeat) line += " " + std::to_string(c.count);
    if (has_file(c.op)) line += " " + std::string(script.file(c));
    if (c.op == Op::ClipboardSet) {
        // The text as it stands; a line loses one carriage return at its end, so a text that ends
        // in one is printed with another.
        const std::string_view text = script.text(c);
        line += " ";
        line += text;
        if (!text.empty() && text.back() == '\r') line += '\r';
    }
    return line;
}

void check_fields(const pm::Script& script, const ScriptCommand& c) {
    if ((c.op == Op::Move || c.op == Op::Click || c.op == Op::DblClick) && !c.has_pos) fail("a pointer command without a position");
    if (c.has_pos && !is_mouse(c.op)) fail("a position on a command that takes none");
    // The range rule itself, written without negation so that the check cannot share the fault
    // of the code it checks.
    const int64_t lo = -int64_t(pm::kScriptMaxCoordinate), hi = pm::kScriptMaxCoordinate;
    if (c.has_pos && (c.x < lo || c.x > hi || c.y < lo || c.y > hi))
        fail("a position outside the coordinate range:", std::to_string(c.x) + " " + std::to_string(c.y));
    if (c.op == Op::Repeat && (c.count < 0 || c.count > pm::kScriptMaxRepeat)) fail("a repeat count out of range");
    if (has_file(c.op)) {
        // For an output command, count is a place in the script's names and not a quantity. It
        // must lie strictly below the size, and the test precedes the call to file(), which
        // depends on it.
        if (c.count < 0 || size_t(c.count) >= script.names.size()) fail("a file name outside the names");
        const std::string file = script.file(c);
        if (file.empty()) fail("an output command without a file");
        for (char ch : file)
            if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') fail("a file name with white space");
    }
    if (c.op == Op::ClipboardSet) {
        // Here count is where the text starts and x is its length. An empty text may start right
        // at the end of the names, hence > and not >=. Both are widened before the addition so
        // that the sum cannot overflow an int.
        if (c.count < 0 || c.x < 0 || size_t(c.count) + size_t(c.x) > script.names.size()) fail("a text outside the names");
        for (char ch : script.text(c))
            if (ch == '\n') fail("a text with a line break");
    }
}

bool same(const pm::Script& sa, const ScriptCommand& a, const pm::Script& sb, const ScriptCommand& b) {
    const bool files = !has_file(a.op) || std::string(sa.file(a)) == sb.file(b);
    const bool texts = a.op != Op::ClipboardSet || sa.text(a) == sb.text(b);
    // For files and texts, count is an offset into each script's own names and may differ, so
    // their contents are compared instead; for the other commands count must match.
    return a.op == b.op && a.has_pos == b.has_pos && a.x == b.x && a.y == b.y && tuple_of(a.key) == tuple_of(b.key) &&
           (has_file(a.op) || a.op == Op::ClipboardSet || a.count == b.count) && files && texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input has no terminating zero, and may hold zeros inside; copying by size keeps them
    // all.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = "fuzz.script";
    std::string error;
    const auto script = pm::parse_script(path, text, error);
    if (!script) {
        // "fuzz.script:N: reason", N a line of the text; "fuzz.script: reason" only for a text
        // too large as a whole.
        if (error.compare(0, path.size() + 1, path + ":") != 0) fail("an error that does not name the file:", error);
        if (error.compare(path.size(), 2, ": ") == 0) {
            if (text.size() <= pm::kScriptMaxBytes) fail("an error without a line:", error);
            return 0;
        }
        // strtol stops at the colon after the number. Without digits it gives 0, which the range
        // test below rejects.
        const long line = std::strtol(error.c_str() + path.size() + 1, nullptr, 10);
        long lines = 1;
        for (char ch : text) lines += ch == '\n';
        if (line < 1 || line > lines) fail("an error on a line that does not exist:", error);
        return 0;
    }
    if (script->path != path) fail("the script lost its path");

    std::string again;
    uint32_t last = 0;
    for (const ScriptCommand& c : script->commands) {
        if (c.line <= last) fail("commands out of line order");
        last = c.line;
        check_fields(*script, c);
        again += printed(*script, c) + "\n";
    }
    std::string error2;
    const auto reparsed = pm::parse_script(path, again, error2);
    if (!reparsed) fail("a printed script does not parse:", error2);
    // Must come before the loop, which indexes both lists with the same i.
    if (reparsed->commands.size() != script->commands.size()) fail("the printed script has other commands");
    for (size_t i = 0; i < script->commands.size(); ++i)
        if (!same(*script, script->commands[i], *reparsed, reparsed->commands[i]))
            fail("a command changed when printed:", printed(*script, script->commands[i]));
    return 0;
}
