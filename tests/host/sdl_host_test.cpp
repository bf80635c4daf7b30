// The hosts that show a window on an X server (the X11 host, and the SDL host on X11), on a real
// one: what they show, what input they hand on, how they size themselves and how they end. Every
// test runs against both. Each opens the host in this process on a private Xvfb, drives the
// server with xdotool and reads pixels back through a second X connection.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include <pm/pmwin.h>

#include "pm/host/host.h"
#include "pm/host/settings.h"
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

// A scene of nothing but a desktop, the way a window system with no windows composes it.
pm::Scene desktop_scene(const Surface& desktop, std::span<const Rect> damage) {
    pm::Scene scene;
    scene.width = desktop.width();
    scene.height = desktop.height();
    pm::SceneSurface d;
    d.rect = desktop.bounds();
    d.surface = &desktop;
    d.visible = true;
    d.kind = pm::SurfaceKind::Desktop;
    scene.surfaces.push_back(d);
    scene.damage.assign(damage.begin(), damage.end());
    return scene;
}

// The hosts, with the settings the environment gives, as the window system makes them.
#ifdef PM_WITH_SDL2
std::unique_ptr<Host> make_sdl_host(std::string& error) {
    pm::HostSettings settings;
    if (!pm::parse_host_settings(settings, error)) return nullptr;
    // These tests show one desktop in one window; windows mode has its own below.
    settings.desktop_mode = true;
    return pm::make_sdl_host(settings, error);
}
#endif
#ifdef PM_WITH_X11
std::unique_ptr<Host> make_x11_host(std::string& error) {
    pm::HostSettings settings;
    if (!pm::parse_host_settings(settings, error)) return nullptr;
    settings.desktop_mode = true;
    return pm::make_x11_host(settings, error);
}
#endif

// Records what the host gives the window system.
class RecordingClient final : public HostClient {
public:
    Host* host = nullptr;
    std::vector<InputEvent> events;
    std::vector<std::pair<int32_t, int32_t>> resizes;
    int close_all_calls = 0;
    int quit_calls = 0;
    Surface desktop;
    uint32_t resize_fill = 0x00336699;

    void push_input(const InputEvent& ev) override { events.push_back(ev); }
    void present_now() override {
        const Rect all = desktop.bounds();
        if (host) host->present(desktop_scene(desktop, std::span<const Rect>(&all, 1)));
    }
    void present_all() override { present_now(); }
    std::string dump_windows() override { return {}; }
    void close_active() override {}
    void close_all() override { ++close_all_calls; }
    void quit() override { ++quit_calls; }
    void resize_desktop(int32_t width, int32_t height) override {
        resizes.emplace_back(width, height);
        desktop.resize(width, height, resize_fill);
    }
    // Windows mode: what the window manager did, one line each ("moved 5 10 20", "close 5").
    std::vector<std::string> window_events;
    void window_moved(uint32_t id, pm::Point pos) override {
        window_events.push_back("moved " + std::to_string(id) + " " + std::to_string(pos.x) + " " + std::to_string(pos.y));
    }
    void close_window(uint32_t id) override { window_events.push_back("close " + std::to_string(id)); }
    void window_sized(uint32_t id, const Rect& r) override {
        window_events.push_back("sized " + std::to_string(id) + " " + std::to_string(r.x0) + " " + std::to_string(r.y0) +
                                " " + std::to_string(r.width()) + "x" + std::to_string(r.height()));
    }
    void window_activated(uint32_t id) override { window_events.push_back("activated " + std::to_string(id)); }
    void window_state(uint32_t id, WindowState state) override {
        window_events.push_back("state " + std::to_string(id) + " " + std::to_string(int(state)));
    }
    int clipboard_arrivals = 0;
    void clipboard_arrived() override { ++clipboard_arrivals; }
};

// One host under test: how to make it, and how it words a window destroyed under it (the SDL
// host meets it as an X error on its next request; the X11 host sees the window go).
struct HostKind {
    const char* name;
    std::unique_ptr<Host> (*make)(std::string& error);
    const char* destroyed;
};

const HostKind k_hosts[] = {
#ifdef PM_WITH_X11
    {"x11", &make_x11_host, "\\((X error |another client destroyed the window)[^\n]*\n$"},
#endif
#ifdef PM_WITH_SDL2
    {"sdl", &make_sdl_host, "\\(X error [^\n]*\n$"},
#endif
};

void PrintTo(const HostKind& k, std::ostream* os) {
    *os << k.name;
}

constexpr const char* k_settings[] = {"PM_SCALE", "GDK_SCALE", "PM_DESKTOP", "PM_EXIT_AFTER_FIRST_FRAME", "WAYLAND_DISPLAY",
                                      "SDL_VIDEODRIVER"};

class HostTest : public ::testing::TestWithParam<HostKind> {
protected:
    // Each host has a server of its own, so that what one leaves in a server cannot change what
    // the other sees.
    static void TearDownTestSuite() { s_servers.clear(); }

    void SetUp() override {
        std::unique_ptr<XServer>& server = s_servers[GetParam().name];
        if (!server) {
            server = std::make_unique<XServer>();
            std::string error;
            // Room for a desktop of 1024x768 at scale 2.
            if (!server->start(error, "2560x1600x24")) s_errors[GetParam().name] = error;
        }
        ASSERT_TRUE(s_errors[GetParam().name].empty()) << s_errors[GetParam().name];
        m_server = server.get();
        for (const char* name : k_settings) unsetenv(name);
        setenv("DISPLAY", m_server->display().c_str(), 1);
        m_x = std::make_unique<XClient>(m_server->display());
        ASSERT_TRUE(m_x->ok());
    }
    void TearDown() override {
        m_host.reset();
        for (const char* name : k_settings) unsetenv(name);
    }

    // Opens the host, finds its window and gives the client a desktop of the host's size.
    void open(uint32_t fill = 0x00808080) {
        std::string error;
        m_host = GetParam().make(error);
        ASSERT_TRUE(m_host) << error;
        m_window = m_x->find_window(program_invocation_short_name);
        ASSERT_NE(m_window, 0u) << "no window named " << program_invocation_short_name;
        m_client.desktop.resize(m_host->width(), m_host->height(), fill);
        m_client.host = m_host.get();
    }
    void present_all() {
        const Rect all = m_client.desktop.bounds();
        m_host->present(desktop_scene(m_client.desktop, std::span<const Rect>(&all, 1)));
    }
    void xdotool(const std::string& args) {
        ASSERT_EQ(pm::test::run_with_display(m_server->display(), "xdotool " + args), 0) << "xdotool " << args;
    }
    std::string wid() const { return std::to_string(m_window); }

    // Polls the host until done() holds, for at most a few seconds.
    bool poll_until(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            m_host->poll(m_client);
            if (done()) return true;
            usleep(10000);
        }
        ADD_FAILURE() << "gave up waiting; the host gave:\n" << recorded();
        return false;
    }
    std::string recorded() const {
        static const char* const kinds[] = {"move", "down", "up", "keydown", "keyup"};
        std::string out;
        for (const InputEvent& e : m_client.events) {
            char line[160];
            std::snprintf(line, sizeof line, "  %s pos=%d,%d button=%d vk=0x%x ch=0x%x scan=0x%x mod=0x%x repeat=%d\n",
                          kinds[int(e.kind)], e.pos.x, e.pos.y, e.button, e.vk, e.ch, e.scan, e.modifiers,
                          int(e.repeat));
            out += line;
        }
        return out;
    }
    const InputEvent* find(InputEvent::Kind kind, size_t from = 0) const {
        for (size_t i = from; i < m_client.events.size(); ++i)
            if (m_client.events[i].kind == kind) return &m_client.events[i];
        return nullptr;
    }
    // The first move to p, from event number from on.
    const InputEvent* find_move(pm::Point p, size_t from = 0) const {
        for (size_t i = from; i < m_client.events.size(); ++i)
            if (m_client.events[i].kind == InputEvent::Kind::MouseMove && m_client.events[i].pos == p)
                return &m_client.events[i];
        return nullptr;
    }
    // The first key event of the kind for the physical key with the given scan code.
    const InputEvent* find_key(InputEvent::Kind kind, UCHAR scan) const {
        for (const InputEvent& e : m_client.events)
            if (e.kind == kind && e.scan == scan) return &e;
        return nullptr;
    }
    // X pixel (top-left origin) of desktop pixel (x, y).
    uint32_t shown(int32_t x, int32_t y) { return m_x->pixel(m_window, x, m_host->height() - 1 - y); }

    static inline std::map<std::string, std::unique_ptr<XServer>> s_servers;
    static inline std::map<std::string, std::string> s_errors;
    XServer* m_server = nullptr;  // this host's, one of s_servers
    std::unique_ptr<XClient> m_x;
    std::unique_ptr<Host> m_host;
    unsigned long m_window = 0;
    RecordingClient m_client;
};

TEST_P(HostTest, OpensADesktopOf1024x768AtScale1) {
    open();
    EXPECT_EQ(m_host->width(), 1024);
    EXPECT_EQ(m_host->height(), 768);
    EXPECT_EQ(m_host->scale(), 1);
    const XClient::Geometry g = m_x->geometry(m_window);
    EXPECT_EQ(g.width, 1024);
    EXPECT_EQ(g.height, 768);
}

// One rule of the scale for every host (device_scale): PM_SCALE, GDK_SCALE, Xft.dpi, then the
// screen's density, each density 96 dpi a step, 1 to 8.
TEST_P(HostTest, TheScaleIsTheRuleOfEveryHost) {
    struct Case {
        const char* what;
        bool dense;             // a 192-dpi server
        const char* resources;  // the root's X resource database
        const char* gdk_scale;
        int32_t scale;
    } cases[] = {
        {"a 96-dpi display", false, "", nullptr, 1},
        {"a 192-dpi display", true, "", nullptr, 2},
        {"Xft.dpi 192", false, "Xft.antialias:\t1\nXft.dpi:\t192\n", nullptr, 2},
        {"Xft.dpi 144 rounds to 2", false, "Xft.dpi:\t144.5\n", nullptr, 2},
        {"Xft.dpi 96 on a 192-dpi display", true, "Xft.dpi:\t96\n", nullptr, 1},
        {"Xft.dpi 576", false, "Xft.dpi:\t576\n", nullptr, 6},
        {"GDK_SCALE 2", false, "", "2", 2},
        {"GDK_SCALE 6", false, "", "6", 6},
        {"GDK_SCALE +2", false, "", "+2", 2},
        {"GDK_SCALE wins over Xft.dpi", false, "Xft.dpi:\t96\n", "2", 2},
        {"a GDK_SCALE that is no scale", true, "", "x", 2},
    };
    static XServer plain, dense;
    std::string error;
    if (!plain.running()) {
        ASSERT_TRUE(plain.start(error, "2560x1600x24", {"-dpi", "96"})) << error;
    }
    if (!dense.running()) {
        ASSERT_TRUE(dense.start(error, "2560x1600x24", {"-dpi", "192"})) << error;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XServer& server = c.dense ? dense : plain;
        XClient(server.display()).set_resources(c.resources);
        setenv("DISPLAY", server.display().c_str(), 1);
        if (c.gdk_scale) setenv("GDK_SCALE", c.gdk_scale, 1);
        m_host = GetParam().make(error);
        unsetenv("GDK_SCALE");
        ASSERT_TRUE(m_host) << error;
        EXPECT_EQ(m_host->scale(), c.scale);
        // The default desktop at that scale, as much of it as the screen holds.
        EXPECT_EQ(m_host->width(), std::min(1024 * c.scale, 2560));
        m_host.reset();
    }
}

TEST_P(HostTest, ScaleMultipliesTheDefaultDesktop) {
    setenv("PM_SCALE", "2", 1);
    open();
    EXPECT_EQ(m_host->scale(), 2);
    EXPECT_EQ(m_host->width(), 2048);
    EXPECT_EQ(m_host->height(), 1536);
    const XClient::Geometry g = m_x->geometry(m_window);
    EXPECT_EQ(g.width, 2048);
    EXPECT_EQ(g.height, 1536);
}

TEST_P(HostTest, AGivenDesktopSizeIsInRealPixels) {
    setenv("PM_SCALE", "2", 1);
    setenv("PM_DESKTOP", "600x400", 1);
    open();
    EXPECT_EQ(m_host->scale(), 2);
    EXPECT_EQ(m_host->width(), 600);
    EXPECT_EQ(m_host->height(), 400);
    const XClient::Geometry g = m_x->geometry(m_window);
    EXPECT_EQ(g.width, 600);
    EXPECT_EQ(g.height, 400);
}

TEST_P(HostTest, NeverLargerThanTheScreen) {
    const std::pair<const char*, const char*> cases[] = {{"PM_SCALE", "3"}, {"PM_DESKTOP", "4000x1000"},
                                                         {"PM_DESKTOP", "1000x3000"}};
    const std::pair<int32_t, int32_t> sizes[] = {{2560, 1600}, {2560, 1000}, {1000, 1600}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].first) + "=" + cases[i].second);
        for (const char* n : k_settings) unsetenv(n);
        setenv(cases[i].first, cases[i].second, 1);
        open();
        EXPECT_EQ(m_host->width(), sizes[i].first);
        EXPECT_EQ(m_host->height(), sizes[i].second);
        m_host.reset();
    }
}

TEST_P(HostTest, BadSettingsFailCleanly) {
    const std::pair<const char*, const char*> cases[] = {
        {"PM_SCALE", "0"},        {"PM_SCALE", "9"},      {"PM_SCALE", "two"}, {"PM_SCALE", "-1"},
        {"PM_DESKTOP", "1024"},   {"PM_DESKTOP", "0x50"}, {"PM_DESKTOP", "x"}, {"PM_DESKTOP", "800x600x2"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(std::string(name) + "=" + value);
        for (const char* n : k_settings) unsetenv(n);
        setenv(name, value, 1);
        std::string error;
        EXPECT_EQ(GetParam().make(error), nullptr);
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_EQ(m_x->find_window(program_invocation_short_name), 0u) << "a window was left behind";
    }
}

TEST_P(HostTest, NoServerFailsCleanly) {
    int n = 4242;
    struct stat st{};
    while (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0) ++n;
    setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
    std::string error;
    EXPECT_EQ(GetParam().make(error), nullptr);
    EXPECT_NE(error.find("cannot open the display :" + std::to_string(n)), std::string::npos) << error;
}

TEST_P(HostTest, PresentShowsTheDesktopTheRightWayUp) {
    open();
    Surface& d = m_client.desktop;
    d.fill({0, 0, 1024, 384}, 0x00FF0000);    // bottom half red
    d.fill({0, 384, 1024, 768}, 0x000000FF);  // top half blue
    d.set_pixel(0, 0, 0x0000FF00);            // the lower-left corner green
    d.set_pixel(1023, 767, 0x00FFFF00);       // the upper-right corner yellow
    present_all();
    EXPECT_EQ(m_x->pixel(m_window, 10, 10), 0x000000FFu);
    EXPECT_EQ(m_x->pixel(m_window, 10, 700), 0x00FF0000u);
    EXPECT_EQ(m_x->pixel(m_window, 0, 767), 0x0000FF00u);
    EXPECT_EQ(m_x->pixel(m_window, 1023, 0), 0x00FFFF00u);
    EXPECT_EQ(m_x->pixel(m_window, 1, 767), 0x00FF0000u);
}

TEST_P(HostTest, PresentUpdatesOnlyTheDamage) {
    open(0x00808080);
    present_all();
    const Rect a{100, 100, 200, 150};
    const Rect b{500, 600, 520, 620};
    m_client.desktop.fill(a, 0x00FFFFFF);
    m_client.desktop.fill(b, 0x00FFFFFF);
    m_host->present(desktop_scene(m_client.desktop, std::span<const Rect>(&a, 1)));
    EXPECT_EQ(shown(100, 100), 0x00FFFFFFu);
    EXPECT_EQ(shown(199, 149), 0x00FFFFFFu);
    EXPECT_EQ(shown(200, 149), 0x00808080u);
    EXPECT_EQ(shown(199, 150), 0x00808080u);
    EXPECT_EQ(shown(510, 610), 0x00808080u) << "a rectangle outside the damage reached the screen";
}

TEST_P(HostTest, DamageOutsideTheDesktopIsCut) {
    open(0x00404040);
    present_all();
    m_client.desktop.fill({0, 0, 10, 10}, 0x00FF00FF);
    const Rect damage[] = {{-50, -50, 10, 10}, {1000, 700, 5000, 5000}, {-10, 300, -1, 400}};
    m_host->present(desktop_scene(m_client.desktop, damage));
    EXPECT_EQ(shown(0, 0), 0x00FF00FFu);
    EXPECT_EQ(shown(9, 9), 0x00FF00FFu);
    EXPECT_EQ(shown(1023, 767), 0x00404040u);
}

TEST_P(HostTest, PointerPositionsHaveTheLowerLeftOrigin) {
    open();
    present_all();
    xdotool("mousemove --window " + wid() + " 100 200");
    ASSERT_TRUE(poll_until([&] { return find_move({100, 767 - 200}) != nullptr; }));
}

TEST_P(HostTest, MouseButtonsArePmButtons) {
    open();
    present_all();
    // X's buttons 1, 3 and 2 (left, right, middle) are PM's 1, 2 and 3.
    const std::pair<int, int> cases[] = {{1, 1}, {3, 2}, {2, 3}};
    for (const auto& [xbutton, pmbutton] : cases) {
        SCOPED_TRACE("X button " + std::to_string(xbutton));
        m_client.events.clear();
        xdotool("mousemove --window " + wid() + " 30 40 click " + std::to_string(xbutton));
        ASSERT_TRUE(poll_until([&] { return find(InputEvent::Kind::ButtonUp) != nullptr; }));
        const InputEvent* down = find(InputEvent::Kind::ButtonDown);
        const InputEvent* up = find(InputEvent::Kind::ButtonUp);
        ASSERT_NE(down, nullptr);
        EXPECT_LT(down, up);
        EXPECT_EQ(down->button, pmbutton);
        EXPECT_EQ(up->button, pmbutton);
        EXPECT_EQ(down->pos, (pm::Point{30, 767 - 40}));
        EXPECT_EQ(up->pos, (pm::Point{30, 767 - 40}));
    }
}

TEST_P(HostTest, AReleaseOutsideTheWindowStillArrives) {
    setenv("PM_DESKTOP", "400x300", 1);
    open();
    present_all();
    const XClient::Geometry g = m_x->geometry(m_window);
    ASSERT_GT(g.x, 20);
    // Press inside, move to the left of the window on the root, release there.
    xdotool("mousemove --window " + wid() + " 50 50 mousedown 1 mousemove 5 5 mouseup 1");
    ASSERT_TRUE(poll_until([&] { return find(InputEvent::Kind::ButtonUp) != nullptr; }))
        << "the release outside the window was lost";
    const InputEvent* up = find(InputEvent::Kind::ButtonUp);
    EXPECT_EQ(up->button, 1);
    // Positions outside the window are not pinned to its edge while the mouse is captured.
    EXPECT_EQ(up->pos.x, 5 - g.x);
    EXPECT_EQ(up->pos.y, 299 - (5 - g.y));
    // And after the release the capture is gone: moves outside are no longer reported.
    const size_t n = m_client.events.size();
    xdotool("mousemove 2 2");
    xdotool("mousemove --window " + wid() + " 60 60");
    ASSERT_TRUE(poll_until([&] { return find_move({60, 299 - 60}, n) != nullptr; }));
    for (size_t i = n; i < m_client.events.size(); ++i)
        EXPECT_GE(m_client.events[i].pos.x, 0) << "a move outside the window arrived after the release";
}

struct KeyCase {
    const char* keys;  // xdotool key names
    UCHAR scan;        // the scan code of the key the case is about
    USHORT vk;
    USHORT ch;
    USHORT modifiers;
};

// Xvfb's keyboard is a US one.
const KeyCase k_key_cases[] = {
    {"space", 0x39, VK_SPACE, ' ', 0},
    {"a", 0x1E, 0, 'a', 0},
    {"shift+a", 0x1E, 0, 'A', KC_SHIFT},
    {"ctrl+a", 0x1E, 0, 'a', KC_CTRL},
    {"1", 0x02, 0, '1', 0},
    {"shift+1", 0x02, 0, '!', KC_SHIFT},
    {"slash", 0x35, 0, '/', 0},
    {"Return", 0x1C, VK_NEWLINE, '\r', 0},
    {"KP_Enter", 0x5A, VK_ENTER, '\r', 0},
    {"Escape", 0x01, VK_ESC, 0x1B, 0},
    {"Tab", 0x0F, VK_TAB, '\t', 0},
    {"shift+Tab", 0x0F, VK_BACKTAB, '\t', KC_SHIFT},
    {"BackSpace", 0x0E, VK_BACKSPACE, 0x08, 0},
    {"alt+F4", 0x3E, VK_F4, 0, KC_ALT},
    {"F12", 0x58, VK_F12, 0, 0},
    {"Left", 0x63, VK_LEFT, 0, 0},
    {"Home", 0x60, VK_HOME, 0, 0},
    {"Next", 0x67, VK_PAGEDOWN, 0, 0},
    {"Delete", 0x69, VK_DELETE, 0, 0},
    {"Insert", 0x68, VK_INSERT, 0, 0},
};

TEST_P(HostTest, KeysCarryVirtualKeyCharacterScanCodeAndModifiers) {
    open();
    present_all();
    xdotool("mousemove --window " + wid() + " 10 10 windowfocus --sync " + wid());
    for (const KeyCase& c : k_key_cases) {
        SCOPED_TRACE(c.keys);
        m_client.events.clear();
        xdotool(std::string("key ") + c.keys);
        ASSERT_TRUE(poll_until([&] { return find_key(InputEvent::Kind::KeyUp, c.scan) != nullptr; }));
        const InputEvent* down = find_key(InputEvent::Kind::KeyDown, c.scan);
        const InputEvent* up = find_key(InputEvent::Kind::KeyUp, c.scan);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(down->vk, c.vk);
        EXPECT_EQ(down->ch, c.ch);
        EXPECT_EQ(down->modifiers, c.modifiers);
        EXPECT_FALSE(down->repeat);
        EXPECT_EQ(up->vk, c.vk);
        EXPECT_EQ(up->ch, c.ch);
        // Each key is one press and one release: the character did not arrive a second time.
        int downs = 0;
        for (const InputEvent& e : m_client.events)
            if (e.kind == InputEvent::Kind::KeyDown && (e.scan == c.scan || (c.ch && e.ch == c.ch))) ++downs;
        EXPECT_EQ(downs, 1) << recorded();
    }
}

TEST_P(HostTest, AHeldKeyRepeats) {
    open();
    present_all();
    xdotool("mousemove --window " + wid() + " 10 10 windowfocus --sync " + wid());
    xdotool("keydown space");
    const bool repeated = poll_until([&] {
        int downs = 0;
        for (const InputEvent& e : m_client.events)
            if (e.kind == InputEvent::Kind::KeyDown && e.vk == VK_SPACE) ++downs;
        return downs >= 3;
    });
    xdotool("keyup space");
    ASSERT_TRUE(repeated) << "the server sent no repeats";
    ASSERT_TRUE(poll_until([&] { return find(InputEvent::Kind::KeyUp) != nullptr; }));
    bool first = true;
    for (const InputEvent& e : m_client.events) {
        if (e.kind != InputEvent::Kind::KeyDown) continue;
        EXPECT_EQ(e.repeat, !first);
        EXPECT_EQ(e.ch, ' ');
        first = false;
    }
}

TEST_P(HostTest, ClosingTheWindowClosesEveryFrame) {
    open();
    present_all();
    m_x->request_close(m_window);
    ASSERT_TRUE(poll_until([&] { return m_client.close_all_calls > 0; }));
    EXPECT_EQ(m_client.close_all_calls, 1);
    EXPECT_EQ(m_client.quit_calls, 0);
    // The window stays until the program is done with it.
    EXPECT_NE(m_x->find_window(program_invocation_short_name), 0u);
}

TEST_P(HostTest, ResizingTheWindowResizesTheDesktop) {
    open(0x00808080);
    present_all();
    m_client.resize_fill = 0x00123456;
    xdotool("windowsize " + wid() + " 640 480");
    ASSERT_TRUE(poll_until([&] { return !m_client.resizes.empty(); }));
    EXPECT_EQ(m_client.resizes.back(), (std::pair<int32_t, int32_t>{640, 480}));
    EXPECT_EQ(m_host->width(), 640);
    EXPECT_EQ(m_host->height(), 480);
    // The resized desktop is on the screen at once, corners included.
    EXPECT_EQ(m_x->pixel(m_window, 0, 0), 0x00123456u);
    EXPECT_EQ(m_x->pixel(m_window, 639, 479), 0x00123456u);
    // Positions follow the new height.
    xdotool("mousemove --window " + wid() + " 10 20");
    ASSERT_TRUE(poll_until([&] { return find_move({10, 479 - 20}) != nullptr; }));
}

// A window made taller than the desktop may be (here by another client, as a window manager
// that ignores the largest size could) is sized back; while it is taller, and after, a position
// maps to the desktop pixel drawn there, from the window's top.
// Both hosts keep the window within the screen (1600 rows here).
TEST_P(HostTest, AWindowBeyondTheDesktopLimitIsSizedBackAndInputMapsAsDrawn) {
    const int32_t limit = 1600;
    open(0x00808080);
    present_all();
    xdotool("windowsize " + wid() + " 1000 9000");
    ASSERT_TRUE(poll_until([&] { return !m_client.resizes.empty() && m_client.resizes.back().second == limit; }));
    EXPECT_EQ(m_host->width(), 1000);
    EXPECT_EQ(m_host->height(), limit);
    for (const auto& r : m_client.resizes) EXPECT_LE(r.second, limit);
    poll_until([&] { return m_x->geometry(m_window).height <= limit; });
    EXPECT_LE(m_x->geometry(m_window).height, limit);
    // A place no other test leaves the pointer at, so that the move is a move.
    xdotool("mousemove --window " + wid() + " 37 53");
    ASSERT_TRUE(poll_until([&] { return find_move({37, limit - 1 - 53}) != nullptr; }));
}

// A ConfigureNotify that another client sends (SendEvent) says nothing of the window's size: one
// claiming 65535x65535 and one claiming 1x1 leave the desktop and the window as they are.
TEST_P(HostTest, SizesAnotherClientOnlyClaimsAreNotTaken) {
    open(0x00808080);
    present_all();
    const int32_t w = m_host->width(), h = m_host->height();
    const auto before = m_x->geometry(m_window);
    xcb_connection_t* other = xcb_connect(m_server->display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    for (const auto& [cw, ch] : {std::pair{65535, 65535}, std::pair{1, 1}}) {
        xcb_configure_notify_event_t e{};
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = e.window = uint32_t(m_window);
        e.width = uint16_t(cw);
        e.height = uint16_t(ch);
        xcb_send_event(other, 0, uint32_t(m_window), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
        xcb_flush(other);
        // Input after it: once that is in, so is the event.
        const size_t events = m_client.events.size();
        xdotool("mousemove --window " + wid() + " " + std::to_string(cw == 1 ? 11 : 13) + " 9");
        ASSERT_TRUE(poll_until([&] { return m_client.events.size() > events; }));
        for (int i = 0; i < 10; ++i) m_host->poll(m_client);
        EXPECT_TRUE(m_client.resizes.empty()) << cw << "x" << ch << " resized the desktop to "
                                              << m_client.resizes.back().first << "x" << m_client.resizes.back().second;
        EXPECT_EQ(m_host->width(), w);
        EXPECT_EQ(m_host->height(), h);
        const auto now = m_x->geometry(m_window);
        EXPECT_EQ(std::pair(now.width, now.height), std::pair(before.width, before.height)) << cw << "x" << ch;
    }
    xcb_disconnect(other);
}

TEST_P(HostTest, ExitAfterFirstFrameQuitsOnceTheFrameIsShown) {
    setenv("PM_EXIT_AFTER_FIRST_FRAME", "1", 1);
    open();
    m_host->poll(m_client);
    EXPECT_EQ(m_client.quit_calls, 0) << "quit before anything was shown";
    m_host->present(desktop_scene(m_client.desktop, {}));
    m_host->poll(m_client);
    EXPECT_EQ(m_client.quit_calls, 0) << "an empty present is no frame";
    present_all();
    m_host->wait(m_client);  // returns at once: the quit is what it gives
    EXPECT_EQ(m_client.quit_calls, 1);
    present_all();
    m_host->poll(m_client);
    EXPECT_EQ(m_client.quit_calls, 1);
}

// Pixels for the window that cannot be allocated are reported as that, with the size, not as a
// lost display. The address space is limited so that a window of 4000x4000 cannot have them.
TEST_P(HostTest, AWindowWhosePixelsCannotBeAllocatedIsReportedAsSuch) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit does not mix with the sanitizer's shadow memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string display = m_server->display();
    // Both hosts size a window back to the screen: the screen's size is what fails.
    const std::string size = "2560x1600";
    const rlim_t room = 8u << 20;
    auto body = [&, make = GetParam().make] {
        std::string error;
        setenv("DISPLAY", display.c_str(), 1);
        std::unique_ptr<Host> host = make(error);
        if (!host) std::_Exit(4);
        RecordingClient client;
        client.host = host.get();
        client.desktop.resize(host->width(), host->height(), 0x00FF0000);
        client.present_now();
        XClient x(display);
        const unsigned long window = x.find_window(program_invocation_short_name);
        if (!window) std::_Exit(5);
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlimit limit{rlim_t(pages) * 4096 + room, RLIM_INFINITY};
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(6);
        std::string xy = size;
        xy[xy.find('x')] = ' ';
        pm::test::run_with_display(display, "xdotool windowsize " + std::to_string(window) + " " + xy);
        for (int i = 0; i < 500; ++i) {
            host->poll(client);
            usleep(10000);
        }
        std::_Exit(7);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(1),
                "^[^\n]*: cannot make the pixels of a window of " + size + " on the display :[0-9]+ \\([^\n]*\\)\n$");
#endif
}

// The bridge to screen readers wakes the loop from its own thread: a wait with nothing else to
// give returns, whether the wake came before it or while it slept (without the wake it would
// sleep until input came, and the test would never end).
TEST_P(HostTest, AWakeFromAnotherThreadEndsAWaitWithNothingElseToGive) {
    open();
    present_all();
    ASSERT_TRUE(m_host->enable_wake());
    // What the new window brings first (SDL reports where the pointer is) is taken first.
    for (int i = 0; i < 20; ++i) {
        m_host->poll(m_client);
        usleep(10000);
    }
    const size_t before = m_client.events.size();
    m_host->wake();
    m_host->wait(m_client);
    std::thread other([this] { m_host->wake(); });
    m_host->wait(m_client);
    other.join();
    EXPECT_EQ(m_client.events.size(), before) << recorded();
}

// A paste never waits for the program that holds the clipboard, nor takes the clipboard from it:
// the read is pending at once, more reads meanwhile ask nothing more, and an owner that lets its
// time pass gives no text, keeps its clipboard and is left alone afterwards. One that answers has
// its text taken, and what the program copies it pastes back at once.
TEST_P(HostTest, AClipboardOwnerIsNeverWaitedForNorRobbed) {
    open();
    present_all();
    SelectionOwner silent(m_server->display());
    ASSERT_TRUE(silent.owns());

    EXPECT_FALSE(m_host->clipboard_text());
    const bool pending = m_host->clipboard_pending();
    EXPECT_FALSE(m_host->clipboard_text());
    m_host->poll(m_client);
    EXPECT_TRUE(silent.owns()) << "the paste took the clipboard from its owner";
    ASSERT_TRUE(pending);
    size_t asked = silent.first_requests().size();
    while (m_client.clipboard_arrivals == 0) m_host->wait(m_client);
    asked += silent.requests().size();
    EXPECT_EQ(asked, 1u) << "a read while one was pending asked again";
    EXPECT_FALSE(m_host->clipboard_pending());
    EXPECT_FALSE(m_host->clipboard_text());
    EXPECT_TRUE(silent.owns()) << "the silent owner lost the clipboard to the paste";
    // Left alone: no request, no wait.
    EXPECT_FALSE(m_host->clipboard_text());
    EXPECT_FALSE(m_host->clipboard_pending());
    EXPECT_TRUE(silent.requests().empty());

    SelectionOwner talker(m_server->display());
    EXPECT_FALSE(m_host->clipboard_text());
    ASSERT_TRUE(m_host->clipboard_pending());
    const std::vector<xcb_selection_request_event_t> request = talker.first_requests();
    ASSERT_EQ(request.size(), 1u);
    talker.answer(request[0], "#FF8000");
    const int before = m_client.clipboard_arrivals;
    while (m_client.clipboard_arrivals == before) m_host->wait(m_client);
    EXPECT_EQ(m_host->clipboard_text().value_or("<none>"), "#FF8000");
    EXPECT_TRUE(talker.owns());

    ASSERT_TRUE(m_host->set_clipboard_text("#0080FF"));
    EXPECT_FALSE(talker.owns());
    EXPECT_EQ(m_host->clipboard_text().value_or("<none>"), "#0080FF");
    EXPECT_FALSE(m_host->clipboard_pending());
}

TEST_P(HostTest, ALostDisplayEndsTheProgramWithOneLineAndStatus1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto body = [make = GetParam().make] {
        XServer own;
        std::string error;
        if (!own.start(error)) std::_Exit(3);
        setenv("DISPLAY", own.display().c_str(), 1);
        std::unique_ptr<Host> host = make(error);
        if (!host) std::_Exit(4);
        RecordingClient client;
        client.desktop.resize(host->width(), host->height(), 0x00FF0000);
        const Rect all = client.desktop.bounds();
        host->present(desktop_scene(client.desktop, std::span<const Rect>(&all, 1)));
        own.stop();
        for (;;) {
            host->wait(client);
            host->present(desktop_scene(client.desktop, std::span<const Rect>(&all, 1)));
        }
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(1), "^[^\n]*: lost the display :[0-9]+ [^\n]*\n$");
}

TEST_P(HostTest, AWindowDestroyedFromOutsideEndsTheProgramWithOneLineAndStatus1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto body = [this] {
        open();
        present_all();
        m_x->destroy_window(m_window);
        for (;;) {
            m_host->poll(m_client);
            present_all();
            usleep(10000);
        }
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(1),
                std::string("^[^\n]*: lost the display :[0-9]+ ") + GetParam().destroyed);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostTest, ::testing::ValuesIn(k_hosts),
                         [](const ::testing::TestParamInfo<HostKind>& info) { return std::string(info.param.name); });

}  // namespace
