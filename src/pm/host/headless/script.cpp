// Parsing of the headless host's script.
#include "pm/host/headless/script.h"

#include <cctype>
#include <charconv>
#include <iterator>

#include <pm/pmwin.h>

#include "pm/base/input_file.h"
#include "pm/base/message_text.h"
#include "pm/host/pc_keys.h"

namespace pm {

namespace {

struct NamedKey {
    const char* name;
    USHORT vk;
    USHORT ch;
    std::string_view key;  // the physical key (pc_keys.h), which gives the scan code
};

// A script's key is the physical key a user presses for it, so programs that look at scan codes
// see the ones a keyboard gives through any host: the navigation keys are the block's (Home
// 0x60 .. Delete 0x69), not the keypad's.
constexpr NamedKey kKeys[] = {
    {"space", VK_SPACE, ' ', "Space"},     {"enter", VK_NEWLINE, '\r', "Enter"}, {"esc", VK_ESC, 0x1B, "Escape"},
    {"tab", VK_TAB, '\t', "Tab"},          {"backspace", VK_BACKSPACE, 8, "Backspace"},
    {"delete", VK_DELETE, 0, "Delete"},    {"insert", VK_INSERT, 0, "Insert"},    {"home", VK_HOME, 0, "Home"},
    {"end", VK_END, 0, "End"},             {"pgup", VK_PAGEUP, 0, "PageUp"},      {"pgdn", VK_PAGEDOWN, 0, "PageDown"},
    {"up", VK_UP, 0, "ArrowUp"},           {"down", VK_DOWN, 0, "ArrowDown"},     {"left", VK_LEFT, 0, "ArrowLeft"},
    {"right", VK_RIGHT, 0, "ArrowRight"},  {"alt", VK_ALT, 0, "AltLeft"},         {"ctrl", VK_CTRL, 0, "ControlLeft"},
    {"shift", VK_SHIFT, 0, "ShiftLeft"},   {"f1", VK_F1, 0, "F1"},                {"f2", VK_F2, 0, "F2"},
    {"f3", VK_F3, 0, "F3"},                {"f4", VK_F4, 0, "F4"},                {"f5", VK_F5, 0, "F5"},
    {"f6", VK_F6, 0, "F6"},                {"f7", VK_F7, 0, "F7"},                {"f8", VK_F8, 0, "F8"},
    {"f9", VK_F9, 0, "F9"},                {"f10", VK_F10, 0, "F10"},             {"f11", VK_F11, 0, "F11"},
    {"f12", VK_F12, 0, "F12"},             {"menu", VK_CONTEXTMENU, 0, "ContextMenu"},
};

// The scan code of the key of a lower-case letter or a digit ("KeyA", "Digit0").
UCHAR letter_or_digit_scan(char c) {
    if (c >= '0' && c <= '9') {
        char digit[] = "Digit0";
        digit[5] = c;
        return scan_of_code(std::string_view(digit, 6));
    }
    char letter[] = "KeyA";
    letter[3] = char(c - 'a' + 'A');
    return scan_of_code(std::string_view(letter, 4));
}

bool parse_int(std::string_view s, int32_t& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// Within -limit..limit, compared without negating v (which INT_MIN would not survive).
bool within(int32_t v, int32_t limit) { return v >= -limit && v <= limit; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<KeySpec> parse_key(std::string_view name) {
    KeySpec k;
    // Modifiers are taken off the front one at a time, each looked at once: linear in the name.
    for (;;) {
        const size_t plus = name.find('+');
        if (plus == std::string_view::npos || plus + 1 == name.size()) break;
        const std::string_view mod = name.substr(0, plus);
        if (mod == "alt") k.modifiers |= KC_ALT;
        else if (mod == "ctrl") k.modifiers |= KC_CTRL;
        else if (mod == "shift") k.modifiers |= KC_SHIFT;
        else return std::nullopt;
        name.remove_prefix(plus + 1);
    }
    for (const NamedKey& n : kKeys) {
        if (name == n.name) {
            k.vk = n.vk;
            k.ch = n.ch;
            k.scan = scan_of_code(n.key);
            if (k.vk == VK_TAB && (k.modifiers & KC_SHIFT)) k.vk = VK_BACKTAB;
            return k;
        }
    }
    if (name.size() == 1 && std::islower(static_cast<unsigned char>(name[0]))) {
        k.ch = USHORT((k.modifiers & KC_SHIFT) ? std::toupper(name[0]) : name[0]);
        k.scan = letter_or_digit_scan(name[0]);
        return k;
    }
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
        k.ch = USHORT(name[0]);
        k.scan = letter_or_digit_scan(name[0]);
        return k;
    }
    return std::nullopt;
}

UCHAR scan_code_of(USHORT vk, USHORT ch) {
    if (vk == VK_BACKTAB) vk = VK_TAB;
    if (vk == VK_ENTER) vk = VK_NEWLINE;
    if (vk) {
        for (const NamedKey& n : kKeys)
            if (n.vk == vk) return scan_of_code(n.key);
        return 0;
    }
    if (ch >= 'a' && ch <= 'z') return letter_or_digit_scan(char(ch));
    if (ch >= 'A' && ch <= 'Z') return letter_or_digit_scan(char(ch - 'A' + 'a'));
    if (ch >= '0' && ch <= '9') return letter_or_digit_scan(char(ch));
    return 0;
}

std::optional<Script> parse_script(const std::string& path, std::string_view text, std::string& error) {
    using Op = ScriptCommand::Op;
    Script script;
    script.path = path;
    uint32_t number = 0;
    auto fail = [&](const std::string& why) {
        error = message_text(path, 4096) + ":" + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    if (text.size() > kScriptMaxBytes) {
        error = message_text(path, 4096) + ": the script is larger than " + std::to_string(kScriptMaxBytes) + " bytes";
        return std::nullopt;
    }
    const std::string coords = "two integer coordinates X Y, each from " + std::to_string(-kScriptMaxCoordinate) +
                               " to " + std::to_string(kScriptMaxCoordinate);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kScriptMaxLineBytes)
            return fail("the line is longer than " + std::to_string(kScriptMaxLineBytes) + " bytes");
        // The words of the line; four are enough to tell every command's arguments apart.
        std::string_view w[4];
        size_t words = 0;
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && is_space(line[i])) ++i;
            if (i == line.size()) break;
            const size_t from = i;
            while (i < line.size() && !is_space(line[i])) ++i;
            if (words < std::size(w)) w[words] = line.substr(from, i - from);
            ++words;
        }
        if (words == 0 || w[0][0] == '#') continue;
        ScriptCommand c;
        c.line = number;
        const std::string_view op = w[0];
        const std::string name = "'" + message_text(op) + "'";
        const size_t args = words - 1;
        auto need_pos = [&](bool optional) -> bool {
            if (optional && args == 0) return true;
            if (args != 2 || !parse_int(w[1], c.x) || !parse_int(w[2], c.y)) return false;
            if (!within(c.x, kScriptMaxCoordinate) || !within(c.y, kScriptMaxCoordinate)) return false;
            c.has_pos = true;
            return true;
        };
        if (op == "move" || op == "click" || op == "dblclick" || op == "click2") {
            c.op = op == "move" ? Op::Move : op == "dblclick" ? Op::DblClick : Op::Click;
            if (op == "click2") c.button = 2;
            if (!need_pos(false)) return fail(name + " wants " + coords);
        } else if (op == "down" || op == "up" || op == "down2" || op == "up2") {
            c.op = op == "down" || op == "down2" ? Op::Down : Op::Up;
            if (op.back() == '2') c.button = 2;
            if (!need_pos(true)) return fail(name + " wants no arguments or " + coords);
        } else if (op == "key" || op == "keydown" || op == "keyup" || op == "repeat") {
            c.op = op == "key" ? Op::Key : op == "keydown" ? Op::KeyDown : op == "keyup" ? Op::KeyUp : Op::Repeat;
            const size_t want = c.op == Op::Repeat ? 2 : 1;
            if (args != want) return fail(name + " wants " + (want == 2 ? "a key name and a count" : "a key name"));
            std::optional<KeySpec> k = parse_key(w[1]);
            if (!k) return fail("unknown key '" + message_text(w[1]) + "'");
            c.key = *k;
            if (c.op == Op::Repeat && (!parse_int(w[2], c.count) || c.count < 0 || c.count > kScriptMaxRepeat))
                return fail("'repeat' wants a count from 0 to " + std::to_string(kScriptMaxRepeat));
        } else if (op == "shot" || op == "dump" || op == "a11y") {
            c.op = op == "shot" ? Op::Shot : op == "dump" ? Op::Dump : Op::Accessible;
            if (args != 1) return fail(name + " wants one file name");
            // A NUL would end the name early for the system, and another file would be written.
            if (w[1].find('\0') != std::string_view::npos) return fail(name + " wants a file name without NUL bytes");
            c.count = int32_t(script.names.size());
            script.names.append(w[1]);
            script.names += '\0';
        } else if (op == "clipboard-set") {
            // The text is the rest of the line after the one blank that ends the command's name,
            // blanks and all.
            c.op = Op::ClipboardSet;
            const size_t from = size_t(op.data() - line.data()) + op.size();
            const std::string_view t = from < line.size() ? line.substr(from + 1) : std::string_view();
            c.count = int32_t(script.names.size());
            c.x = int32_t(t.size());
            script.names.append(t);
        } else if (op == "clipboard") {
            c.op = Op::Clipboard;
            if (args != 1) return fail(name + " wants one file name");
            if (w[1].find('\0') != std::string_view::npos) return fail(name + " wants a file name without NUL bytes");
            c.count = int32_t(script.names.size());
            script.names.append(w[1]);
            script.names += '\0';
        } else if (op == "idle" || op == "close" || op == "quit") {
            c.op = op == "idle" ? Op::Idle : op == "close" ? Op::Close : Op::Quit;
            if (args != 0) return fail(name + " takes no arguments");
        } else {
            return fail("unknown command " + name);
        }
        script.commands.push_back(c);
    }
    script.commands.shrink_to_fit();
    script.names.shrink_to_fit();
    return script;
}

std::optional<Script> load_script(const std::string& path, std::string& error) {
    std::string text;
    if (!read_file_limited(path, kScriptMaxBytes, text, error)) {
        error = message_text(path, 4096) + ": cannot read the script: " + error;
        return std::nullopt;
    }
    return parse_script(path, text, error);
}

}  // namespace pm
