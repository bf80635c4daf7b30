// Reading the host's settings from the environment, once. The variables and their limits are
// listed in settings.h.
#include "pm/host/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pm/base/limits.h"
#include "pm/base/message_text.h"
#include "pm/host/messages.h"

namespace pm {

namespace {

#ifdef PM_WITH_X11
constexpr bool k_have_x11 = true;
#else
constexpr bool k_have_x11 = false;
#endif
#ifdef PM_WITH_WAYLAND
constexpr bool k_have_wayland = true;
#else
constexpr bool k_have_wayland = false;
#endif

// A whole number from 1 to limit written in plain digits, or 0 when the text is not one.
int32_t parse_count(std::string_view s, int32_t limit) {
    // At most six characters keeps v at 999999 or below, so the loop cannot overflow int32_t.
    // Leading zeros count towards the six: "000002" gives 2, "0000002" gives 0.
    if (s.empty() || s.size() > 6) return 0;
    int32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    // 0 can stand for failure because no accepted count is below 1.
    return v >= 1 && v <= limit ? v : 0;
}

// GDK_SCALE as GTK reads it: digits after an optional '+'; 0 for anything that is no scale.
int32_t parse_gdk_scale(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return 0;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        v = std::min<int64_t>(v * 10 + (c - '0'), kMaxDeviceScale);
    }
    return int32_t(v);
}

// An absolute directory, or "" for one that is unset, empty or relative.
std::string absolute(const char* dir) { return dir && dir[0] == '/' ? std::string(dir) : std::string(); }

// The variables that change what fontconfig answers (where its configuration and the user's fonts
// are, the languages matches prefer), recorded with the kept answer for the system face.
constexpr const char* kFontVariables[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                          "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "FC_LANG",            "LC_ALL",
                                          "LC_CTYPE",        "LANG"};

}  // namespace

Environment read_environment(const std::function<const char*(const char*)>& get) {
    auto raw = [&](const char* name) -> const char* { return get ? get(name) : std::getenv(name); };
    auto env = [&](const char* name) -> const char* {
        const char* v = raw(name);
        return v && *v ? v : nullptr;
    };
    auto text = [&](const char* name) { return std::string(env(name) ? env(name) : ""); };
    Environment out;
    out.home = absolute(env("HOME"));
    // The base directories: each its variable when that is absolute, else its place under HOME.
    auto base_dir = [&](const char* var, const char* under_home) {
        if (std::string dir = absolute(env(var)); !dir.empty()) return dir;
        return out.home.empty() ? std::string() : out.home + under_home;
    };
    out.config_home = base_dir("XDG_CONFIG_HOME", "/.config");
    out.cache_home = base_dir("XDG_CACHE_HOME", "/.cache");
    out.data_home = base_dir("XDG_DATA_HOME", "/.local/share");
    out.runtime_dir = absolute(env("XDG_RUNTIME_DIR"));
    out.no_at_bridge = text("NO_AT_BRIDGE") == "1";
    out.atspi_bus_address = text("AT_SPI_BUS_ADDRESS");
    out.session_bus_address = text("DBUS_SESSION_BUS_ADDRESS");
    out.x_display = text("DISPLAY");
    out.wayland_display = text("WAYLAND_DISPLAY");
    out.sdl_video_driver = text("SDL_VIDEODRIVER");
    for (const char* name : kFontVariables) {
        const char* v = raw(name);
        out.font_variables.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    return out;
}

bool parse_host_settings(HostSettings& out, std::string& error,
                         const std::function<const char*(const char*)>& get) {
    auto env = [&](const char* name) -> const char* {
        const char* v = get ? get(name) : std::getenv(name);
        return v && *v ? v : nullptr;
    };
    out = HostSettings{};
    const char* which = env("PM_HOST");
    if (which && std::string_view(which) == "headless") {
        out.host = HostSettings::Kind::Headless;
    } else if (which && std::string_view(which) == "x11") {
        out.host = HostSettings::Kind::X11;
    } else if (which && std::string_view(which) == "wayland") {
        out.host = HostSettings::Kind::Wayland;
    } else if (which && std::string_view(which) == "sdl") {
        out.host = HostSettings::Kind::Sdl;
    } else if (which) {
        error = std::string(program_name()) + ": PM_HOST=" + message_text(which) + ": want headless, x11, wayland or sdl";
        return false;
    } else if (env("WAYLAND_DISPLAY") && k_have_wayland) {
        // A Wayland session, with or without Xwayland beside it: its own protocol, as GTK and Qt
        // choose.
        out.host = HostSettings::Kind::Wayland;
    } else if (env("DISPLAY")) {
        out.host = k_have_x11 ? HostSettings::Kind::X11 : HostSettings::Kind::Sdl;
    } else if (env("WAYLAND_DISPLAY")) {
        out.host = HostSettings::Kind::Sdl;
    }
    if (const char* d = env("PM_DESKTOP")) {
        const std::string_view s(d);
        const size_t x = s.find('x');
        const int32_t w = x == std::string_view::npos ? 0 : parse_count(s.substr(0, x), kMaxDesktopExtent);
        const int32_t h = x == std::string_view::npos ? 0 : parse_count(s.substr(x + 1), kMaxDesktopExtent);
        if (w == 0 || h == 0) {
            error = std::string(program_name()) + ": PM_DESKTOP=" + message_text(d) + ": want WIDTHxHEIGHT, each from 1 to " +
                    std::to_string(kMaxDesktopExtent);
            return false;
        }
        out.width = w;
        out.height = h;
    }
    if (const char* s = env("PM_SCALE")) {
        const int32_t scale = parse_count(s, kMaxDeviceScale);
        if (scale == 0) {
            error = std::string(program_name()) + ": PM_SCALE=" + message_text(s) + ": want a whole number from 1 to " +
                    std::to_string(kMaxDeviceScale);
            return false;
        }
        out.scale = scale;
    }
    if (const char* m = env("PM_MODE")) {
        const std::string_view mode(m);
        if (mode != "windows" && mode != "desktop") {
            error = std::string(program_name()) + ": PM_MODE=" + message_text(m) + ": want windows or desktop";
            return false;
        }
        out.desktop_mode = mode == "desktop" || out.host == HostSettings::Kind::Headless;
    } else {
        out.desktop_mode = out.host == HostSettings::Kind::Headless;
    }
    out.x_display = env("DISPLAY") != nullptr;
    out.wayland_display = env("WAYLAND_DISPLAY") != nullptr;
    out.display = out.x_display || env("WAYLAND_DISPLAY") || env("SDL_VIDEODRIVER");
    if (const char* g = env("GDK_SCALE"))
        if (const int32_t v = parse_gdk_scale(g)) out.gdk_scale = v;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = env(name)) {
            out.locale = v;
            break;
        }
    if (const char* path = env("PM_SCRIPT")) out.script = path;
    if (const char* e = env("PM_EXIT_AFTER_FIRST_FRAME")) out.exit_after_first_frame = std::string_view(e) == "1";
    out.env = read_environment(get);
    return true;
}

double xft_dpi(std::string_view db) {
    // One resource a line: "Xft.dpi:\t192". Values may be fractional ("144.5").
    while (!db.empty()) {
        const size_t eol = db.find('\n');
        std::string_view line = db.substr(0, eol);
        // db moves past the line before the line is tested, so the continue below cannot loop on
        // the same line. A last line without a newline leaves db empty and ends the loop.
        db = eol == std::string_view::npos ? std::string_view{} : db.substr(eol + 1);
        constexpr std::string_view key = "Xft.dpi:";
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        // Read digit by digit, so '.' is the decimal point in any locale. "144.5" builds 144, then
        // adds 5 * 0.1.
        double dpi = 0, frac = 0.1;
        bool digits = false, point = false;
        for (char c : line) {
            if (c >= '0' && c <= '9') {
                digits = true;
                if (point) {
                    dpi += (c - '0') * frac;
                    frac /= 10;
                } else {
                    dpi = dpi * 10 + (c - '0');
                }
                // Bounds the value however many digits follow; an absurd density counts as none.
                if (dpi > 1e6) return 0;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        // The first Xft.dpi line decides, even without a number; later ones are not looked at.
        return digits ? dpi : 0;
    }
    return 0;
}

int32_t device_scale(const HostSettings& settings, double xft_dpi, double screen_dpi) {
    if (settings.scale) return *settings.scale;
    if (settings.gdk_scale) return *settings.gdk_scale;
    if (const int32_t s = scale_from_dpi(xft_dpi)) return s;
    if (const int32_t s = scale_from_dpi(screen_dpi)) return s;
    return 1;
}

int32_t scale_from_dpi(double dpi) {
    // Written as a negation so that NaN gives 0 too.
    if (!(dpi > 0)) return 0;
    // Adding 0.5 before the cast truncates rounds to nearest: 144 dpi gives 2.0 and scale 2, 120
    // dpi gives 1.75 and scale 1.
    const double steps = dpi / 96.0 + 0.5;
    // The limits are compared as doubles, before the cast, so a huge density cannot overflow
    // int32_t.
    return steps < 1 ? 1 : steps >= kMaxDeviceScale ? kMaxDeviceScale : int32_t(steps);
}

}  // namespace pm
