// What the environment asks of the host, read once at start-up by parse_host_settings:
//   PM_HOST=headless   a desktop in memory: PM_DESKTOP=WxH (default 1024x768), PM_SCALE=N
//                      (default 1), PM_SCRIPT=FILE (a script to play; see script.h); without a
//                      script it runs until SIGINT or SIGTERM closes it
//   PM_HOST=x11        a window on an X server, spoken to directly (the default when DISPLAY
//                      is set and the build has the X11 host)
//   PM_HOST=wayland    a window on a Wayland compositor, spoken to directly (the default when
//                      WAYLAND_DISPLAY is set and the build has the Wayland host)
//   PM_HOST=sdl        a window through SDL2 (the default for a display that the build has no
//                      host of its own for)
//   Both take PM_DESKTOP=WxH in real pixels (default 1024x768 times the scale), PM_SCALE=N
//   (default: the desktop's setting or the display's density) and PM_EXIT_AFTER_FIRST_FRAME=1
//   (quit once the first frame shows).
//   and PM_MODE=windows (the default: a window of its own for each top-level window) or
//   PM_MODE=desktop (the whole PM desktop in one window). Headless is always desktop mode;
//   PM_MODE is checked there but changes nothing.
// Sizes are 1 to kMaxDesktopExtent, scales 1 to kMaxDeviceScale (pm/base/limits.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pm/base/env_value.h"

namespace pm {

// What the environment says that the layers above the seam need. read_environment (and
// parse_host_settings, which fills HostSettings::env with it) is the one reader of the program's
// environment; the composition root hands these values down, and no other layer reads a
// variable (the libraries beneath us, fontconfig, SDL and sd-bus, read their own).
//   HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME   the user's directories: an XDG_*
//                      directory that is unset, empty or relative gives way to its default under
//                      HOME (.config, .cache, .local/share); a relative HOME is none
//   XDG_RUNTIME_DIR    where a session bus's socket would be (absolute, else none)
//   NO_AT_BRIDGE=1     no bridge to assistive technologies
//   AT_SPI_BUS_ADDRESS, DBUS_SESSION_BUS_ADDRESS   the accessibility bus, the session bus
//   DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER      the displays (and SDL's driver) named
//   FONTCONFIG_FILE, FONTCONFIG_PATH, FONTCONFIG_SYSROOT, FC_LANG and the locale and directory
//                      variables: what changes fontconfig's answers, which the kept answer for
//                      the system face records (font_variables, each exactly as set, "" too)
struct Environment {
    std::string home;         // absolute, or "" for none
    std::string config_home;  // absolute, or "" for none
    std::string cache_home;
    std::string data_home;
    std::string runtime_dir;
    bool no_at_bridge = false;
    std::string atspi_bus_address;    // "" for none
    std::string session_bus_address;  // "" for none
    std::string x_display;            // "" for none
    std::string wayland_display;
    std::string sdl_video_driver;
    std::vector<EnvValue> font_variables;
};

// Reads the environment through get (std::getenv by default; an empty value counts as unset,
// but for font_variables, which keep what was set).
Environment read_environment(const std::function<const char*(const char*)>& get = {});

struct HostSettings {
    enum class Kind : uint8_t { Headless, X11, Wayland, Sdl, None };
    Kind host = Kind::None;        // None: no host asked for and no display to be had
    std::optional<int32_t> width;  // PM_DESKTOP, when set
    std::optional<int32_t> height;
    std::optional<int32_t> scale;  // PM_SCALE, when set
    // GDK_SCALE, when it is a whole number (digits, perhaps after a '+', as C's atol reads
    // it; 1 and up, cut to kMaxDeviceScale); anything else is no setting.
    std::optional<int32_t> gdk_scale;
    // The locale whose compose sequences the keyboard follows: LC_ALL, else LC_CTYPE, else LANG;
    // "" for none of them.
    std::string locale;
    std::string script;            // PM_SCRIPT, "" for none
    bool exit_after_first_frame = false;
    bool desktop_mode = false;     // PM_MODE=desktop: one host window holds the whole desktop
    bool display = false;          // DISPLAY or WAYLAND_DISPLAY is set, or SDL_VIDEODRIVER names a driver
    bool x_display = false;        // DISPLAY is set
    bool wayland_display = false;  // WAYLAND_DISPLAY is set
    Environment env;               // the rest of what the environment says (read_environment)
};

// Reads the settings through get (std::getenv by default; an empty value counts as unset), env
// among them.
// False with error set, naming the variable, when a value is not one the host can use.
bool parse_host_settings(HostSettings& out, std::string& error,
                         const std::function<const char*(const char*)>& get = {});

// The Xft.dpi value of an X resource database (the RESOURCE_MANAGER text): the density that the
// user's desktop asks programs to draw for. 0 when it has no such line or no number in it.
double xft_dpi(std::string_view resources);
// The device scale for a density: 96 dpi a step, rounded, 1 to kMaxDeviceScale; 0 for a density
// of 0 or less (none known).
int32_t scale_from_dpi(double dpi);

// The device scale of a display host, one rule for all: PM_SCALE; else GDK_SCALE (a whole
// number wins over Xft.dpi, as in GTK); else the desktop's Xft.dpi; else the screen's density;
// each density 96 dpi a step, rounded, 1 to kMaxDeviceScale; 1 where nothing says more. A
// density of 0 is none known. needs_density says whether the densities matter at all, so that a
// host asks its display for them only then. The headless host has no desktop: PM_SCALE or 1.
int32_t device_scale(const HostSettings& settings, double xft_dpi, double screen_dpi);
inline bool needs_density(const HostSettings& settings) {
    return !settings.scale && !settings.gdk_scale;
}

// The desktop that a host in desktop mode shows when PM_DESKTOP sets none: this many logical
// pixels, times the device scale.
inline constexpr int32_t kDefaultDesktopWidth = 1024;
inline constexpr int32_t kDefaultDesktopHeight = 768;

}  // namespace pm
