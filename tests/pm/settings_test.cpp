// The host's settings as the environment gives them: every variable read in one place, each
// bad value refused with its name in the error.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pm/host/settings.h"

namespace pm {
namespace {

using Env = std::map<std::string, std::string>;

bool parse(const Env& env, HostSettings& out, std::string& error) {
    return parse_host_settings(out, error, [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

// With a display the X11 host speaks to it directly, in a build that has that host.
#ifdef PM_WITH_X11
constexpr HostSettings::Kind kXHost = HostSettings::Kind::X11;
#else
constexpr HostSettings::Kind kXHost = HostSettings::Kind::Sdl;
#endif
// A Wayland session means the Wayland host, Xwayland or not, in a build that has it.
#ifdef PM_WITH_WAYLAND
constexpr HostSettings::Kind kWaylandHost = HostSettings::Kind::Wayland;
#else
constexpr HostSettings::Kind kWaylandHost = HostSettings::Kind::Sdl;
#endif

TEST(HostSettingsTest, GoodValues) {
    struct Case {
        Env env;
        HostSettings::Kind host;
        int32_t width, height, scale;  // 0: not set
    } cases[] = {
        {{}, HostSettings::Kind::None, 0, 0, 0},
        {{{"DISPLAY", ":0"}}, kXHost, 0, 0, 0},
#ifdef PM_WITH_WAYLAND
        {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, kWaylandHost, 0, 0, 0},
#else
        {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, kXHost, 0, 0, 0},
#endif
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, kWaylandHost, 0, 0, 0},
        {{{"PM_HOST", "wayland"}, {"DISPLAY", ":0"}}, HostSettings::Kind::Wayland, 0, 0, 0},
        {{{"PM_HOST", "x11"}}, HostSettings::Kind::X11, 0, 0, 0},
        {{{"PM_HOST", "sdl"}, {"DISPLAY", ":0"}}, HostSettings::Kind::Sdl, 0, 0, 0},
        {{{"PM_HOST", "headless"}, {"DISPLAY", ":0"}}, HostSettings::Kind::Headless, 0, 0, 0},
        {{{"PM_HOST", "sdl"}}, HostSettings::Kind::Sdl, 0, 0, 0},
        {{{"PM_HOST", "headless"}, {"PM_DESKTOP", "160x90"}, {"PM_SCALE", "2"}}, HostSettings::Kind::Headless, 160,
         90, 2},
        {{{"PM_HOST", "headless"}, {"PM_DESKTOP", "8192x1"}, {"PM_SCALE", "8"}}, HostSettings::Kind::Headless, 8192,
         1, 8},
        {{{"PM_HOST", ""}, {"PM_DESKTOP", ""}}, HostSettings::Kind::None, 0, 0, 0},  // empty is unset
    };
    for (const Case& c : cases) {
        HostSettings s;
        std::string error;
        ASSERT_TRUE(parse(c.env, s, error)) << error;
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.width.value_or(0), c.width);
        EXPECT_EQ(s.height.value_or(0), c.height);
        EXPECT_EQ(s.scale.value_or(0), c.scale);
    }
    HostSettings s;
    std::string error;
    ASSERT_TRUE(parse({{"PM_SCRIPT", "run.txt"}, {"PM_EXIT_AFTER_FIRST_FRAME", "1"}}, s, error));
    EXPECT_EQ(s.script, "run.txt");
    EXPECT_TRUE(s.exit_after_first_frame);
}

// PM_HOST=sdl or x11 without a display is refused before SDL or X is asked; a driver the user
// names counts for SDL.
TEST(HostSettingsTest, KnowsWhetherThereIsADisplay) {
    struct Case {
        Env env;
        // x_display follows DISPLAY alone, while display also counts Wayland and a named SDL
        // driver. The parse succeeds even when both are false: it records the lack of a display
        // and leaves the refusal to its caller.
        bool display, x_display;
    } const cases[] = {
        {{{"PM_HOST", "sdl"}}, false, false},
        {{{"PM_HOST", "sdl"}, {"DISPLAY", ""}}, false, false},
        {{{"PM_HOST", "sdl"}, {"DISPLAY", ":1"}}, true, true},
        {{{"PM_HOST", "sdl"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true, false},
        {{{"PM_HOST", "sdl"}, {"SDL_VIDEODRIVER", "kmsdrm"}}, true, false},
    };
    for (const Case& c : cases) {
        HostSettings s;
        std::string error;
        ASSERT_TRUE(parse(c.env, s, error)) << error;
        // The size check keeps std::next off end(), which must not be dereferenced, in the row
        // that sets PM_HOST alone.
        const std::string what = c.env.size() > 1 ? std::next(c.env.begin())->first : "PM_HOST only";
        EXPECT_EQ(s.display, c.display) << what;
        EXPECT_EQ(s.x_display, c.x_display) << what;
    }
}

// A display gives a window of its own to each top-level window unless PM_MODE=desktop asks for
// the whole desktop in one; headless is always one desktop.
TEST(HostSettingsTest, Mode) {
    const struct Case {
        Env env;
        bool desktop_mode;
    } cases[] = {
        {{{"DISPLAY", ":0"}}, false},
        {{{"DISPLAY", ":0"}, {"PM_MODE", "windows"}}, false},
        {{{"DISPLAY", ":0"}, {"PM_MODE", "desktop"}}, true},
        {{{"PM_HOST", "headless"}}, true},
        {{{"PM_HOST", "headless"}, {"PM_MODE", "windows"}}, true},
    };
    for (const Case& c : cases) {
        HostSettings s;
        std::string error;
        ASSERT_TRUE(parse(c.env, s, error)) << error;
        EXPECT_EQ(s.desktop_mode, c.desktop_mode);
    }
    HostSettings s;
    std::string error;
    // "window" is one letter short of an accepted word, so a parser that matched prefixes would
    // fail here.
    EXPECT_FALSE(parse({{"DISPLAY", ":0"}, {"PM_MODE", "window"}}, s, error));
    EXPECT_NE(error.find("PM_MODE=window: want windows or desktop"), std::string::npos) << error;
}

TEST(HostSettingsTest, ScaleFromTheDesktopsDensity) {
    // The key must be exactly Xft.dpi, on whichever line it stands: "*.dpi" doesn't count. Text
    // without a usable number gives 0.
    const std::pair<const char*, double> dbs[] = {
        {"Xft.dpi:\t96\n", 96},
        {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192},
        {"Xft.dpi: 144.5", 144.5},
        {"Xft.dpi:\tlots\n", 0},
        {"*.dpi:\t192\nXcursor.size:\t48\n", 0},
        {"", 0},
    };
    for (const auto& [db, dpi] : dbs) EXPECT_DOUBLE_EQ(xft_dpi(db), dpi) << db;
    // The expected scales are dpi / 96 rounded to the nearest whole number and held within 1 to 8:
    // 143.9 / 96 is just under 1.5 and gives 1, 144 / 96 is 1.5 and gives 2, 48 is raised to 1 and
    // 9999 cut to 8. Zero or less gives 0, which matches what xft_dpi returns when it finds
    // nothing.
    const std::pair<double, int32_t> scales[] = {
        {96, 1}, {100, 1}, {143.9, 1}, {144, 2}, {192, 2}, {288, 3}, {48, 1}, {9999, 8}, {0, 0}, {-5, 0},
    };
    for (const auto& [dpi, scale] : scales) EXPECT_EQ(scale_from_dpi(dpi), scale) << dpi;
}

TEST(HostSettingsTest, BadValuesNameTheVariable) {
    const std::pair<const char*, const char*> cases[] = {
        {"PM_HOST", "weston"},    {"PM_SCALE", "0"},      {"PM_SCALE", "9"},       {"PM_SCALE", "two"},
        {"PM_SCALE", "-1"},       {"PM_SCALE", "+2"},     {"PM_DESKTOP", "1024"},  {"PM_DESKTOP", "0x50"},
        {"PM_DESKTOP", "x"},      {"PM_DESKTOP", "800x600x2"}, {"PM_DESKTOP", "8193x10"},
        {"PM_DESKTOP", " 80x60"}, {"PM_DESKTOP", "99999999999x1"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(std::string(name) + "=" + value);
        HostSettings s;
        std::string error;
        Env env{{"PM_HOST", "headless"}};
        env[name] = value;
        EXPECT_FALSE(parse(env, s, error));
        EXPECT_NE(error.find(std::string(name) + "=" + value), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// The one rule of the device scale, for every display host: PM_SCALE, then GDK_SCALE (a whole
// number wins over Xft.dpi, as in GTK), then Xft.dpi, then the screen's density.
TEST(HostSettingsTest, TheDeviceScaleIsOneRuleForEveryHost) {
    struct Case {
        const char* what;
        Env env;
        double xft_dpi, screen_dpi;
        int32_t scale;
        bool asks_display;
    } cases[] = {
        {"nothing known", {}, 0, 0, 1, true},
        {"a 96-dpi screen", {}, 0, 96, 1, true},
        {"a 192-dpi screen", {}, 0, 192, 2, true},
        {"Xft.dpi 144.5 rounds to 2", {}, 144.5, 96, 2, true},
        {"Xft.dpi before the screen", {}, 96, 192, 1, true},
        {"Xft.dpi 576 is 6", {}, 576, 0, 6, true},
        {"Xft.dpi beyond the limit", {}, 9600, 0, 8, true},
        {"GDK_SCALE 6", {{"GDK_SCALE", "6"}}, 0, 0, 6, false},
        {"GDK_SCALE +2, as atol reads it", {{"GDK_SCALE", "+2"}}, 0, 0, 2, false},
        {"GDK_SCALE wins over Xft.dpi", {{"GDK_SCALE", "2"}}, 96, 96, 2, false},
        {"GDK_SCALE beyond the limit", {{"GDK_SCALE", "12"}}, 0, 0, 8, false},
        {"a GDK_SCALE that is no scale", {{"GDK_SCALE", "x"}}, 0, 192, 2, true},
        {"GDK_SCALE 0 is no scale", {{"GDK_SCALE", "0"}}, 0, 0, 1, true},
        {"a fractional GDK_SCALE is no scale", {{"GDK_SCALE", "1.5"}}, 192, 0, 2, true},
        {"PM_SCALE before everything", {{"PM_SCALE", "3"}, {"GDK_SCALE", "2"}}, 192, 192, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostSettings s;
        std::string error;
        ASSERT_TRUE(parse(c.env, s, error)) << error;
        EXPECT_EQ(device_scale(s, c.xft_dpi, c.screen_dpi), c.scale);
        EXPECT_EQ(needs_density(s), c.asks_display);
    }
}

TEST(HostSettingsTest, TheComposeLocaleIsTheFirstOfLcAllLcCtypeLang) {
    const std::pair<Env, const char*> cases[] = {
        {{}, ""},
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE.UTF-8"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_CTYPE", "fr_FR.UTF-8"}}, "fr_FR.UTF-8"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_CTYPE", "fr_FR.UTF-8"}, {"LC_ALL", "C"}}, "C"},
        {{{"LC_ALL", ""}, {"LANG", "pt_BR.UTF-8"}}, "pt_BR.UTF-8"},  // empty is unset
    };
    for (const auto& [env, locale] : cases) {
        HostSettings s;
        std::string error;
        ASSERT_TRUE(parse(env, s, error)) << error;
        EXPECT_EQ(s.locale, locale);
    }
}

// Everything else the environment says is read with the settings, to be handed down: the user's
// directories (an XDG_* one that is unset, empty or relative gives way to its place under an
// absolute HOME), the buses, the displays.
TEST(HostSettingsTest, TheRestOfTheEnvironmentIsReadWithTheSettings) {
    struct Case {
        Env env;
        Environment want;
    };
    auto dirs = [](const char* home, const char* config, const char* cache, const char* data) {
        Environment e;
        e.home = home, e.config_home = config, e.cache_home = cache, e.data_home = data;
        return e;
    };
    const Case cases[] = {
        {{}, {}},
        {{{"HOME", "/home/u"}}, dirs("/home/u", "/home/u/.config", "/home/u/.cache", "/home/u/.local/share")},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x/cfg"}, {"XDG_CACHE_HOME", "/x/cache"}, {"XDG_DATA_HOME", "/x/data"}},
         dirs("/home/u", "/x/cfg", "/x/cache", "/x/data")},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", "rel/cache"}},
         dirs("/home/u", "/home/u/.config", "/home/u/.cache", "/home/u/.local/share")},
        {{{"XDG_CONFIG_HOME", "/x/cfg"}}, dirs("", "/x/cfg", "", "")},
        {{{"HOME", "relative"}, {"XDG_CACHE_HOME", "/x/cache"}}, dirs("", "", "/x/cache", "")},
    };
    for (const Case& c : cases) {
        HostSettings s;
        std::string error;
        ASSERT_TRUE(parse(c.env, s, error)) << error;
        EXPECT_EQ(s.env.home, c.want.home);
        EXPECT_EQ(s.env.config_home, c.want.config_home);
        EXPECT_EQ(s.env.cache_home, c.want.cache_home);
        EXPECT_EQ(s.env.data_home, c.want.data_home);
    }

    const struct {
        Env env;
        bool no_at_bridge;
        const char* atspi;
        const char* session;
        const char* runtime;
    } buses[] = {
        {{}, false, "", "", ""},
        {{{"NO_AT_BRIDGE", "1"}}, true, "", "", ""},
        {{{"NO_AT_BRIDGE", "0"}}, false, "", "", ""},
        {{{"AT_SPI_BUS_ADDRESS", "unix:path=/a"}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/s"}}, false, "unix:path=/a",
         "unix:path=/s", ""},
        {{{"XDG_RUNTIME_DIR", "/run/user/1"}}, false, "", "", "/run/user/1"},
        {{{"XDG_RUNTIME_DIR", "run/user/1"}}, false, "", "", ""},  // only an absolute one
    };
    for (const auto& c : buses) {
        const Environment e = read_environment([&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(e.no_at_bridge, c.no_at_bridge);
        EXPECT_EQ(e.atspi_bus_address, c.atspi);
        EXPECT_EQ(e.session_bus_address, c.session);
        EXPECT_EQ(e.runtime_dir, c.runtime);
    }

    HostSettings s;
    std::string error;
    ASSERT_TRUE(parse({{"DISPLAY", ":3"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"SDL_VIDEODRIVER", "x11"}}, s, error));
    EXPECT_EQ(s.env.x_display, ":3");
    EXPECT_EQ(s.env.wayland_display, "wayland-1");
    EXPECT_EQ(s.env.sdl_video_driver, "x11");
}

// The variables that change fontconfig's answers are kept as they were set, an empty value too:
// the kept answer for the system face must see any change to them.
TEST(HostSettingsTest, FontconfigsVariablesAreKeptExactlyAsSet) {
    HostSettings s;
    std::string error;
    ASSERT_TRUE(parse({{"FONTCONFIG_FILE", "/etc/fc.conf"}, {"FC_LANG", ""}, {"HOME", "/home/u"}}, s, error));
    auto value_of = [&](const char* name) -> std::optional<std::string> {
        for (const EnvValue& v : s.env.font_variables)
            if (v.name == name) return v.value;
        ADD_FAILURE() << name << " is not among the font variables";
        return std::nullopt;
    };
    EXPECT_EQ(value_of("FONTCONFIG_FILE"), "/etc/fc.conf");
    EXPECT_EQ(value_of("FC_LANG"), "");
    EXPECT_EQ(value_of("HOME"), "/home/u");
    EXPECT_EQ(value_of("FONTCONFIG_PATH"), std::nullopt);
    EXPECT_EQ(value_of("XDG_DATA_HOME"), std::nullopt);
}

}  // namespace
}  // namespace pm
