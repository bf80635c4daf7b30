// The colour palette's file: defaults, the text format, reading and the atomic write.
#include "pm/ctl/palette_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pm/base/colors.h"

namespace pm::ctl {

namespace {

// A palette file is a few hundred bytes; anything much larger is not one.
constexpr size_t kMaxFileBytes = 64 * 1024;

// Gives 0 to 15 for a digit of either case, or -1, which callers must test before using it as
// bits.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The carriage return is dropped only at the end, so files with CRLF line ends parse like those
// with LF. The result is a view into s and lives no longer than its text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Digits only, so a sign or an empty string is refused, while leading zeros pass: "007" is 7. The
// range is left to the caller.
std::optional<int> parse_index(std::string_view s) {
    // Three digits at most keep v within 999, so the sum below cannot overflow.
    if (s.empty() || s.size() > 3) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives "."; "/" and "." map to themselves, which
// is what ends the recursion in make_dirs.
std::string parent_dir(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes dir and its missing parents, each 0700.
bool make_dirs(const std::string& dir) {
    struct stat st{};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        // stat succeeded and set no errno, so the reason is set here for save_palette to report.
        errno = ENOTDIR;
        return false;
    }
    // Only a missing directory is worth making; for other errors, such as a denied search, errno
    // is passed on.
    if (errno != ENOENT) return false;
    const std::string up = parent_dir(dir);
    if (up != dir && !make_dirs(up)) return false;
    // EEXIST counts as success because another process may have made the directory since the stat.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// write may take only part of the text, so the rest is offered again until none is left. On false,
// errno holds the cause.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace

PaletteColours default_palette_colours() {
    PaletteColours c{};
    const auto standard = standard_colors();
    for (size_t i = 0; i < 16; ++i) c[i] = standard[i];
    // Eight even steps from black to white: 255 * i / 7.
    for (size_t i = 0; i < 8; ++i) {
        // The integer division rounds down: i = 1 gives 255 / 7 = 36, the grey 0x242424, and i = 7
        // gives exactly 255.
        const uint32_t v = uint32_t(255 * i / 7);
        c[16 + i] = (v << 16) | (v << 8) | v;
    }
    return c;
}

std::string colour_text(uint32_t rgb) {
    // Room for '#', six digits and the terminating null; the mask below keeps the number to six
    // digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", unsigned(rgb & 0xFFFFFF));
    return buf;
}

std::optional<uint32_t> parse_colour_text(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const int d = hex_digit(text[i]);
        if (d < 0) return std::nullopt;
        // Each digit pushes the earlier ones up by four bits, so "#1A..." starts as 0x1 and then
        // 0x1A.
        v = (v << 4) | uint32_t(d);
    }
    return v;
}

// Names every swatch, so parse_palette takes back the whole palette whatever defaults it is given.
std::string format_palette(const PaletteColours& colours) {
    std::string out = "[colours]\n";
    for (size_t i = 0; i < colours.size(); ++i) out += std::to_string(i) + "=" + colour_text(colours[i]) + "\n";
    return out;
}

std::optional<PaletteColours> parse_palette(std::string_view text, const PaletteColours& defaults) {
    // Starting from a copy means that indexes missing from the text keep their defaults.
    PaletteColours out = defaults;
    std::array<bool, kPaletteColours> seen{};
    bool in_section = false;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string_view raw = text.substr(0, nl);
        // A last line without a newline is still parsed; emptying text then ends the loop.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        const std::string_view line = trim(raw);
        // A '#' here can only start a comment, since an entry begins with its index and has its
        // colour after the '='.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // The header must appear exactly once; any other section, or a second "[colours]",
            // makes the text invalid.
            if (line != "[colours]" || in_section) return std::nullopt;
            in_section = true;
            continue;
        }
        if (!in_section) return std::nullopt;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        // Both sides are trimmed, so "3 = #FF0000" is read like "3=#FF0000".
        const std::optional<int> index = parse_index(trim(line.substr(0, eq)));
        const std::optional<uint32_t> rgb = parse_colour_text(trim(line.substr(eq + 1)));
        // The order matters: index is dereferenced only once it is known to be set, and seen is
        // read only once the index is in range.
        if (!index || !rgb || *index >= kPaletteColours || seen[size_t(*index)]) return std::nullopt;
        seen[size_t(*index)] = true;
        out[size_t(*index)] = *rgb;
    }
    // Empty text ends here too, which load_palette relies on.
    if (!in_section) return std::nullopt;
    return out;
}

std::string palette_file_path() {
    // Only absolute directories count: a relative one would depend on where the program runs.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/pm/palette.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/pm/palette.ini";
    // An empty path is a valid answer: load_palette then gives the defaults and save_palette fails
    // with a message.
    return {};
}

PaletteColours load_palette(const std::string& path) {
    const PaletteColours defaults = default_palette_colours();
    if (path.empty()) return defaults;
    // Non-blocking, so that a FIFO planted at the name cannot hang the window system; only a
    // regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return defaults;
    struct stat st{};
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxFileBytes) {
        // One byte more than the limit, so a file that grows after the fstat shows itself by
        // filling the buffer and is not taken.
        std::vector<char> buf(kMaxFileBytes + 1);
        size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
            if (got == buf.size()) break;
        }
        if (got <= kMaxFileBytes) text.assign(buf.data(), got);
    }
    ::close(fd);
    // When nothing was accepted text is still empty, which parse_palette refuses, so this case
    // ends in the defaults as well.
    return parse_palette(text, defaults).value_or(defaults);
}

bool save_palette(const std::string& path, const PaletteColours& colours, std::string& error) {
    // Takes the error number as an argument, because cleanup calls made before it could overwrite
    // errno.
    auto fail = [&](const char* what, int err) {
        error = path + ": " + what + ": " + std::strerror(err);
        return false;
    };
    if (path.empty()) {
        error = "no place for the palette file: neither XDG_CONFIG_HOME nor HOME is an absolute directory";
        return false;
    }
    const std::string dir = parent_dir(path);
    if (!make_dirs(dir)) return fail("cannot make its directory", errno);
    // In the target's own directory, because rename replaces a file atomically only within one
    // file system. mkstemp fills in the X's in place, so tmp then holds the real name.
    std::string tmp = dir + "/.palette.ini.XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail("cannot write", errno);
    const std::string text = format_palette(colours);
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (!write_all(fd, text) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot write", err);
    }
    // close can report a late write error, so the rename is tried only after it succeeds; on
    // either failure the old file stays in place.
    if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot write", err);
    }
    return true;
}

}  // namespace pm::ctl
