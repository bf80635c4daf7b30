// What only the X11 host does, on servers of its own: pixels over the connection when the server
// cannot share memory, the scale from the desktop's setting, and what the window tells the
// window manager. What both window hosts do is in sdl_host_test.cpp.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pm/host/host.h"
#include "pm/host/settings.h"
#include "pm/host/x11/x11_image.h"
#include "selection_owner.h"
#include "xserver.h"

namespace {

using pm::Host;
using pm::HostClient;
using pm::InputEvent;
using pm::Rect;
using pm::Surface;
using pm::test::SelectionOwner;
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
    std::vector<std::pair<int32_t, int32_t>> resizes;
    void resize_desktop(int32_t width, int32_t height) override {
        resizes.emplace_back(width, height);
        desktop.resize(width, height);
    }
    void window_moved(uint32_t, pm::Point) override {}
    void window_sized(uint32_t, const Rect&) override {}
    void close_window(uint32_t) override {}
    void window_activated(uint32_t) override {}
    void window_state(uint32_t, WindowState) override {}
    int arrivals = 0;
    void clipboard_arrived() override { ++arrivals; }
};

std::unique_ptr<Host> open_host(const std::string& display, std::string& error, const char* mode = "desktop") {
    for (const char* n : {"PM_SCALE", "PM_DESKTOP", "PM_EXIT_AFTER_FIRST_FRAME", "GDK_SCALE", "PM_HOST"}) unsetenv(n);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("PM_MODE", mode, 1);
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

// Desktop mode believes only the server about its window's size: a ConfigureNotify that another
// client sends claims nothing, and a real resize beyond the screen is sized back to the screen.
TEST(X11HostTest, TheDesktopFollowsOnlyRealSizesAndNeverGrowsBeyondTheScreen) {
    XServer server;
    std::string error;
    ASSERT_TRUE(server.start(error, "1280x1024x24")) << error;
    std::unique_ptr<Host> host = open_host(server.display(), error);
    ASSERT_TRUE(host) << error;
    DesktopClient client;
    client.host = host.get();
    client.desktop.resize(host->width(), host->height(), 0x00808080);
    client.present_now();
    XClient x(server.display());
    const unsigned long window = x.find_window(program_invocation_short_name);
    ASSERT_NE(window, 0u);
    xcb_connection_t* other = xcb_connect(server.display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));

    for (const auto& [w, h] : {std::pair{65535, 65535}, std::pair{1, 1}}) {
        xcb_configure_notify_event_t e{};
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = e.window = uint32_t(window);
        e.width = uint16_t(w);
        e.height = uint16_t(h);
        xcb_send_event(other, 0, uint32_t(window), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
    }
    xcb_flush(other);
    // Input after them: once it is in, so are they.
    ASSERT_EQ(pm::test::run_with_display(server.display(), "xdotool mousemove --window " + std::to_string(window) + " 7 9"), 0);
    while (client.inputs == 0) host->wait(client);
    EXPECT_TRUE(client.resizes.empty()) << "a sent event resized the desktop to " << client.resizes.back().first << "x"
                                        << client.resizes.back().second;

    const uint32_t huge[] = {30000, 30000};
    xcb_configure_window(other, uint32_t(window), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, huge);
    xcb_flush(other);
    while (client.resizes.empty()) host->wait(client);
    for (const auto& [w, h] : client.resizes) {
        EXPECT_LE(w, 1280);
        EXPECT_LE(h, 1024);
    }
    EXPECT_EQ(host->width(), 1280);
    EXPECT_EQ(host->height(), 1024);
    xcb_disconnect(other);
}

// A paste never waits for the program that holds the clipboard: the read is pending at once,
// more reads meanwhile ask it nothing more, and an owner that lets its time pass ends the read
// with no text and is left alone afterwards. One that answers has its text taken.
TEST(X11HostTest, TheClipboardsOwnerIsAskedWithoutWaitingAndASilentOneIsLeftAlone) {
    XServer server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    std::unique_ptr<Host> host = open_host(server.display(), error);
    ASSERT_TRUE(host) << error;
    DesktopClient client;
    client.host = host.get();
    SelectionOwner owner(server.display());

    EXPECT_FALSE(host->clipboard_text());
    EXPECT_TRUE(host->clipboard_pending());
    EXPECT_FALSE(host->clipboard_text());
    host->poll(client);
    size_t asked = owner.first_requests().size();
    while (client.arrivals == 0) host->wait(client);
    asked += owner.requests().size();
    EXPECT_EQ(asked, 1u) << "a read while one was pending asked again";
    EXPECT_FALSE(host->clipboard_pending());
    EXPECT_FALSE(host->clipboard_text());
    // Left alone: no request, no wait.
    EXPECT_FALSE(host->clipboard_text());
    EXPECT_FALSE(host->clipboard_pending());
    EXPECT_TRUE(owner.requests().empty());

    // A new owner is asked, and its answer is the text.
    SelectionOwner talker(server.display());
    EXPECT_FALSE(host->clipboard_text());
    ASSERT_TRUE(host->clipboard_pending());
    const std::vector<xcb_selection_request_event_t> request = talker.first_requests();
    ASSERT_EQ(request.size(), 1u);
    talker.answer(request[0], "#FF8000");
    const int before = client.arrivals;
    while (client.arrivals == before) host->wait(client);
    EXPECT_EQ(host->clipboard_text().value_or("<none>"), "#FF8000");
}

// Windows mode: top-level windows of the client's own, each shown in an X window, and what the
// host tells it of what others did to them.
class WindowsClient final : public HostClient {
public:
    struct Top {
        uint32_t id;
        Rect rect;
        pm::SurfaceKind kind;
        std::string title;
        uint32_t owner = 0;
        Surface surface;
    };
    std::vector<Top> tops;
    std::vector<std::string> told;
    Host* host = nullptr;

    // Presents every window, with damage only where given (all of each window when none is).
    void present(std::span<const Rect> damage = {}) {
        Surface empty;
        pm::Scene s;
        s.width = host->width();
        s.height = host->height();
        pm::SceneSurface d;
        d.surface = &empty;
        d.kind = pm::SurfaceKind::Desktop;
        s.surfaces.push_back(d);
        std::vector<Rect> whole;
        for (Top& t : tops) whole.push_back(t.surface.bounds());
        for (size_t i = 0; i < tops.size(); ++i) {
            pm::SceneSurface e;
            e.id = tops[i].id;
            e.rect = tops[i].rect;
            e.surface = &tops[i].surface;
            e.damage = damage.empty() ? std::span<const Rect>(&whole[i], 1) : damage;
            e.visible = true;
            e.kind = tops[i].kind;
            e.owner = tops[i].owner;
            e.title = tops[i].title;
            s.surfaces.push_back(e);
            s.damage.push_back(tops[i].rect);
        }
        host->present(s);
    }
    void push_input(const InputEvent&) override {}
    void present_now() override { present(); }
    void present_all() override { present(); }
    std::string dump_windows() override { return {}; }
    void close_active() override {}
    void close_all() override { told.push_back("close all"); }
    void quit() override {}
    void resize_desktop(int32_t, int32_t) override { told.push_back("resize"); }
    void window_moved(uint32_t id, pm::Point pos) override {
        told.push_back("moved " + std::to_string(id) + " " + std::to_string(pos.x) + "," + std::to_string(pos.y));
    }
    void close_window(uint32_t id) override { told.push_back("close " + std::to_string(id)); }
    void window_sized(uint32_t id, const Rect& r) override {
        told.push_back("sized " + std::to_string(id) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height()));
    }
    void window_activated(uint32_t id) override { told.push_back("active " + std::to_string(id)); }
    void window_state(uint32_t id, WindowState) override { told.push_back("state " + std::to_string(id)); }

    // Hands the host's events over until it tells what, for a little while.
    bool hears(const std::string& what) {
        const size_t from = told.size();
        for (int i = 0; i < 200; ++i) {
            host->poll(*this);
            if (std::find(told.begin() + ptrdiff_t(from), told.end(), what) != told.end()) return true;
            usleep(10000);
        }
        return false;
    }
};

// A window per top-level window, on a server with the given options. The frame is larger than
// the host's staging buffer, so its pixels go in several puts.
void check_windows_mode(const std::vector<std::string>& server_options) {
    XServer server;
    std::string error;
    ASSERT_TRUE(server.start(error, "1280x1024x24", server_options)) << error;
    std::unique_ptr<Host> host = open_host(server.display(), error, "windows");
    ASSERT_TRUE(host) << error;
    ASSERT_EQ(host->mode(), pm::HostMode::Windows);
    EXPECT_EQ(host->width(), 1280);
    EXPECT_EQ(host->height(), 1024);
    EXPECT_EQ(host->work_area(), (Rect{0, 0, 1280, 1024})) << "no window manager keeps a panel";
    XClient x(server.display());
    EXPECT_EQ(x.find_window(program_invocation_short_name), 0u) << "the desktop has a window of its own";

    WindowsClient client;
    client.host = host.get();
    client.tops.push_back({7, {50, 60, 650, 360}, pm::SurfaceKind::Frame, "Frame", 0, {}});
    client.tops.push_back({9, {700, 400, 800, 450}, pm::SurfaceKind::Dialog, "Dialog", 7, {}});
    // Shared, a put carries as many rows as half the staging buffer holds.
    constexpr int32_t per_put = int32_t(pm::x11::Uploader::k_capacity / 2 / 600);
    static_assert(300 > 3 * per_put, "the frame goes in several puts, both halves used twice");
    // Every row of the frame its own colour, so a flipped or shifted row shows.
    auto colour = [](int32_t y) { return uint32_t(0x00100000 | (y << 4)); };
    Surface& frame = client.tops[0].surface;
    frame.resize(600, 300);
    for (int32_t y = 0; y < 300; ++y) frame.fill({0, y, 600, y + 1}, colour(y));
    client.tops[1].surface.resize(100, 50, 0x00FF0000);
    client.present();

    unsigned long w = x.find_window("Frame");
    ASSERT_NE(w, 0u);
    ASSERT_NE(x.find_window("Dialog"), 0u);
    const XClient::Geometry g = x.geometry(w);
    EXPECT_EQ(g.x, 50);
    EXPECT_EQ(g.y, 1024 - 360) << "desktop rows count from the screen's bottom";
    EXPECT_EQ(g.width, 600);
    EXPECT_EQ(g.height, 300);
    // The pixels reach the window once it is shown (its Expose).
    auto shows = [&](int px, int py, uint32_t want) {
        for (int i = 0; i < 200; ++i) {
            host->poll(client);
            if (x.pixel(w, px, py) == pm::test::Rgb(want)) return true;
            usleep(10000);
        }
        return false;
    };
    EXPECT_TRUE(shows(0, 0, colour(299))) << "the window's top row is the surface's last";
    EXPECT_TRUE(shows(599, 299, colour(0)));
    // The rows on either side of each put's edges, in both halves.
    for (int32_t t : {1, per_put - 1, per_put, 2 * per_put - 1, 2 * per_put, 3 * per_put - 1, 3 * per_put, 298})
        EXPECT_EQ(x.pixel(w, 300, t), pm::test::Rgb(colour(299 - t))) << "window row " << t;
    // Only the damaged rectangle is copied.
    frame.fill({10, 10, 20, 20}, 0x00FFFFFF);
    frame.fill({30, 10, 40, 20}, 0x00FFFFFF);
    const Rect damaged{10, 10, 20, 20};
    client.present(std::span<const Rect>(&damaged, 1));
    EXPECT_TRUE(shows(15, 299 - 15, 0x00FFFFFF));
    EXPECT_EQ(x.pixel(w, 35, 299 - 15), pm::test::Rgb(colour(15))) << "pixels outside the damage reached the window";

    // Moved by someone else: the window system hears of it, in desktop coordinates.
    x.move_window(w, 300, 200);
    EXPECT_TRUE(client.hears("moved 7 300," + std::to_string(1024 - 500)));
    client.tops[0].rect = Rect::from_size(300, 1024 - 500, 600, 300);
    // Moved by us: the window goes there, and its echo is not taken for a move by the user.
    const size_t before = client.told.size();
    client.tops[0].rect = Rect::from_size(100, 100, 600, 300);
    client.present();
    for (int i = 0; i < 20; ++i) {
        host->poll(client);
        usleep(10000);
    }
    EXPECT_EQ(client.told.size(), before) << "our own move was taken for the user's";
    EXPECT_EQ(x.geometry(w).x, 100);
    EXPECT_EQ(x.geometry(w).y, 1024 - 400);

    // Given the focus (as a window manager or a click would): the window is activated.
    ASSERT_EQ(pm::test::run_with_display(server.display(), "xdotool windowfocus --sync " + std::to_string(w)), 0);
    EXPECT_TRUE(client.hears("active 7"));
    // Closed from outside: that window alone is asked to close.
    x.request_close(w);
    EXPECT_TRUE(client.hears("close 7"));
    // Destroyed by another client: a close request too, and a window the program keeps is
    // made again.
    x.destroy_window(w);
    EXPECT_TRUE(client.hears("close 7"));
    client.present();
    const unsigned long again = x.find_window("Frame");
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, w);
    w = again;
    EXPECT_TRUE(shows(0, 0, colour(299))) << "the window made again shows its pixels";
}

// Windows mode: the hidden leader of the group holds the clipboard. Another client that destroys
// it takes the clipboard with it, never the program: a copy right after may find no clipboard,
// and once the host has heard of it a new leader holds the next copy, and our windows name it as
// their group and client leader. Run in a child, which a lost display would end.
TEST(X11HostTest, ALeaderDestroyedFromOutsideIsMadeAgainAndTheClipboardStaysUsable) {
    XServer server;
    std::string error;
    ASSERT_TRUE(server.start(error, "1280x1024x24")) << error;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<Host> host = open_host(server.display(), error, "windows");
        if (!host) _exit(10);
        WindowsClient client;
        client.host = host.get();
        client.tops.push_back({7, {50, 60, 250, 160}, pm::SurfaceKind::Frame, "Frame", 0, {}});
        client.tops[0].surface.resize(200, 100, 0x00808080);
        client.present();
        if (!host->set_clipboard_text("#000001")) _exit(11);
        xcb_connection_t* c = xcb_connect(server.display().c_str(), nullptr);
        xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
        const xcb_atom_t clipboard = a ? a->atom : XCB_NONE;
        free(a);
        auto owner = [&] {
            xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
            const xcb_window_t w = r ? r->owner : XCB_NONE;
            free(r);
            return w;
        };
        const xcb_window_t leader = owner();
        if (leader == XCB_NONE) _exit(12);
        xcb_destroy_window(c, leader);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        host->set_clipboard_text("#000002");  // may find the clipboard gone
        for (int i = 0; i < 50; ++i) {
            host->poll(client);
            usleep(10000);
        }
        if (!host->set_clipboard_text("#000003")) _exit(13);
        const xcb_window_t now = owner();
        if (now == XCB_NONE || now == leader) _exit(14);
        host->poll(client);
        // Our window names the new leader as its client leader and its group (WM_HINTS), and
        // the new leader says whose it is as the first did.
        auto atom = [&](const char* name) {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
            const xcb_atom_t id = r ? r->atom : XCB_NONE;
            free(r);
            return id;
        };
        auto value = [&](xcb_window_t w, xcb_atom_t property, int index) -> int64_t {
            xcb_get_property_reply_t* r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 16), nullptr);
            int64_t v = -1;
            if (r && r->format == 32 && xcb_get_property_value_length(r) / 4 > index)
                v = static_cast<const uint32_t*>(xcb_get_property_value(r))[index];
            free(r);
            return v;
        };
        pm::test::XClient x(server.display());
        const auto frame = static_cast<xcb_window_t>(x.find_window("Frame"));
        if (frame == XCB_NONE) _exit(15);
        if (value(frame, XCB_ATOM_WM_HINTS, 8) != now || (value(frame, XCB_ATOM_WM_HINTS, 0) & (1 << 6)) == 0) _exit(16);
        if (value(frame, atom("WM_CLIENT_LEADER"), 0) != now || value(now, atom("WM_CLIENT_LEADER"), 0) != now) _exit(17);
        if (value(now, atom("_NET_WM_PID"), 0) != getpid() || x.property(now, "WM_CLASS").empty()) _exit(18);
        if (value(frame, XCB_ATOM_WM_HINTS, 1) != 1) _exit(19);   // the input hint stays as it was
        xcb_disconnect(c);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the program ended for it; 13: no clipboard after; 14: no new owner; "
                                         "16: WM_HINTS names another group; 17: another client leader; 18: the new "
                                         "leader has no _NET_WM_PID or WM_CLASS; 19: the other hints changed";
}

TEST(X11HostTest, WindowsModeGivesEachTopLevelWindowAnXWindowAtItsPlace) {
    check_windows_mode({});
}

TEST(X11HostTest, WindowsModeWithoutSharedMemorySendsThePixelsInRequestsTheServerTakes) {
    check_windows_mode({"-extension", "MIT-SHM", "-extension", "BIG-REQUESTS"});
}

}  // namespace
