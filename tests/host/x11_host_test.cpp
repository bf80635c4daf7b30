// What only the X11 host does, on servers of its own: pixels over the connection when the server
// cannot share memory, the scale from the desktop's setting, and what the window tells the
// window manager. What both window hosts do is in sdl_host_test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pm/host/host.h"
#include "pm/host/settings.h"
#include "xserver.h"

namespace {

using pm::Host;
using pm::HostClient;
using pm::InputEvent;
using pm::Rect;
using pm::Surface;
using pm::test::XClient;
using pm::test::XServer;

// A client that shows one desktop surface and counts the input it gets.
class DesktopClient final : public HostClient {
public:
    Surface desktop;
    int inputs = 0;
    Host* host = nullptr;

    pm::Scene scene(std::span<const Rect> damage) const {
        pm::Scene s;
        s.width = desktop.width();
        s.height = desktop.height();
        pm::SceneSurface d;
        d.rect = desktop.bounds();
        d.surface = &desktop;
        d.visible = true;
        d.kind = pm::SurfaceKind::Desktop;
        s.surfaces.push_back(d);
        s.damage.assign(damage.begin(), damage.end());
        return s;
    }
    void push_input(const InputEvent&) override { ++inputs; }
    void present_now() override {
        const Rect all = desktop.bounds();
        if (host) host->present(scene(std::span<const Rect>(&all, 1)));
    }
    void present_all() override { present_now(); }
    std::string dump_windows() override { return {}; }
    void close_active() override {}
    void close_all() override {}
    void quit() override {}
    void resize_desktop(int32_t width, int32_t height) override { desktop.resize(width, height); }
    void window_moved(uint32_t, pm::Point) override {}
    void close_window(uint32_t) override {}
    void window_activated(uint32_t) override {}
    void window_state(uint32_t, WindowState) override {}
};

std::unique_ptr<Host> open_host(const std::string& display, std::string& error) {
    for (const char* n : {"PM_SCALE", "PM_DESKTOP", "PM_EXIT_AFTER_FIRST_FRAME", "GDK_SCALE", "PM_HOST"}) unsetenv(n);
    setenv("DISPLAY", display.c_str(), 1);
    pm::HostSettings settings;
    if (!pm::parse_host_settings(settings, error)) return nullptr;
    return pm::make_x11_host(settings, error);
}

TEST(X11HostTest, WithoutSharedMemoryThePixelsGoOverTheConnection) {
    // No MIT-SHM, and no BIG-REQUESTS either, so a frame takes many requests of at most 256 KiB.
    XServer server;
    std::string error;
    ASSERT_TRUE(server.start(error, "1280x1024x24", {"-extension", "MIT-SHM", "-extension", "BIG-REQUESTS"})) << error;
    std::unique_ptr<Host> host = open_host(server.display(), error);
    ASSERT_TRUE(host) << error;
    XClient x(server.display());
    const unsigned long window = x.find_window(program_invocation_short_name);
    ASSERT_NE(window, 0u);
    DesktopClient client;
    client.host = host.get();
    const int32_t w = host->width(), h = host->height();
    client.desktop.resize(w, h);
    // Every row and column its own colour, so a row put in the wrong place shows.
    auto colour = [](int32_t x, int32_t y) { return uint32_t((y & 0x3FF) << 10 | (x & 0x3FF)); };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x0 = 0; x0 < w; ++x0) client.desktop.set_pixel(x0, y, colour(x0, y));
    client.present_now();
    for (auto [px, py] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {w - 1, h - 1}, {5, 400}, {1000, 3}, {512, 384}})
        EXPECT_EQ(x.pixel(window, px, h - 1 - py), colour(px, py)) << "desktop pixel " << px << "," << py;
    // A rectangle narrower than the window: its rows are packed before they are sent.
    const Rect r{100, 200, 300, 260};
    client.desktop.fill(r, 0x00FFFFFF);
    client.desktop.fill({400, 200, 500, 260}, 0x00FFFFFF);
    host->present(client.scene(std::span<const Rect>(&r, 1)));
    EXPECT_EQ(x.pixel(window, 100, h - 1 - 200), 0x00FFFFFFu);
    EXPECT_EQ(x.pixel(window, 299, h - 1 - 259), 0x00FFFFFFu);
    EXPECT_EQ(x.pixel(window, 300, h - 1 - 259), colour(300, 259));
    EXPECT_EQ(x.pixel(window, 99, h - 1 - 200), colour(99, 200));
    EXPECT_EQ(x.pixel(window, 450, h - 1 - 230), colour(450, 230)) << "a rectangle outside the damage reached the screen";
}

TEST(X11HostTest, TheScaleFollowsTheDesktopsSettingThenTheDisplaysDensity) {
    struct Case {
        const char* what;
        bool dense;            // a 192-dpi server
        const char* resources;  // the root's X resource database
        const char* gdk_scale;
        int32_t scale;
    } cases[] = {
        {"a 96-dpi display", false, "", nullptr, 1},
        {"a 192-dpi display", true, "", nullptr, 2},
        {"Xft.dpi 192", false, "Xft.antialias:\t1\nXft.dpi:\t192\n", nullptr, 2},
        {"Xft.dpi 144 rounds to 2", false, "Xft.dpi:\t144.5\n", nullptr, 2},
        {"Xft.dpi 96 on a 192-dpi display", true, "Xft.dpi:\t96\n", nullptr, 1},
        {"GDK_SCALE 2", false, "", "2", 2},
        {"Xft.dpi before GDK_SCALE", false, "Xft.dpi:\t96\n", "2", 1},
        {"a GDK_SCALE that is no scale", false, "", "x", 1},
    };
    XServer plain, dense;
    std::string error;
    ASSERT_TRUE(plain.start(error, "2560x1600x24", {"-dpi", "96"})) << error;
    ASSERT_TRUE(dense.start(error, "2560x1600x24", {"-dpi", "192"})) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XServer& server = c.dense ? dense : plain;
        XClient(server.display()).set_resources(c.resources);
        std::unique_ptr<Host> host = open_host(server.display(), error);
        if (c.gdk_scale) {
            host.reset();
            setenv("GDK_SCALE", c.gdk_scale, 1);
            pm::HostSettings settings;
            ASSERT_TRUE(pm::parse_host_settings(settings, error)) << error;
            host = pm::make_x11_host(settings, error);
            unsetenv("GDK_SCALE");
        }
        ASSERT_TRUE(host) << error;
        EXPECT_EQ(host->scale(), c.scale);
        EXPECT_EQ(host->width(), 1024 * c.scale);
    }
}

TEST(X11HostTest, TheWindowTellsTheWindowManagerWhoItIs) {
    XServer server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    std::unique_ptr<Host> host = open_host(server.display(), error);
    ASSERT_TRUE(host) << error;
    XClient x(server.display());
    const unsigned long window = x.find_window(program_invocation_short_name);
    ASSERT_NE(window, 0u);
    const std::string name = program_invocation_short_name;
    EXPECT_EQ(x.property(window, "WM_CLASS"), name + '\0' + name + '\0');
    EXPECT_EQ(x.property(window, "_NET_WM_NAME"), name);
    EXPECT_EQ(x.property(window, "_NET_WM_PID"), std::to_string(getpid()));
    EXPECT_NE(x.property(window, "WM_PROTOCOLS"), "");
    // The icon comes once the first frame is on the screen and the program waits for input.
    pm::PointerImage icon;
    icon.width = 32;
    icon.height = 16;
    icon.pixels.assign(32 * 16, 0xFF123456u);
    host->set_icon(std::span<const pm::PointerImage>(&icon, 1));
    EXPECT_EQ(x.property(window, "_NET_WM_ICON"), "") << "the icon came before the first frame";
    DesktopClient client;
    client.host = host.get();
    client.desktop.resize(host->width(), host->height(), 0x00808080);
    client.present_now();
    ASSERT_EQ(pm::test::run_with_display(server.display(), "xdotool mousemove --window " + std::to_string(window) + " 5 5"), 0);
    host->wait(client);
    EXPECT_GT(client.inputs, 0);
    // Our connection and the host's are two clients: the server may run this one's question
    // first, so it is asked again for a little while.
    std::string width;
    for (int i = 0; i < 200 && width.empty(); ++i) {
        width = x.property(window, "_NET_WM_ICON");
        if (width.empty()) usleep(10000);
    }
    EXPECT_EQ(width, "32") << "the first icon is 32 pixels wide";
}

}  // namespace
