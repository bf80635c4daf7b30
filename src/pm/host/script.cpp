// Parsing of the headless host's script.
#include "pm/host/script.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <charconv>
#include <cstdio>
#include <memory>
#include <sstream>

#include <pm/pmwin.h>

namespace pm {

namespace {

// One key known by name. ch is 0 for a key that gives no character; parse_key searches by name and
// scan_code_of by vk, so both use the same table.
struct NamedKey {
    const char* name;
    USHORT vk;
    USHORT ch;
    UCHAR scan;
};

// Scan codes are those of a PC keyboard (set 1), so programs that look at them see real ones.
constexpr NamedKey kKeys[] = {
    {"space", VK_SPACE, ' ', 0x39},     {"enter", VK_NEWLINE, '\r', 0x1C}, {"esc", VK_ESC, 0x1B, 0x01},
    {"tab", VK_TAB, '\t', 0x0F},        {"backspace", VK_BACKSPACE, 8, 0x0E}, {"delete", VK_DELETE, 0, 0x53},
    {"insert", VK_INSERT, 0, 0x52},     {"home", VK_HOME, 0, 0x47},        {"end", VK_END, 0, 0x4F},
    {"pgup", VK_PAGEUP, 0, 0x49},       {"pgdn", VK_PAGEDOWN, 0, 0x51},    {"up", VK_UP, 0, 0x48},
    {"down", VK_DOWN, 0, 0x50},         {"left", VK_LEFT, 0, 0x4B},        {"right", VK_RIGHT, 0, 0x4D},
    {"alt", VK_ALT, 0, 0x38},           {"ctrl", VK_CTRL, 0, 0x1D},        {"shift", VK_SHIFT, 0, 0x2A},
    {"f1", VK_F1, 0, 0x3B},             {"f2", VK_F2, 0, 0x3C},            {"f3", VK_F3, 0, 0x3D},
    {"f4", VK_F4, 0, 0x3E},             {"f5", VK_F5, 0, 0x3F},            {"f6", VK_F6, 0, 0x40},
    {"f7", VK_F7, 0, 0x41},             {"f8", VK_F8, 0, 0x42},            {"f9", VK_F9, 0, 0x43},
    {"f10", VK_F10, 0, 0x44},           {"f11", VK_F11, 0, 0x57},          {"f12", VK_F12, 0, 0x58},
};

// Scan codes of the letter and digit keys, in the order a..z and 0..9.
constexpr UCHAR kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                   0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by digit value, so the first entry is the 0 key, whose code comes after that of 9.
constexpr UCHAR kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

constexpr int32_t kMaxCoordinate = 1 << 20;

bool parse_int(const std::string& s, int32_t& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

}  // namespace

std::optional<KeySpec> parse_key(const std::string& text) {
    KeySpec k;
    std::string name = text;
    for (;;) {
        const size_t plus = name.find('+');
        if (plus == std::string::npos || plus + 1 == name.size()) break;
        const std::string mod = name.substr(0, plus);
        if (mod == "alt") k.modifiers |= KC_ALT;
        else if (mod == "ctrl") k.modifiers |= KC_CTRL;
        else if (mod == "shift") k.modifiers |= KC_SHIFT;
        else return std::nullopt;
        name = name.substr(plus + 1);
    }
    for (const NamedKey& n : kKeys) {
        if (name == n.name) {
            k.vk = n.vk;
            k.ch = n.ch;
            k.scan = n.scan;
            if (k.vk == VK_TAB && (k.modifiers & KC_SHIFT)) k.vk = VK_BACKTAB;
            return k;
        }
    }
    if (name.size() == 1 && std::islower(static_cast<unsigned char>(name[0]))) {
        k.ch = USHORT((k.modifiers & KC_SHIFT) ? std::toupper(name[0]) : name[0]);
        k.scan = kLetterScan[name[0] - 'a'];
        return k;
    }
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
        k.ch = USHORT(name[0]);
        k.scan = kDigitScan[name[0] - '0'];
        return k;
    }
    return std::nullopt;
}

// A nonzero vk decides alone: if the table lacks it the result is 0, and ch is not consulted. The
// two virtual keys replaced first are not in the table, so they borrow the entries of tab and
// newline.
UCHAR scan_code_of(USHORT vk, USHORT ch) {
    if (vk == VK_BACKTAB) vk = VK_TAB;
    if (vk == VK_ENTER) vk = VK_NEWLINE;
    if (vk) {
        for (const NamedKey& n : kKeys)
            if (n.vk == vk) return n.scan;
        return 0;
    }
    if (ch >= 'a' && ch <= 'z') return kLetterScan[ch - 'a'];
    if (ch >= 'A' && ch <= 'Z') return kLetterScan[ch - 'A'];
    if (ch >= '0' && ch <= '9') return kDigitScan[ch - '0'];
    return 0;
}

std::optional<Script> parse_script(const std::string& path, const std::string& text, std::string& error) {
    Script script;
    script.path = path;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty() || w[0][0] == '#') continue;
        ScriptCommand c;
        c.line = number;
        const std::string& op = w[0];
        const size_t args = w.size() - 1;
        auto need_pos = [&](bool optional) -> bool {
            if (optional && args == 0) return true;
            if (args != 2) return false;
            if (!parse_int(w[1], c.x) || !parse_int(w[2], c.y)) return false;
            // Far beyond any desktop, and far from where pixel arithmetic could overflow.
            if (std::abs(c.x) > kMaxCoordinate || std::abs(c.y) > kMaxCoordinate) return false;
            c.has_pos = true;
            return true;
        };
        if (op == "move" || op == "click" || op == "dblclick") {
            c.op = op == "move" ? ScriptCommand::Op::Move : op == "click" ? ScriptCommand::Op::Click : ScriptCommand::Op::DblClick;
            if (!need_pos(false)) return fail("'" + op + "' wants two integer coordinates X Y, each from -1048576 to 1048576");
        } else if (op == "down" || op == "up") {
            c.op = op == "down" ? ScriptCommand::Op::Down : ScriptCommand::Op::Up;
            if (!need_pos(true)) return fail("'" + op + "' wants no arguments or two integer coordinates X Y, each from -1048576 to 1048576");
        } else if (op == "key" || op == "keydown" || op == "keyup" || op == "repeat") {
            c.op = op == "key" ? ScriptCommand::Op::Key : op == "keydown" ? ScriptCommand::Op::KeyDown
                 : op == "keyup" ? ScriptCommand::Op::KeyUp : ScriptCommand::Op::Repeat;
            const size_t want = c.op == ScriptCommand::Op::Repeat ? 2 : 1;
            if (args != want) return fail("'" + op + "' wants " + (want == 2 ? "a key name and a count" : "a key name"));
            std::optional<KeySpec> k = parse_key(w[1]);
            if (!k) return fail("unknown key '" + w[1] + "'");
            c.key = *k;
            if (c.op == ScriptCommand::Op::Repeat && (!parse_int(w[2], c.count) || c.count < 0 || c.count > 100000))
                return fail("'repeat' wants a count from 0 to 100000");
        } else if (op == "shot" || op == "dump") {
            c.op = op == "shot" ? ScriptCommand::Op::Shot : ScriptCommand::Op::Dump;
            if (args != 1) return fail("'" + op + "' wants one file name");
            c.file = w[1];
        } else if (op == "idle" || op == "close" || op == "quit") {
            c.op = op == "idle" ? ScriptCommand::Op::Idle : op == "close" ? ScriptCommand::Op::Close : ScriptCommand::Op::Quit;
            if (args != 0) return fail("'" + op + "' takes no arguments");
        } else {
            return fail("unknown command '" + op + "'");
        }
        script.commands.push_back(c);
    }
    return script;
}

std::optional<Script> load_script(const std::string& path, std::string& error) {
    // Through stdio, which reports why a read failed (a directory opens, and fails to read).
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        error = path + ": cannot read the script: " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, n);
    if (std::ferror(f.get())) {
        error = path + ": cannot read the script: " + std::strerror(errno);
        return std::nullopt;
    }
    return parse_script(path, text, error);
}

}  // namespace pm
