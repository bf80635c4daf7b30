// Windows mode's reconciler with a recording fake of a display host's primitives, no display:
// sequences of scenes and window-manager reports in, primitive calls and client calls out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pm/host/native_windows.h"

namespace pm {
namespace {

// The calls, as text, in the order they came: primitives ("show 2") and the client's
// ("moved 2 40,50").
struct Log {
    std::vector<std::string> calls;
    void add(std::string s) { calls.push_back(std::move(s)); }
};

std::string str(const Rect& r) {
    return std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," + std::to_string(r.y1);
}

struct FakeHandle final : NativeHandle {};

// A host whose windows are shown at once (as SDL's are) or only once exposed (as X's are).
class FakeHost final : public NativeWindowHost {
public:
    explicit FakeHost(Log& log) : m_log(log) {}
    bool shows_at_once = true;
    bool offers_drag = true;
    uint32_t clock = 1000;

    bool create_window(NativeWindow& w) override {
        w.handle = std::make_unique<FakeHandle>();
        m_log.add("create " + std::to_string(w.id) + " " + str(w.rect) + " '" + w.title + "'");
        return true;
    }
    void destroy_window(NativeWindow& w) override { m_log.add("destroy " + std::to_string(w.id)); }
    void set_title(NativeWindow& w) override { m_log.add("title " + std::to_string(w.id) + " '" + w.title + "'"); }
    void set_min_size(NativeWindow& w) override {
        m_log.add("min " + std::to_string(w.id) + " " + std::to_string(w.min_size.x) + "," + std::to_string(w.min_size.y));
    }
    void set_owner(NativeWindow& w, const NativeWindow* o) override {
        m_log.add("owner " + std::to_string(w.id) + " " + std::to_string(o ? o->id : 0));
    }
    void place_window(NativeWindow& w, const Rect& to, bool moved, bool sized) override {
        m_log.add("place " + std::to_string(w.id) + " " + str(to) + (moved ? " moved" : "") + (sized ? " sized" : ""));
    }
    void upload(NativeWindow& w, const SceneSurface&, std::span<const Rect> rects) override {
        std::string s = "upload " + std::to_string(w.id);
        for (const Rect& r : rects) s += " " + str(r);
        m_log.add(s);
    }
    void show_window(NativeWindow& w) override {
        m_log.add("show " + std::to_string(w.id));
        if (shows_at_once) w.viewable = true;
    }
    void hide_window(NativeWindow& w) override { m_log.add("hide " + std::to_string(w.id)); }
    void minimize_window(NativeWindow& w) override { m_log.add("minimize " + std::to_string(w.id)); }
    void restore_window(NativeWindow& w) override { m_log.add("restore " + std::to_string(w.id)); }
    void unmaximize_window(NativeWindow& w) override { m_log.add("unmaximize " + std::to_string(w.id)); }
    void raise_window(NativeWindow& w) override { m_log.add("raise " + std::to_string(w.id)); }
    bool hand_drag(NativeWindow& w, uint8_t edges, Point) override {
        m_log.add("drag " + std::to_string(w.id) + " " + std::to_string(edges));
        return offers_drag;
    }
    uint32_t now() override { return clock; }
    bool window_manager_running() override { return wm; }
    void focus_window(NativeWindow& w) override { m_log.add("focus " + std::to_string(w.id)); }
    std::optional<Rect> real_rect(NativeWindow& w) override {
        const auto it = real.find(w.id);
        if (it == real.end()) return std::nullopt;
        return it->second;
    }
    bool keyboard_free() override { return !other_has_keyboard; }
    std::optional<bool> really_mapped(NativeWindow& w) override {
        if (!mapped_on_screen.count(w.id)) return std::nullopt;
        return mapped_on_screen[w.id];
    }
    std::map<uint32_t, bool> mapped_on_screen;  // what the display says, by id
    bool wm = true;
    bool other_has_keyboard = false;
    std::map<uint32_t, Rect> real;  // where the display says a window is, by id

private:
    Log& m_log;
};

class FakeClient final : public HostClient {
public:
    explicit FakeClient(Log& log) : m_log(log) {}
    void push_input(const InputEvent& ev) override {
        m_log.add("input " + std::to_string(int(ev.kind)) + " " + std::to_string(ev.window) + " " +
                  std::to_string(ev.pos.x) + "," + std::to_string(ev.pos.y));
    }
    void present_now() override {}
    void present_all() override {}
    std::string dump_windows() override { return {}; }
    void close_active() override {}
    void close_all() override {}
    void quit() override {}
    void resize_desktop(int32_t, int32_t) override {}
    void window_moved(uint32_t id, Point p) override {
        m_log.add("moved " + std::to_string(id) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void close_window(uint32_t id) override { m_log.add("close " + std::to_string(id)); }
    void window_sized(uint32_t id, const Rect& r) override { m_log.add("sized " + std::to_string(id) + " " + str(r)); }
    void window_activated(uint32_t id) override { m_log.add("activated " + std::to_string(id)); }
    void window_state(uint32_t id, WindowState s) override {
        const char* names[] = {"minimized", "maximized", "restored"};
        m_log.add(std::string("state ") + std::to_string(id) + " " + names[int(s)]);
    }

private:
    Log& m_log;
};

// One top-level window of a scene, as a step gives it.
struct Win {
    uint32_t id;
    SurfaceKind kind = SurfaceKind::Frame;
    Rect rect{0, 0, 10, 10};
    bool visible = true;
    std::vector<Rect> damage = {};
    uint32_t owner = 0;
    const char* title = "";
    bool minimized = false;
    bool maximized = false;
    Point min_size = {};
};

// One step: a scene to present, or a report of the window manager's.
struct Step {
    enum Kind { Present, Announce, Configured, Minimized, Maximized, FocusIn, FocusOut, Exposed, Destroyed, Close, Drag,
                Released, Settle, Tick, Pressed, Wm, Freed, Real, WmGone, OtherFocused, Mapped } kind;
    std::vector<Win> scene = {};
    uint32_t id = 0;
    Rect rect = {};
    bool flag = false;
    std::vector<std::string> expect = {};
};

struct Case {
    const char* name;
    bool shows_at_once;
    std::vector<Step> steps;
};

Step present(std::vector<Win> scene, std::vector<std::string> expect) {
    return {Step::Present, std::move(scene), 0, {}, false, std::move(expect)};
}
// The scene before its paint: the same windows, no damage.
Step announce(std::vector<Win> scene, std::vector<std::string> expect) {
    return {Step::Announce, std::move(scene), 0, {}, false, std::move(expect)};
}
Step report(Step::Kind k, uint32_t id, std::vector<std::string> expect, Rect r = {}, bool flag = false) {
    return {k, {}, id, r, flag, std::move(expect)};
}

const Case k_cases[] = {
    {"a new frame is made, placed, filled, shown and raised; then only its damage goes",
     true,
     {present({{2, SurfaceKind::Frame, {10, 20, 50, 60}, true, {}, 0, "One"}},
              {"create 2 10,20,50,60 'One'", "show 2", "upload 2 0,0,40,40", "raise 2"}),
      present({{2, SurfaceKind::Frame, {10, 20, 50, 60}, true, {{1, 1, 3, 3}}, 0, "One"}}, {"upload 2 1,1,3,3"}),
      present({{2, SurfaceKind::Frame, {10, 20, 50, 60}, true, {}, 0, "One"}}, {})}},
    {"a window shown only once exposed takes its pixels then",
     false,
     {present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "raise 2"}),
      present({{2, SurfaceKind::Frame, {0, 0, 10, 10}, true, {{0, 0, 1, 1}}}}, {}),
      report(Step::Exposed, 2, {}),
      present({{2}}, {"upload 2 0,0,10,10"})}},
    {"a frame or dialog shown for the first time is made and shown before its paint, its pixels once exposed",
     false,
     {announce({{2, SurfaceKind::Frame, {10, 20, 50, 60}, true, {}, 0, "One"}, {3, SurfaceKind::Menu},
                {4, SurfaceKind::Dialog, {0, 0, 5, 5}, true, {}, 2, "D"}, {5, SurfaceKind::Frame, {0, 0, 10, 10}, false},
                {6, SurfaceKind::Frame, {0, 0, 10, 10}, false, {}, 0, "", true}},
               {"create 2 10,20,50,60 'One'", "show 2", "create 4 0,0,5,5 'D'", "owner 4 2", "show 4"}),
      // Known windows are left to the present; the menu is made and shown there.
      announce({{2, SurfaceKind::Frame, {10, 20, 60, 60}, true, {}, 0, "Two"}, {4, SurfaceKind::Dialog, {0, 0, 5, 5}}},
               {}),
      present({{2, SurfaceKind::Frame, {10, 20, 50, 60}, true, {{0, 0, 4, 4}}, 0, "One"}, {3, SurfaceKind::Menu},
               {4, SurfaceKind::Dialog, {0, 0, 5, 5}, true, {}, 2, "D"}},
              {"create 3 0,0,10,10 ''", "show 3", "raise 4"}),
      report(Step::Exposed, 2, {}),
      present({{2, SurfaceKind::Frame, {10, 20, 50, 60}, true, {}, 0, "One"}, {3, SurfaceKind::Menu},
               {4, SurfaceKind::Dialog, {0, 0, 5, 5}, true, {}, 2, "D"}},
              {"upload 2 0,0,40,40"})}},
    {"title, owner and rectangle follow the scene; a size sends all of it",
     true,
     {present({{2}, {3, SurfaceKind::Dialog, {0, 0, 5, 5}, true, {}, 2, "D"}},
              {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "create 3 0,0,5,5 'D'", "owner 3 2", "show 3",
               "upload 3 0,0,5,5", "raise 3"}),
      present({{2, SurfaceKind::Frame, {0, 0, 10, 10}, true, {}, 0, "New"}, {3, SurfaceKind::Dialog, {4, 0, 9, 5}}},
              {"title 2 'New'", "title 3 ''", "owner 3 0", "place 3 4,0,9,5 moved"}),
      present({{2, SurfaceKind::Frame, {0, 0, 20, 10}, true, {}, 0, "New"}, {3, SurfaceKind::Dialog, {4, 0, 9, 5}}},
              {"place 2 0,0,20,10 sized", "upload 2 0,0,20,10"})}},
    {"hidden windows are unmapped, gone ones destroyed, and shown again in full",
     true,
     {present({{2}, {3, SurfaceKind::Menu}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10",
                                              "create 3 0,0,10,10 ''", "show 3", "upload 3 0,0,10,10", "raise 2"}),
      present({{2}, {3, SurfaceKind::Menu, {0, 0, 10, 10}, false}}, {"hide 3"}),
      present({{2}, {3, SurfaceKind::Menu}}, {"show 3", "upload 3 0,0,10,10"}),
      present({{3, SurfaceKind::Menu}}, {"destroy 2"})}},
    {"the window system minimises and restores; a window minimised from outside is left so",
     true,
     {present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2"}),
      present({{2, SurfaceKind::Frame, {0, 0, 10, 10}, false, {}, 0, "", true}}, {"minimize 2"}),
      present({{2}}, {"restore 2"}),
      report(Step::Minimized, 2, {"state 2 minimized"}, {}, true),
      report(Step::Minimized, 2, {}, {}, true),
      present({{2, SurfaceKind::Frame, {0, 0, 10, 10}, false, {}, 0, "", true}}, {}),
      report(Step::Minimized, 2, {"state 2 restored"}, {}, false)}},
    {"a window the window manager maximised is let go when the window system restores it",
     true,
     {present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2"}),
      report(Step::Maximized, 2, {"state 2 maximized"}, {}, true),
      report(Step::Maximized, 2, {}, {}, true),
      present({{2, SurfaceKind::Frame, {0, 0, 40, 30}, true, {}, 0, "", false, true}},
              {"place 2 0,0,40,30 moved sized", "upload 2 0,0,40,30"}),
      present({{2, SurfaceKind::Frame, {0, 0, 10, 10}}}, {"unmaximize 2", "place 2 0,0,10,10 moved sized",
                                                           "upload 2 0,0,10,10"})}},
    {"our own moves echo back unreported; the user's move is reported",
     true,
     {present({{2, SurfaceKind::Frame, {0, 0, 10, 10}}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10",
                                                          "raise 2"}),
      present({{2, SurfaceKind::Frame, {5, 0, 15, 10}}}, {"place 2 5,0,15,10 moved"}),
      present({{2, SurfaceKind::Frame, {8, 0, 18, 10}}}, {"place 2 8,0,18,10 moved"}),
      // A position on the way, then both echoes late, when the window manager is slow.
      report(Step::Configured, 2, {}, {6, 0, 16, 10}),
      report(Step::Tick, 0, {}),
      report(Step::Configured, 2, {}, {5, 0, 15, 10}),
      report(Step::Configured, 2, {}, {8, 0, 18, 10}),
      report(Step::Configured, 2, {"moved 2 30,40"}, {30, 40, 40, 50}),
      report(Step::Configured, 2, {}, {30, 40, 40, 50})}},
    {"a position we did not ask for soon after our move is the window manager catching up",
     true,
     {present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2"}),
      present({{2, SurfaceKind::Frame, {5, 0, 15, 10}}}, {"place 2 5,0,15,10 moved"}),
      report(Step::Configured, 2, {}, {7, 0, 17, 10}),
      report(Step::Tick, 0, {}),
      report(Step::Configured, 2, {"moved 2 7,0"}, {7, 0, 17, 10})}},
    {"a size from outside is the frame's, shown whole at once; the echo of ours is not",
     true,
     {present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2"}),
      report(Step::Configured, 2, {"sized 2 0,0,30,30"}, {0, 0, 30, 30}),
      present({{2, SurfaceKind::Frame, {0, 0, 30, 30}}}, {"upload 2 0,0,30,30"}),
      // The window system keeps the frame larger (its smallest size): the window follows.
      present({{2, SurfaceKind::Frame, {0, 0, 50, 50}}}, {"place 2 0,0,50,50 moved sized", "upload 2 0,0,50,50"}),
      report(Step::Configured, 2, {}, {0, 0, 50, 50}),
      report(Step::Drag, 2, {"drag 2 12"}),
      report(Step::Configured, 2, {"sized 2 0,0,40,40"}, {0, 0, 40, 40}),
      report(Step::Settle, 0, {"input 2 2 3,4"}),
      report(Step::Released, 0, {}),
      report(Step::Configured, 2, {"sized 2 0,0,60,60"}, {0, 0, 60, 60})}},
    {"without a window manager a window activated, a window gone and a press give the keyboard",
     true,
     {report(Step::Wm, 0, {}, {}, false),
      present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2", "focus 2"}),
      present({{2}, {3, SurfaceKind::Menu}}, {"create 3 0,0,10,10 ''", "show 3", "upload 3 0,0,10,10"}),
      present({{2}}, {"destroy 3", "focus 2"}),
      report(Step::Pressed, 2, {"focus 2"}),
      report(Step::Wm, 0, {}, {}, true),
      report(Step::Pressed, 2, {}),
      present({{2}, {3, SurfaceKind::Menu}}, {"create 3 0,0,10,10 ''", "show 3", "upload 3 0,0,10,10"}),
      present({{2}}, {"destroy 3"})}},
    {"without a window manager a minimised window is hidden; the keyboard goes where it is left, once viewable",
     false,
     {report(Step::Wm, 0, {}, {}, false),
      present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "raise 2"}),
      report(Step::Exposed, 2, {}),
      present({{2}}, {"upload 2 0,0,10,10", "focus 2"}),
      present({{2, SurfaceKind::Frame, {0, 0, 10, 10}, false, {}, 0, "", true}, {5, SurfaceKind::Other}},
              {"hide 2", "create 5 0,0,10,10 ''", "show 5"}),
      report(Step::Exposed, 5, {}),
      present({{2, SurfaceKind::Frame, {0, 0, 10, 10}, false, {}, 0, "", true}, {5, SurfaceKind::Other}},
              {"upload 5 0,0,10,10", "focus 5"}),
      // Restored: shown again, and the keyboard back in it once it can take it.
      present({{2}, {5, SurfaceKind::Other, {0, 0, 10, 10}, false}}, {"show 2", "hide 5"}),
      report(Step::Exposed, 2, {}),
      present({{2}, {5, SurfaceKind::Other, {0, 0, 10, 10}, false}}, {"upload 2 0,0,10,10", "focus 2"})}},
    {"the smallest size goes with a new window, and later down before the size, up after it",
     true,
     {present({{2, SurfaceKind::Frame, {0, 0, 40, 30}, true, {}, 0, "", false, false, {20, 10}}},
              {"create 2 0,0,40,30 ''", "show 2", "upload 2 0,0,40,30", "raise 2"}),
      present({{2, SurfaceKind::Frame, {0, 0, 15, 30}, true, {}, 0, "", false, false, {15, 12}}},
              {"min 2 15,10", "place 2 0,0,15,30 sized", "min 2 15,12", "upload 2 0,0,15,30"}),
      present({{2, SurfaceKind::Frame, {0, 0, 40, 30}, true, {}, 0, "", false, false, {20, 12}}},
              {"place 2 0,0,40,30 sized", "min 2 20,12", "upload 2 0,0,40,30"}),
      present({{2, SurfaceKind::Frame, {0, 0, 40, 30}}}, {"min 2 0,0"})}},
    {"a window the window manager let go is where the display says, whatever we asked before",
     true,
     {present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2"}),
      present({{2, SurfaceKind::Frame, {5, 0, 15, 10}}}, {"place 2 5,0,15,10 moved"}),
      report(Step::Freed, 2, {"moved 2 30,40"}, {30, 40, 40, 50}),
      report(Step::Configured, 2, {}, {30, 40, 40, 50}),
      report(Step::Freed, 2, {"sized 2 30,40,60,70"}, {30, 40, 60, 70}),
      report(Step::Freed, 2, {}, {30, 40, 60, 70})}},
    {"a drag goes to no window manager once none runs, whatever one left behind",
     true,
     {present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2"}),
      report(Step::Wm, 0, {}, {}, false),
      report(Step::Drag, 2, {}),
      report(Step::Settle, 0, {})}},
    {"the window manager gone: each window is where the display says, and the front one takes the keyboard",
     true,
     {present({{2}, {3, SurfaceKind::Frame, {20, 0, 30, 10}}, {4, SurfaceKind::Frame, {40, 0, 50, 10}}},
              {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "create 3 20,0,30,10 ''", "show 3",
               "upload 3 0,0,10,10", "create 4 40,0,50,10 ''", "show 4", "upload 4 0,0,10,10", "raise 4"}),
      present({{2, SurfaceKind::Frame, {5, 0, 15, 10}}, {3, SurfaceKind::Frame, {20, 0, 30, 10}},
               {4, SurfaceKind::Frame, {40, 0, 50, 10}}},
              {"place 2 5,0,15,10 moved"}),
      report(Step::Real, 2, {}, {100, 40, 110, 50}),
      report(Step::Real, 4, {}, {40, 0, 60, 20}),
      report(Step::Wm, 0, {}, {}, false),
      report(Step::WmGone, 0, {"moved 2 100,40", "sized 4 40,0,60,20", "focus 4"}),
      report(Step::Configured, 2, {}, {100, 40, 110, 50})}},
    {"the window manager gone: an icon the display mapped again is restored, one still unmapped is not",
     true,
     {present({{2}, {3, SurfaceKind::Frame, {20, 0, 30, 10}}},
              {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "create 3 20,0,30,10 ''", "show 3",
               "upload 3 0,0,10,10", "raise 3"}),
      report(Step::Minimized, 2, {"state 2 minimized"}, {}, true),
      report(Step::Minimized, 3, {"state 3 minimized"}, {}, true),
      report(Step::Mapped, 2, {}, {}, true),
      report(Step::Mapped, 3, {}, {}, false),
      report(Step::Wm, 0, {}, {}, false),
      report(Step::OtherFocused, 0, {}, {}, true),
      report(Step::WmGone, 0, {"state 2 restored"})}},
    {"the window manager gone while another program has the keyboard: it keeps it",
     true,
     {present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2"}),
      report(Step::OtherFocused, 0, {}, {}, true),
      report(Step::Wm, 0, {}, {}, false),
      report(Step::WmGone, 0, {})}},
    {"focus: in is activation; out to none of ours is another program's",
     true,
     {present({{2}, {3}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "create 3 0,0,10,10 ''", "show 3",
                           "upload 3 0,0,10,10", "raise 3"}),
      report(Step::FocusOut, 3, {}),
      report(Step::FocusIn, 2, {"activated 2"}),
      report(Step::Settle, 0, {}),
      report(Step::FocusOut, 2, {}),
      report(Step::Settle, 0, {"activated 0"})}},
    {"a window destroyed from outside is a close request, and made anew if kept",
     true,
     {present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2"}),
      report(Step::Destroyed, 2, {"close 2"}),
      present({{2}}, {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "raise 2"}),
      report(Step::Close, 2, {"close 2"})}},
    {"no drag for a menu or a hidden window, nor where the window manager offers none",
     true,
     {present({{2}, {3, SurfaceKind::Menu}, {4, SurfaceKind::Frame, {0, 0, 10, 10}, false}},
              {"create 2 0,0,10,10 ''", "show 2", "upload 2 0,0,10,10", "create 3 0,0,10,10 ''", "show 3",
               "upload 3 0,0,10,10", "raise 2"}),
      report(Step::Drag, 3, {}),
      report(Step::Drag, 4, {}),
      report(Step::Drag, 9, {})}},
};

TEST(NativeWindows, ScenesAndReportsBecomeTheRightCalls) {
    for (const Case& c : k_cases) {
        SCOPED_TRACE(c.name);
        Log log;
        FakeHost host(log);
        host.shows_at_once = c.shows_at_once;
        FakeClient client(log);
        NativeWindows windows(host);
        // Surfaces live as long as the case; each window's is its rectangle's size.
        std::vector<std::unique_ptr<Surface>> surfaces;
        int n = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(n++));
            log.calls.clear();
            NativeWindow* w = windows.find(step.id);
            switch (step.kind) {
            case Step::Present:
            case Step::Announce: {
                Scene scene;
                scene.width = 800;
                scene.height = 600;
                scene.surfaces.push_back({});  // the desktop
                for (const Win& win : step.scene) {
                    surfaces.push_back(std::make_unique<Surface>(win.rect.width(), win.rect.height()));
                    SceneSurface s;
                    s.id = win.id;
                    s.kind = win.kind;
                    s.rect = win.rect;
                    s.surface = surfaces.back().get();
                    s.damage = win.damage;
                    s.visible = win.visible;
                    s.owner = win.owner;
                    s.title = win.title;
                    s.minimized = win.minimized;
                    s.maximized = win.maximized;
                    s.min_size = win.min_size;
                    scene.surfaces.push_back(s);
                }
                if (step.kind == Step::Announce) windows.announce(scene);
                else windows.present(scene);
                break;
            }
            case Step::Configured: windows.configured(*w, step.rect, client); break;
            case Step::Minimized: windows.minimized(*w, step.flag, client); break;
            case Step::Maximized: windows.maximized(*w, step.flag, client); break;
            case Step::FocusIn: windows.focus_in(*w, client); break;
            case Step::FocusOut: windows.focus_out(); break;
            case Step::Exposed: windows.exposed(*w); break;
            case Step::Destroyed: windows.destroyed(*w, client); break;
            case Step::Close: windows.close_requested(*w, client); break;
            case Step::Drag: windows.begin_drag(step.id, Host::kDragRight | Host::kDragBottom, {3, 4}); break;
            case Step::Released: windows.buttons_released(); break;
            case Step::Settle: windows.settle(client, false, {3, 4}); break;
            case Step::Tick: host.clock += NativeWindows::k_move_settle_ms; break;
            case Step::Pressed: windows.pressed(*w); break;
            case Step::Wm: host.wm = step.flag; break;
            case Step::Freed: windows.released_by_window_manager(*w, step.rect, client); break;
            case Step::Real: host.real[step.id] = step.rect; break;
            case Step::WmGone: windows.window_manager_gone(client); break;
            case Step::OtherFocused: host.other_has_keyboard = step.flag; break;
            case Step::Mapped: host.mapped_on_screen[step.id] = step.flag; break;
            }
            EXPECT_EQ(log.calls, step.expect);
        }
    }
}

}  // namespace
}  // namespace pm
