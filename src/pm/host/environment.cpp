// Which host the environment asks for.
//   PM_HOST=headless   a desktop in memory: PM_DESKTOP=WxH (default 1024x768), PM_SCALE=N
//                      (default 1), PM_SCRIPT=FILE (a script to play; see script.h)
//   PM_HOST=sdl        a window on the user's screen (the default when DISPLAY or
//                      WAYLAND_DISPLAY is set)
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "headless.h"
#include "host.h"

namespace pm {

namespace {

bool parse_size(const char* text, int32_t& w, int32_t& h) {
    const std::string s = text;
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    auto num = [](std::string_view v, int32_t& out) {
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
        return ec == std::errc() && p == v.data() + v.size();
    };
    return num(std::string_view(s).substr(0, x), w) && num(std::string_view(s).substr(x + 1), h) && w >= 1 &&
           h >= 1 && w <= 8192 && h <= 8192;
}

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

}  // namespace

std::unique_ptr<Host> make_host_from_environment(std::string& error) {
    const char* which = env("PM_HOST");
    if (which && std::string(which) == "headless") {
        int32_t w = 1024, h = 768, scale = 1;
        if (const char* d = env("PM_DESKTOP"); d && !parse_size(d, w, h)) {
            error = std::string(program_invocation_short_name) + ": PM_DESKTOP=" + d +
                    ": want WIDTHxHEIGHT, each from 1 to 8192";
            return nullptr;
        }
        if (const char* s = env("PM_SCALE")) {
            const std::string v = s;
            if (v.size() != 1 || v[0] < '1' || v[0] > '8') {
                error = std::string(program_invocation_short_name) + ": PM_SCALE=" + v +
                        ": want a whole number from 1 to 8";
                return nullptr;
            }
            scale = v[0] - '0';
        }
        auto host = std::make_unique<HeadlessHost>(w, h, scale);
        if (const char* path = env("PM_SCRIPT")) {
            std::optional<Script> script = load_script(path, error);
            if (!script) {
                // A script that cannot be had is the caller's mistake, not the program's.
                std::fprintf(stderr, "%s\n", error.c_str());
                std::fflush(stderr);
                std::_Exit(kExitBadScript);
            }
            host->set_script(std::move(*script));
        }
        return host;
    }
    if ((which && std::string(which) == "sdl") || (!which && (env("DISPLAY") || env("WAYLAND_DISPLAY"))))
        return make_sdl_host(error);
    if (which) {
        error = std::string(program_invocation_short_name) + ": PM_HOST=" + which + ": want headless or sdl";
        return nullptr;
    }
    const char* prog = program_invocation_short_name;
    error = std::string(prog) + ": no display found (set DISPLAY, or run with PM_HOST=headless to run without one)";
    return nullptr;
}

}  // namespace pm
