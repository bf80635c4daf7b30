// Making the host that the settings ask for.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "pm/host/headless/headless.h"
#include "pm/host/host.h"
#include "pm/host/messages.h"
#include "pm/host/settings.h"

namespace pm {

namespace {

#if PM_WITH_SDL2
// What else can show the program where SDL2 cannot: the hosts this build has for the displays
// that are set.
std::string other_hosts([[maybe_unused]] const HostSettings& settings) {
    std::string hosts;
#ifdef PM_WITH_X11
    if (settings.x_display) hosts = "PM_HOST=x11";
#endif
#ifdef PM_WITH_WAYLAND
    if (settings.wayland_display) hosts += std::string(hosts.empty() ? "" : " or ") + "PM_HOST=wayland";
#endif
    return hosts.empty() ? "PM_HOST=headless" : hosts;
}

// The SDL2 host is a module of its own (see host/sdl/sdl_module.cpp), loaded when it is asked for
// from where the build and the installation put it beside the program: PM_SDL_MODULE, relative
// to the directory of the program's own file. Nothing from the environment names the path. It
// stays loaded for the rest of the process. The package only recommends SDL2, so its library
// may well be missing: then, and when the module itself is, the message says what to install.
std::unique_ptr<Host> load_sdl_host(const HostSettings& settings, std::string& error) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path;
    if (n > 0) {
        path.assign(exe, size_t(n));
        path.resize(path.rfind('/') + 1);
    }
    path = std::filesystem::path(path + PM_SDL_MODULE).lexically_normal().string();
    const std::string cannot = std::string(program_name()) + ": cannot show the program through SDL2: ";
    if (::access(path.c_str(), F_OK) != 0) {
        error = cannot + "its module " + path + " is missing (it comes with the program: reinstall the package " +
                program_name() + "), or use " + other_hosts(settings);
        return nullptr;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Make = Host* (*)(const HostSettings*, std::string*);
    const auto make = module ? reinterpret_cast<Make>(dlsym(module, "pm_make_sdl_host")) : nullptr;
    if (!make) {
        const char* why = dlerror();
        const std::string detail = why ? why : path;
        if (detail.find("libSDL2") != std::string::npos)
            error = cannot + "the SDL2 library is not installed (" + detail +
                    "); install the package libsdl2-2.0-0 (apt install libsdl2-2.0-0), or use " + other_hosts(settings);
        else
            error = cannot + "its module does not load (" + detail + ")";
        if (module) dlclose(module);
        return nullptr;
    }
    return std::unique_ptr<Host>(make(&settings, &error));
}
#endif

}  // namespace

std::unique_ptr<Host> make_host(const HostSettings& settings, std::string& error) {
    switch (settings.host) {
    case HostSettings::Kind::Headless: {
        auto host = std::make_unique<HeadlessHost>(settings.width.value_or(kDefaultDesktopWidth),
                                                   settings.height.value_or(kDefaultDesktopHeight),
                                                   settings.scale.value_or(1));
        if (!settings.script.empty()) {
            std::optional<Script> script = load_script(settings.script, error);
            if (!script) {
                // A script that cannot be had is the caller's mistake, not the program's.
                std::fprintf(stderr, "%s: %s\n", program_name(), error.c_str());
                std::fflush(stderr);
                std::_Exit(kExitBadScript);
            }
            host->set_script(std::move(*script));
        }
        if (settings.exit_after_first_frame) host->set_exit_after_first_frame();
        // Nothing drives a desktop without a script but the signals that end a program; with one,
        // they close it the same way (a script's run ends as its user would end it).
        if (!host->close_on_signals(error)) {
            error = std::string(program_name()) + ": " + error;
            return nullptr;
        }
        return host;
    }
    case HostSettings::Kind::X11:
        if (!settings.x_display) {
            error = std::string(program_name()) +
                    ": PM_HOST=x11, but DISPLAY is not set (set it to the X display, or use PM_HOST=headless)";
            return nullptr;
        }
#ifdef PM_WITH_X11
        return make_x11_host(settings, error);
#else
        error = std::string(program_name()) + ": PM_HOST=x11: this build has no X11 host (PM_WITH_X11 is off)";
        return nullptr;
#endif
    case HostSettings::Kind::Wayland:
        if (!settings.wayland_display) {
            error = std::string(program_name()) +
                    ": PM_HOST=wayland, but WAYLAND_DISPLAY is not set (set it to the compositor's socket, or use "
                    "PM_HOST=headless)";
            return nullptr;
        }
#ifdef PM_WITH_WAYLAND
        return make_wayland_host(settings, error);
#else
        error = std::string(program_name()) + ": PM_HOST=wayland: this build has no Wayland host (PM_WITH_WAYLAND is off)";
        return nullptr;
#endif
    case HostSettings::Kind::Sdl:
        if (!settings.display) {
            // Said here, before SDL is asked: its drivers print lines of their own when they fail.
            error = std::string(program_name()) +
                    ": PM_HOST=sdl, but no display is set (set DISPLAY or WAYLAND_DISPLAY, or use PM_HOST=headless)";
            return nullptr;
        }
#if PM_WITH_SDL2
        return load_sdl_host(settings, error);
#else
        error = std::string(program_name()) +
                ": built without a display host (run with PM_HOST=headless to run without one)";
        return nullptr;
#endif
    case HostSettings::Kind::None:
        break;
    }
    error = std::string(program_name()) +
            ": no display found (set DISPLAY, or run with PM_HOST=headless to run without one)";
    return nullptr;
}

std::unique_ptr<Host> make_host_from_environment(std::string& error, Environment& env) {
    HostSettings settings;
    if (!parse_host_settings(settings, error)) return nullptr;
    env = settings.env;
    return make_host(settings, error);
}

}  // namespace pm
