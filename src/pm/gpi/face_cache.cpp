// The kept answer for the system face (face_cache.h). The file is text, one record a line:
//
//   pm-faces 1
//   env NAME=VALUE          an environment variable and its value; "noenv NAME" when unset
//   path SEC NSEC PATH      a path and its modification time; "nopath PATH" when it did not exist
//   face INDEX FAMILY<TAB>FILE
//
// The measures of fonts lie in a file of their own, one font a line:
//
//   pm-measures 1
//   m SEC NSEC SIZE TAG INDEX PIXELS A0 ... A255 XHEIGHT ASCENT DESCENT<TAB>FILE
//
// Names with a line break (or a tab, in the face line) are never written, so every line reads
// back as it was meant.
#include "pm/gpi/face_cache.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pm/base/output_file.h"

namespace pm::gpi {

namespace {

constexpr std::string_view kHeader = "pm-faces 1";
constexpr size_t kMaxFileBytes = 1 << 20;

bool has_break(std::string_view s) { return s.find('\n') != std::string_view::npos || s.find('\0') != std::string_view::npos; }

template <typename T>
bool parse_number(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The next space-separated word of s, taken off it.
std::string_view take_word(std::string_view& s) {
    const size_t sp = s.find(' ');
    std::string_view w = s.substr(0, sp);
    s = sp == std::string_view::npos ? std::string_view{} : s.substr(sp + 1);
    return w;
}

bool read_small_file(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxFileBytes;
    if (ok) {
        out.resize(size_t(st.st_size));
        size_t have = 0;
        while (have < out.size()) {
            const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            have += size_t(n);
        }
        ok = have == out.size();
    }
    ::close(fd);
    return ok;
}

// A path's state as the file records it: its modification time, or that it does not exist.
std::string path_line(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "nopath " + path;
    return "path " + std::to_string(int64_t(st.st_mtim.tv_sec)) + " " + std::to_string(int64_t(st.st_mtim.tv_nsec)) +
           " " + path;
}

std::string env_line(const EnvValue& v) { return v.value ? "env " + v.name + "=" + *v.value : "noenv " + v.name; }

// The line of the variable called name as env has it now.
std::string env_line(const std::vector<EnvValue>& env, const std::string& name) {
    for (const EnvValue& v : env)
        if (v.name == name) return env_line(v);
    return "noenv " + name;
}

}  // namespace

namespace {

// Only an absolute directory counts: a relative one would depend on where the program runs.
std::string cache_dir(const std::string& cache_home) {
    return !cache_home.empty() && cache_home[0] == '/' ? cache_home + "/pm" : std::string();
}

// Makes the directories above path, for this user alone where they are made here.
bool make_parents(const std::string& path, std::string& error) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            error = std::string("cannot make ") + dir + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

constexpr std::string_view kMeasuresHeader = "pm-measures 1";
constexpr size_t kMaxMeasuredFonts = 16;

// The part of a measures line that names its font and the file's state: what a lookup compares.
std::string measures_prefix(const FontMeasuresKey& key, const struct stat& st) {
    return "m " + std::to_string(int64_t(st.st_mtim.tv_sec)) + " " + std::to_string(int64_t(st.st_mtim.tv_nsec)) + " " +
           std::to_string(int64_t(st.st_size)) + " " + key.tag + " " + std::to_string(key.index) + " " +
           std::to_string(key.pixels) + " ";
}

bool valid_key(const FontMeasuresKey& key) {
    return !key.tag.empty() && key.tag.find_first_of(" \t\n") == std::string::npos && !key.file.empty() &&
           key.file[0] == '/' && key.file.find_first_of("\t\n") == std::string::npos && key.index >= 0 && key.pixels > 0;
}

}  // namespace

std::string face_cache_path(const std::string& cache_home) {
    const std::string d = cache_dir(cache_home);
    return d.empty() ? d : d + "/faces";
}

std::string measures_cache_path(const std::string& cache_home) {
    const std::string d = cache_dir(cache_home);
    return d.empty() ? d : d + "/measures";
}

std::optional<FontMeasures> load_font_measures(const std::string& path, const FontMeasuresKey& key) {
    struct stat st {};
    if (path.empty() || !valid_key(key) || ::stat(key.file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string text;
    if (!read_small_file(path, text)) return std::nullopt;
    std::string_view rest = text;
    if (!rest.starts_with(kMeasuresHeader) || rest.substr(kMeasuresHeader.size(), 1) != "\n") return std::nullopt;
    rest.remove_prefix(kMeasuresHeader.size() + 1);
    const std::string prefix = measures_prefix(key, st);
    const std::string suffix = "\t" + key.file;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        if (nl == std::string_view::npos) return std::nullopt;
        std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
        if (!line.starts_with(prefix) || !line.ends_with(suffix)) continue;
        std::string_view nums = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
        FontMeasures m;
        int32_t values[259];
        for (int32_t& v : values)
            if (!parse_number(take_word(nums), v) || v < -32768 || v > 32767) return std::nullopt;
        if (!nums.empty()) return std::nullopt;
        std::copy(values, values + 256, m.advances.begin());
        m.x_height = values[256];
        m.lowercase_ascent = values[257];
        m.lowercase_descent = values[258];
        return m;
    }
    return std::nullopt;
}

bool save_font_measures(const std::string& path, const FontMeasuresKey& key, const FontMeasures& m,
                        std::string& error) {
    struct stat st {};
    if (path.empty() || path[0] != '/' || !valid_key(key)) {
        error = "a font the cache cannot hold";
        return false;
    }
    if (::stat(key.file.c_str(), &st) != 0) {
        error = std::string("cannot read ") + key.file + ": " + std::strerror(errno);
        return false;
    }
    std::string line = measures_prefix(key, st);
    for (int32_t a : m.advances) line += std::to_string(a) + " ";
    line += std::to_string(m.x_height) + " " + std::to_string(m.lowercase_ascent) + " " +
            std::to_string(m.lowercase_descent) + "\t" + key.file;
    // The other fonts' lines that are well formed stay, the most recent last; this font's older
    // line goes.
    std::vector<std::string> kept;
    std::string old;
    if (read_small_file(path, old) && std::string_view(old).starts_with(std::string(kMeasuresHeader) + "\n")) {
        std::string_view rest = std::string_view(old).substr(kMeasuresHeader.size() + 1);
        const std::string same = " " + key.tag + " " + std::to_string(key.index) + " " + std::to_string(key.pixels) + " ";
        while (!rest.empty()) {
            const size_t nl = rest.find('\n');
            if (nl == std::string_view::npos) break;
            std::string_view l = rest.substr(0, nl);
            rest.remove_prefix(nl + 1);
            if (!l.starts_with("m ")) continue;
            if (l.ends_with("\t" + key.file) && l.find(same) != std::string_view::npos) continue;
            kept.emplace_back(l);
        }
    }
    if (kept.size() >= kMaxMeasuredFonts) kept.erase(kept.begin(), kept.end() - (kMaxMeasuredFonts - 1));
    std::string text(kMeasuresHeader);
    text += '\n';
    for (const std::string& l : kept) text += l + '\n';
    text += line + '\n';
    return make_parents(path, error) && write_file_atomic(path, text, error);
}

std::optional<CachedFace> load_face_cache(const std::string& path, std::string_view family,
                                          const std::vector<EnvValue>& env) {
    std::string text;
    if (path.empty() || !read_small_file(path, text)) return std::nullopt;
    std::string_view rest = text;
    bool header = false;
    std::optional<CachedFace> face;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        if (nl == std::string_view::npos) return std::nullopt;  // cut short
        std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
        if (!header) {
            if (line != kHeader) return std::nullopt;
            header = true;
            continue;
        }
        std::string_view args = line;
        const std::string_view kind = take_word(args);
        if (kind == "env" || kind == "noenv") {
            const std::string name(kind == "env" ? args.substr(0, args.find('=')) : args);
            if (name.empty() || (kind == "env" && args.find('=') == std::string_view::npos)) return std::nullopt;
            if (env_line(env, name) != line) return std::nullopt;
        } else if (kind == "path" || kind == "nopath") {
            std::string_view p = args;
            if (kind == "path") {
                int64_t sec = 0, nsec = 0;
                if (!parse_number(take_word(p), sec) || !parse_number(take_word(p), nsec)) return std::nullopt;
            }
            if (p.empty() || p[0] != '/') return std::nullopt;
            if (path_line(std::string(p)) != line) return std::nullopt;
        } else if (kind == "face") {
            CachedFace f;
            if (!parse_number(take_word(args), f.index) || f.index < 0) return std::nullopt;
            const size_t tab = args.find('\t');
            if (tab == std::string_view::npos) return std::nullopt;
            f.family = args.substr(0, tab);
            f.file = args.substr(tab + 1);
            if (f.file.empty() || f.file[0] != '/') return std::nullopt;
            if (f.family == family) face = std::move(f);
        } else {
            return std::nullopt;
        }
    }
    if (!header || !face) return std::nullopt;
    // The face file itself is still there to be opened.
    struct stat st {};
    if (::stat(face->file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return face;
}

bool save_face_cache(const std::string& path, const CachedFace& face, const FaceCacheWatch& watch,
                     std::string& error) {
    if (path.empty() || path[0] != '/') {
        error = "no place for the cache";
        return false;
    }
    if (has_break(face.family) || face.family.find('\t') != std::string::npos || has_break(face.file) ||
        face.file.empty() || face.file[0] != '/') {
        error = "a name the cache cannot hold";
        return false;
    }
    std::string text(kHeader);
    text += '\n';
    for (const EnvValue& v : watch.env) {
        const std::string& name = v.name;
        if (name.empty() || has_break(name) || name.find('=') != std::string::npos || name.find(' ') != std::string::npos) continue;
        const std::string line = env_line(v);
        if (has_break(line)) {
            error = "an environment variable the cache cannot hold";
            return false;
        }
        text += line + '\n';
    }
    for (const std::string& p : watch.paths) {
        if (p.empty() || p[0] != '/' || has_break(p)) {
            error = "a path the cache cannot hold";
            return false;
        }
        text += path_line(p) + '\n';
    }
    text += "face " + std::to_string(face.index) + " " + face.family + "\t" + face.file + "\n";
    return make_parents(path, error) && write_file_atomic(path, text, error);
}

}  // namespace pm::gpi
