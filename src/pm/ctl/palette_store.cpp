// The colour palette's file: defaults, the text format, reading and the atomic write.
#include "pm/ctl/palette_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pm/base/colors.h"
#include "pm/base/message_text.h"
#include "pm/base/output_file.h"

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

ParsedPalette parse_palette(std::string_view text, const PaletteColours& defaults) {
    ParsedPalette out;
    out.colours = defaults;
    // Lines count only inside [colours]: before it, and in any other section, they are bad.
    bool in_section = false;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            in_section = line == "[colours]";
            if (!in_section) ++out.bad_lines;
            continue;
        }
        const size_t eq = line.find('=');
        const std::optional<int> index = eq == std::string_view::npos ? std::nullopt : parse_index(trim(line.substr(0, eq)));
        const std::optional<uint32_t> rgb =
            eq == std::string_view::npos ? std::nullopt : parse_colour_text(trim(line.substr(eq + 1)));
        if (!in_section || !index || !rgb || *index >= kPaletteColours || out.named[size_t(*index)]) {
            ++out.bad_lines;
            continue;
        }
        out.named[size_t(*index)] = true;
        out.colours[size_t(*index)] = *rgb;
    }
    return out;
}

namespace {

thread_local std::string t_palette_file;  // palette_file_path of the calling thread's world

}  // namespace

std::string palette_file_path() { return t_palette_file; }

void set_palette_config_home(const std::string& config_home) {
    // Only absolute directories count: a relative one would depend on where the program runs.
    t_palette_file = !config_home.empty() && config_home[0] == '/' ? config_home + "/pm/palette.ini" : std::string();
}

PaletteFile read_palette_file(const std::string& path) {
    PaletteFile file;
    file.parsed.colours = default_palette_colours();
    if (path.empty()) return file;
    // Non-blocking, so that a FIFO planted at the name cannot hang the window system; only a
    // regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file.exists = errno != ENOENT;
        file.whole = !file.exists;
        return file;
    }
    file.exists = true;
    struct stat st{};
    std::string text;
    bool read_all = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxFileBytes) {
        std::vector<char> buf(kMaxFileBytes + 1);
        size_t got = 0;
        bool failed = false;
        for (;;) {
            const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            got += size_t(n);
            if (got == buf.size()) break;
        }
        if (!failed && got <= kMaxFileBytes) {
            text.assign(buf.data(), got);
            read_all = true;
        }
    }
    ::close(fd);
    if (read_all) file.parsed = parse_palette(text, file.parsed.colours);
    file.whole = read_all && file.parsed.bad_lines == 0;
    return file;
}

PaletteColours load_palette(const std::string& path) {
    const PaletteFile file = read_palette_file(path);
    // Said once a run: every palette opened reads the same file.
    static bool s_said = false;
    if (!file.whole && !s_said) {
        s_said = true;
        if (file.parsed.bad_lines > 0)
            std::fprintf(stderr, "pm: %s: %d line%s of the colour palette cannot be read and %s ignored\n",
                         message_text(path).c_str(), file.parsed.bad_lines, file.parsed.bad_lines == 1 ? "" : "s",
                         file.parsed.bad_lines == 1 ? "is" : "are");
        else
            std::fprintf(stderr, "pm: %s: the colour palette cannot be read; it shows the standard colours\n",
                         message_text(path).c_str());
    }
    return file.parsed.colours;
}

bool save_palette(const std::string& path, const PaletteColours& colours, std::string& error) {
    std::vector<PaletteChange> all;
    for (int i = 0; i < kPaletteColours; ++i) all.emplace_back(i, colours[size_t(i)]);
    PaletteColours merged{};
    return keep_palette_changes(path, all, merged, error);
}

bool keep_palette_changes(const std::string& path, std::span<const PaletteChange> changes, PaletteColours& merged,
                          std::string& error) {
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
    // The lock: a file of its own beside the palette's (the palette's file is replaced, so a lock
    // on it would not hold), never followed through a link. Another program holds it only for a
    // moment; one that keeps it is not waited for long.
    const std::string lock_path = path + ".lock";
    const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (lock < 0) return fail("cannot lock it", errno);
    struct LockGuard {
        int fd;
        ~LockGuard() { ::close(fd); }  // closing lets the lock go
    } guard{lock};
    bool locked = false;
    for (int tries = 0; tries < 100 && !locked; ++tries) {
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) locked = true;
        else if (errno == EWOULDBLOCK) ::usleep(5000);
        else if (errno != EINTR) break;
    }
    if (!locked) return fail("cannot lock it", errno);
    // What the file holds now, with our changes over it.
    const PaletteFile now = read_palette_file(path);
    PaletteColours colours = now.parsed.colours;
    for (const auto& [index, rgb] : changes)
        if (index >= 0 && index < kPaletteColours) colours[size_t(index)] = rgb & 0xFFFFFF;
    merged = colours;
    // A file that could not be read whole is kept as it was, beside the new one.
    if (!now.whole) {
        const std::string bak = path + ".bak";
        if (::rename(path.c_str(), bak.c_str()) != 0) return fail("cannot keep a copy of it as palette.ini.bak", errno);
    }
    // The same whole-or-nothing output as a screenshot's: no name while it is written where the
    // file system allows, and signals held while a temporary has one, so that no kill leaves one.
    OutputFile out;
    std::string why;
    if (!out.open(path, why) || !out.write(format_palette(colours), why) || !out.sync(why) || !out.commit(why)) {
        error = path + ": cannot write: " + why;
        return false;
    }
    return true;
}

}  // namespace pm::ctl
