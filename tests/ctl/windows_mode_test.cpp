// Windows mode: the desktop is the user's screen and every top-level window a native window of
// the host's. The window list gives way to the user's task bar, maximised frames fill what the
// user's panels leave, and what the window manager does to a native window reaches the window
// system as the same act inside PM.
#include <vector>

#include "pm/ctl/windowlist.h"
#include "world.h"

using namespace ctltest;

namespace {

constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                              FCF_TASKLIST;
// A 1280x1024 screen with a 40-pixel panel along its bottom.
const pm::Rect kWorkArea{0, 40, 1280, 1024};

class WindowsModeTest : public ::testing::Test {
protected:
    pm::test::Desktop d{1280, 1024, kWorkArea};
    void SetUp() override { register_client(d.hab()); }

    HWND frame_at(const pm::Rect& r, PCSZ title) {
        const HWND f = make_frame(kFrameFlags, nullptr, title);
        WinSetWindowPos(f, HWND_TOP, r.x0, r.y0, r.width(), r.height(), SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_ACTIVATE);
        d.pump();
        return f;
    }
    static std::vector<HWND> top_levels(PCSZ cls) {
        std::vector<HWND> out;
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            if (is_class_name(h, cls)) out.push_back(h);
        return out;
    }
};

TEST_F(WindowsModeTest, TheScreenIsTheDesktopWithNoPixelsOfItsOwnAndNoWindowList) {
    const HWND f = frame_at({100, 100, 500, 400}, "One");
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1280);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 1024);
    bool saw = false;
    d.on_present([&](const pm::Scene& scene) {
        ASSERT_FALSE(scene.surfaces.empty());
        EXPECT_TRUE(!scene.surfaces.front().surface || scene.surfaces.front().surface->empty());
        for (const pm::SceneSurface& s : scene.surfaces)
            if (s.id == f) saw = s.visible && s.kind == pm::SurfaceKind::Frame && s.title == "One";
    });
    WinInvalidateRect(f, nullptr, TRUE);
    d.pump();
    d.frame();
    EXPECT_TRUE(saw) << "the frame is not in the scene as a visible frame titled One";
    for (HWND list : top_levels(WC_WINDOWLIST)) EXPECT_FALSE(WinIsWindowVisible(list));
    // Ctrl+Esc, the window list's key, shows nothing: the task bar has that role.
    stroke(d, VK_ESC, 0, KC_CTRL);
    d.pump();
    for (HWND list : top_levels(WC_WINDOWLIST)) EXPECT_FALSE(WinIsWindowVisible(list));
}

TEST_F(WindowsModeTest, AMaximisedFrameShowsItsClientInTheWorkArea) {
    HWND client = NULLHANDLE;
    const HWND f = make_frame(kFrameFlags, &client, "Max");
    WinSetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE);
    d.pump();
    const pm::Rect c = desktop_rect(client), r = desktop_rect(f);
    EXPECT_GE(c.y0, kWorkArea.y0) << "the client reaches under the panel";
    EXPECT_LE(c.y1, kWorkArea.y1);
    EXPECT_LE(r.x0, kWorkArea.x0);
    EXPECT_GE(r.x1, kWorkArea.x1);
}

TEST_F(WindowsModeTest, WhatTheWindowManagerDoesIsWhatTheSameActDoesInPm) {
    const HWND one = frame_at({100, 100, 500, 400}, "One");
    const HWND two = frame_at({300, 300, 700, 600}, "Two");
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), two);

    // A move of the native window is a move of the frame.
    d.client().window_moved(one, {40, 60});
    d.pump();
    EXPECT_EQ(desktop_rect(one), pm::Rect::from_size(40, 60, 400, 300));

    // Focus given by the window manager (Alt+Tab) activates; focus lost to another program leaves
    // no frame of ours active.
    d.client().window_activated(one);
    d.pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), one);
    d.client().window_activated(0);
    d.pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
    d.client().window_activated(two);
    d.pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), two);

    // Minimised and restored from the task bar.
    d.client().window_state(two, pm::HostClient::WindowState::Minimized);
    d.pump();
    EXPECT_TRUE(style_of(two) & WS_MINIMIZED);
    d.client().window_state(two, pm::HostClient::WindowState::Restored);
    d.pump();
    EXPECT_FALSE(style_of(two) & WS_MINIMIZED);
    EXPECT_TRUE(WinIsWindowVisible(two));

    // Handles that name nothing of ours, or not a top-level window, change nothing.
    for (uint32_t id : {0u, 0x12345678u, uint32_t(WinWindowFromID(one, FID_TITLEBAR))}) {
        d.client().window_moved(id, {0, 0});
        d.client().close_window(id);
        d.client().window_state(id, pm::HostClient::WindowState::Minimized);
    }
    EXPECT_TRUE(d.pump()) << "a close request for something that is not a frame ended the program";
    EXPECT_EQ(desktop_rect(one), pm::Rect::from_size(40, 60, 400, 300));
}

TEST_F(WindowsModeTest, ASizeFromOutsideIsTheFramesSizeWithinItsSmallest) {
    // xdotool, a tiling window manager or a snap sizes the native window: the frame takes the
    // size (its client laid out anew), never below its smallest tracking size, keeping the
    // top-left corner the window manager gave.
    TRACKINFO ti{};
    const HWND f = frame_at({100, 100, 868, 714}, "Sized");
    ASSERT_TRUE(WinSendMsg(f, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), &ti));
    const LONG min_w = ti.ptlMinTrackSize.x, min_h = ti.ptlMinTrackSize.y;
    struct Case {
        pm::Rect given, expected;
    } const cases[] = {
        {{100, 414, 600, 714}, {100, 414, 600, 714}},                          // smaller
        {{50, 20, 1050, 920}, {50, 20, 1050, 920}},                            // larger, moved
        {{200, 700, 210, 705}, {200, 705 - min_h, 200 + min_w, 705}},          // below the smallest
        {{0, 0, 640, 480}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        d.client().window_sized(f, c.given);
        d.pump();
        EXPECT_EQ(desktop_rect(f), c.expected);
        const HWND client = WinWindowFromID(f, FID_CLIENT);
        ASSERT_NE(client, NULLHANDLE);
        EXPECT_EQ(desktop_rect(client).x1, c.expected.x1 - ti.cxBorder);
    }
}

TEST_F(WindowsModeTest, TheNativeWindowIsToldTheFramesSmallestSizeNeverMoreThanItsSize) {
    // What a window manager is told it may not size the window below: the frame's minimum
    // tracking size as the frame answers it; a frame the program made smaller keeps its size.
    const HWND f = frame_at({100, 100, 868, 714}, "Smallest");
    TRACKINFO ti{};
    ASSERT_TRUE(WinSendMsg(f, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), &ti));
    const pm::Point min{ti.ptlMinTrackSize.x, ti.ptlMinTrackSize.y};
    ASSERT_GT(min.x, 0);
    ASSERT_GT(min.y, 0);
    struct Case {
        pm::Point size, expected;
    } const cases[] = {
        {{768, 614}, min},
        {{min.x - 10, min.y + 50}, {min.x - 10, min.y}},
        {{min.x + 50, min.y - 10}, {min.x, min.y - 10}},
        {{640, 480}, min},
    };
    pm::Point seen{-1, -1};
    d.on_present([&](const pm::Scene& scene) {
        for (const pm::SceneSurface& s : scene.surfaces)
            if (s.id == f) seen = s.min_size;
    });
    for (const Case& c : cases) {
        WinSetWindowPos(f, NULLHANDLE, 0, 0, c.size.x, c.size.y, SWP_SIZE);
        d.pump();
        seen = {-1, -1};
        WinInvalidateRect(f, nullptr, TRUE);
        d.pump();
        d.frame();
        EXPECT_EQ(seen, c.expected) << c.size.x << "x" << c.size.y;
    }
}

TEST_F(WindowsModeTest, AWindowManagerMaximiseIsPmsMaximiseIntoWhatItGives) {
    // The window manager holds the native window at the work area, border and all: the frame
    // is maximised (Restore shows) into exactly that, whether the size or the state came first,
    // and a restore from outside brings back the rectangle it had.
    const pm::Rect normal{100, 100, 500, 400};
    for (bool size_first : {false, true}) {
        const HWND f = frame_at(normal, size_first ? "Size first" : "State first");
        if (size_first) d.client().window_sized(f, kWorkArea);
        d.client().window_state(f, pm::HostClient::WindowState::Maximized);
        if (!size_first) {
            // As openbox tells it: the size first with the place the frame had, then the place.
            d.pump();
            d.client().window_sized(f, kWorkArea.offset(24, -24));
            d.pump();
            d.client().window_moved(f, {kWorkArea.x0, kWorkArea.y0});
        }
        d.pump();
        EXPECT_TRUE(style_of(f) & WS_MAXIMIZED) << size_first;
        EXPECT_EQ(desktop_rect(f), kWorkArea) << size_first;
        d.client().window_state(f, pm::HostClient::WindowState::Restored);
        d.pump();
        EXPECT_FALSE(style_of(f) & WS_MAXIMIZED) << size_first;
        // Only when the size came after the state is the normal rectangle the frame's own to
        // keep; otherwise the window manager's restore says where.
        if (!size_first) {
            EXPECT_EQ(desktop_rect(f), normal);
        }
        // Maximised from inside afterwards, the frame goes to its own place again.
        WinSetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE);
        d.pump();
        EXPECT_LT(desktop_rect(f).x0, kWorkArea.x0) << size_first;
        WinDestroyWindow(f);
    }
}

TEST_F(WindowsModeTest, WithoutAWindowManagerTheWindowListIsTheWayBackToAMinimisedFrame) {
    // With a window manager a minimised frame is its icon or task-bar entry, and the window list
    // stays hidden. Without one nothing else leads back: the list shows along the bottom of the
    // screen while a frame is minimised, takes the keyboard when no frame is left, and gives the
    // frame back from its entry (Enter, or a click), hiding again.
    const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYWINDOWLIST);
    struct Case {
        bool wm;
        bool by_key;  // Alt+F9 and Enter, else the min button's command and a click
    } const cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window manager " << c.wm << ", by key " << c.by_key);
        d.host().set_window_manager_running(c.wm);
        HWND client = NULLHANDLE;
        const HWND f = make_frame(kFrameFlags, &client, "Gone");
        WinSetWindowPos(f, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
        d.pump();
        const HWND list = pm::ctl::window_list(false);
        ASSERT_NE(list, NULLHANDLE);
        EXPECT_FALSE(WinIsWindowVisible(list));
        if (c.by_key) stroke(d, VK_F9, 0, KC_ALT);
        else WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        d.pump();
        ASSERT_TRUE(style_of(f) & WS_MINIMIZED);
        EXPECT_FALSE(WinIsWindowVisible(f));
        EXPECT_EQ(bool(WinIsWindowVisible(list)), !c.wm);
        if (!c.wm) {
            EXPECT_EQ(desktop_rect(list), (pm::Rect{0, 0, 1280, cy}));
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list);
            if (c.by_key) {
                stroke(d, VK_ENTER);
            } else {
                const POINTL entry = d.to_desktop(list, 20, cy / 2);
                d.press_in(list, entry.x, entry.y);
                d.release(entry.x, entry.y);
            }
            d.pump();
            EXPECT_FALSE(style_of(f) & WS_MINIMIZED);
            EXPECT_TRUE(WinIsWindowVisible(f));
            EXPECT_FALSE(WinIsWindowVisible(list));
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f);
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
            EXPECT_EQ(desktop_rect(f), (pm::Rect{100, 100, 500, 400}));
        }
        WinDestroyWindow(f);
        d.pump();
    }
}

TEST_F(WindowsModeTest, ACloseRequestGoesToThatFrameAloneAndAMenuTakesNone) {
    const HWND one = frame_at({100, 100, 500, 400}, "One");
    frame_at({300, 300, 700, 600}, "Two");
    // The system menu's pop-up is a top-level window too; WM_CLOSE to it would end the program.
    const std::vector<HWND> menus = top_levels(WC_MENU);
    ASSERT_FALSE(menus.empty());
    for (HWND m : menus) d.client().close_window(m);
    EXPECT_TRUE(d.pump());
    // The frame's close reaches its client, whose default processing ends the program.
    d.client().close_window(one);
    EXPECT_FALSE(d.pump());
}

TEST_F(WindowsModeTest, AnOpenMenuClosesWhenAnotherProgramTakesTheKeyboard) {
    const HWND f = frame_at({100, 100, 500, 400}, "One");
    stroke(d, VK_SPACE, ' ', KC_ALT);  // the system menu
    d.pump();
    std::vector<HWND> shown;
    for (HWND m : top_levels(WC_MENU))
        if (WinIsWindowVisible(m)) shown.push_back(m);
    ASSERT_EQ(shown.size(), 1u) << "Alt+Space opened no menu";
    d.client().window_activated(0);
    d.pump();
    EXPECT_FALSE(WinIsWindowVisible(shown.front()));
    EXPECT_NE(WinQueryActiveWindow(HWND_DESKTOP), f);
}

TEST_F(WindowsModeTest, APressGoesToTheWindowTheUserSawUnderThePointer) {
    // The window manager may stack native windows otherwise than PM's z-order: a press that the
    // host says came in the lower frame's window belongs to that frame.
    const HWND below = frame_at({100, 100, 500, 400}, "Below");
    const HWND above = frame_at({300, 200, 700, 500}, "Above");
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), above);
    d.press_in(below, 350, 250);
    d.release(350, 250);
    d.pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), below);
}

}  // namespace

TEST_F(WindowsModeTest, ADragOfTheTitleBarOrBorderGoesToTheWindowManagerThatTakesIt) {
    HWND client = NULLHANDLE;
    const HWND f = make_frame(kFrameFlags, &client, "One");
    WinSetWindowPos(f, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_ACTIVATE);
    d.pump();
    const pm::Rect bar = desktop_rect(WinWindowFromID(f, FID_TITLEBAR));
    const pm::Point title{(bar.x0 + bar.x1) / 2, (bar.y0 + bar.y1) / 2};
    const pm::Rect start = desktop_rect(f);

    // A host whose window manager does not take drags: the window system tracks it.
    d.at_idle([&] { d.move(title.x + 30, title.y - 20); });
    d.at_idle([&] { d.release(title.x + 30, title.y - 20); });
    d.press_in(f, title.x, title.y);
    d.pump();
    EXPECT_EQ(desktop_rect(f), start.offset(30, -20));

    // One that does: at the drag's first move the window manager has it, from the press on; the
    // frame stays until the window manager moves or sizes the native window, and the release
    // the host gives ends the press.
    d.host().set_takes_window_drags(true);
    const pm::Rect moved = desktop_rect(f);
    const pm::Point title2{title.x + 30, title.y - 20};
    d.at_idle([&] { d.move(title2.x + 5, title2.y + 5); });
    d.press_in(f, title2.x, title2.y);
    d.pump();
    ASSERT_EQ(d.host().window_drags().size(), 1u);
    EXPECT_EQ(d.host().window_drags()[0].id, f);
    EXPECT_EQ(d.host().window_drags()[0].edges, TF_MOVE);
    EXPECT_EQ(d.host().window_drags()[0].pos, title2);
    EXPECT_EQ(desktop_rect(f), moved);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);

    // The window manager sizes the window: so the frame, and its client with it.
    SWP before{};
    WinQueryWindowPos(client, &before);
    d.client().window_sized(f, pm::Rect::from_size(150, 120, 500, 350));
    d.pump();
    EXPECT_EQ(desktop_rect(f), pm::Rect::from_size(150, 120, 500, 350));
    SWP after{};
    WinQueryWindowPos(client, &after);
    EXPECT_EQ(after.cx - before.cx, 100);
    EXPECT_EQ(after.cy - before.cy, 50);

    // A drag of the right border sizes by that edge.
    const pm::Rect r = desktop_rect(f);
    const pm::Point border{r.x1 - 2, (r.y0 + r.y1) / 2};
    d.at_idle([&] { d.move(border.x + 10, border.y); });
    d.press_in(f, border.x, border.y);
    d.pump();
    ASSERT_EQ(d.host().window_drags().size(), 2u);
    EXPECT_EQ(d.host().window_drags()[1].edges, TF_RIGHT);
}
