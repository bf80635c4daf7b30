// The HueSampler client under a random stream of messages, input and window-system calls.
//
// One main window serves the whole run: the first input starts it as main does
// (CreateHueSamplerWindow), and every input gets it back as it was made. Each input runs a
// little program: commands with any id (the About command opens the modal dialog, inside which
// the program goes on), WM_SIZE with any sizes, WM_ERASEBACKGROUND with a real rectangle, any
// other message without pointers, messages to the buttons, clicks and keys where the buttons
// are, a new font for the client, frame moves, pumps, and now and then the main window destroyed
// and made again, as main destroys it.
//
// Besides what the sanitizers see: after every command but About the status bar reads exactly
// the components of the current colour; whenever the main window is destroyed, every button
// block and every window of it goes with it (a palette the input opened stays); and at the end
// of every input, once what it changed is reset, no window or button block it made is left and
// the main window is as it was made (its window tree, focus, activation and the program's own
// state), so that an input does the same whatever ran before it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "allochook.h"
#include "buttons.h"
#include "hsapp.h"
#include "pm/win/testing.h"
#include "world.h"

namespace {

using pm::fuzz::Input;
using pm::fuzz::World;

void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "client fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

// Modal loops inside modal loops are allowed this deep; deeper, the fuzzer opens no more.
constexpr int kMaxModalDepth = 2;

constexpr ULONG kMessages[] = {
    WM_NULL, WM_ENABLE, WM_SHOW, WM_MOVE, WM_ACTIVATE, WM_SETFOCUS, WM_PAINT, WM_SYSCOLORCHANGE,
    WM_PRESPARAMCHANGED, WM_CONTROL, WM_MOUSEMOVE, WM_BUTTON1DOWN, WM_BUTTON1UP, WM_CHAR, WM_CLOSE,
    WM_SYSCOMMAND, GBM_SETCOLOR, WM_USER + 7,
};

// About dialogs open inside one another at this moment. The client's procedure is wrapped so
// that the count is exact however the command came (sent, posted, a click on the About button
// dispatched by whichever loop fetched it), and an About command that would open one more than
// kMaxModalDepth is dropped.
int g_about_depth = 0;
PFNWP g_client_proc = nullptr;

MRESULT EXPENTRY CountingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_COMMAND || SHORT1FROMMP(mp1) != IDB_ABOUT) return g_client_proc(hwnd, msg, mp1, mp2);
    if (g_about_depth >= kMaxModalDepth) return 0;
    ++g_about_depth;
    const MRESULT mr = g_client_proc(hwnd, msg, mp1, mp2);
    --g_about_depth;
    return mr;
}

// The main window of the run, and what it is like when it is as it was made.
class MainWindow {
public:
    static MainWindow& get() {
        static MainWindow main;
        return main;
    }

    HWND frame() const { return m_frame; }
    HWND client() const { return m_client; }

    // Destroys the main window, as main does at the end, and checks that every button block and
    // every window went with it; then makes it again. Top-level windows that are not the main
    // window's stay, as they should: a palette the input opened (owned by no window) and its
    // menus, also one that a command still in the queue opens while the main window goes.
    void remake() {
        World& w = World::get();
        auto home = [&](HWND t) { return std::find(m_home_tops.begin(), m_home_tops.end(), t) != m_home_tops.end(); };
        std::vector<HWND> mains;   // the main window's own top-level windows, opened since it was made
        for (HWND t = WinQueryWindow(HWND_DESKTOP, QW_TOP); t; t = WinQueryWindow(t, QW_NEXT))
            if (!home(t) && owned_by_main(t)) mains.push_back(t);
        WinDestroyWindow(m_frame);
        w.pump();
        if (cButtonBlocksLive != m_blocks_without)
            fail("button blocks left behind:", std::to_string(cButtonBlocksLive - m_blocks_without));
        std::vector<HWND> staying;
        for (HWND t = WinQueryWindow(HWND_DESKTOP, QW_TOP); t; t = WinQueryWindow(t, QW_NEXT))
            if (!home(t) && std::find(mains.begin(), mains.end(), t) == mains.end() && owned_by_live_windows(t))
                add_tree(t, staying);
        const size_t expected = m_windows_without + staying.size();
        if (w.window_count() != expected)
            fail("windows left behind:", std::to_string(w.window_count()) + " for " + std::to_string(expected));
        make();
    }

    // Undoes what an input may have changed, and only that (each undoing repaints): keys and
    // pointer buttons held, top-level windows it opened, the capture, the focus cue, the frame's
    // place, size and state, the fonts and colours of the desktop's and the main window's
    // windows, the program's colour and size, the colours of the buttons the input sent messages
    // to (or dropped a colour on), the focus, the clipboard and the time since the last press.
    void reset() {
        World& w = World::get();
        w.release_held(kAway.x, kAway.y);
        if (WinQueryFocusCue(HWND_DESKTOP)) {
            // A press and release where no window of the program is: the focus cue goes off.
            w.button(true, kAway.x, kAway.y);
            w.button(false, kAway.x, kAway.y);
        }
        w.pump();
        // Top-level windows the input opened and left open (the window system's palettes,
        // opened from the system menu) go, and the palette's colours with them.
        std::vector<HWND> opened;
        for (HWND t = WinQueryWindow(HWND_DESKTOP, QW_TOP); t; t = WinQueryWindow(t, QW_NEXT))
            if (std::find(m_home_tops.begin(), m_home_tops.end(), t) == m_home_tops.end()) opened.push_back(t);
        for (HWND t : opened) WinDestroyWindow(t);
        if (!opened.empty()) w.pump();
        w.forget_settings();
        if (WinQueryCapture(HWND_DESKTOP)) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        SWP swp{};
        WinQueryWindowPos(m_frame, &swp);
        if (swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) {
            WinSetWindowPos(m_frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
            WinQueryWindowPos(m_frame, &swp);
        }
        if (swp.x != m_home.x || swp.y != m_home.y || swp.cx != m_home.cx || swp.cy != m_home.cy ||
            !(swp.fl & SWP_SHOW) || WinQueryActiveWindow(HWND_DESKTOP) != m_frame)
            WinSetWindowPos(m_frame, HWND_TOP, m_home.x, m_home.y, m_home.cx, m_home.cy,
                            SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        // Fonts and colours set by the input (the client's font, a colour or font dropped from a
        // palette, also on the desktop or the window list, also by the releases above) go.
        if (restore_params()) m_touched = ~0u;
        // The client lays itself out again for its real size when a WM_SIZE sent by hand told it
        // another, or a font another line height.
        WinQueryWindowPos(m_client, &swp);
        if (cxClient != swp.cx || cyClient != swp.cy || cyLine != m_home_line)
            WinSendMsg(m_client, WM_SIZE, MPFROM2SHORT(cxClient, cyClient), MPFROM2SHORT(swp.cx, swp.cy));
        for (const BUTTONDEF& bd : abdButton) {
            if (!(m_touched & (1u << bd.id))) continue;
            const ULONG rgb = bd.fsTint == BTN_FIXEDTINT ? bd.rgbTint
                              : bd.fsTint == BTN_CURRENTTINT
                                  ? kStartColor
                                  : ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
            WinSendMsg(ahwndButton[bd.id], GBM_SETCOLOR, MPFROMLONG(rgb), MPVOID);
        }
        m_touched = 0;
        bool steps_enabled = true;
        for (USHORT id = IDB_REDDOWN; id <= IDB_BLUEUP; ++id) steps_enabled &= WinIsWindowEnabled(ahwndButton[id]) != 0;
        if (rgbCurrent != kStartColor || !steps_enabled || std::strcmp(szStatus, m_home_status) != 0)
            ClientSetColor(m_client, kStartColor);
        if (WinQueryFocus(HWND_DESKTOP) != m_home_focus) WinSetFocus(HWND_DESKTOP, m_home_focus);
        if (WinOpenClipbrd(w.hab())) {
            WinEmptyClipbrd(w.hab());
            WinCloseClipbrd(w.hab());
        }
        w.advance(10000);   // no press of this input makes a double click with the next
        w.pump();
        pm::testing::client().present_now();
    }

    // The input sent a message to button id, which may have changed its colour.
    void touched(ULONG id) { m_touched |= 1u << id; }

    // Fails unless the world is as the main window was made.
    void check() {
        World& w = World::get();
        if (cButtonBlocksLive != m_blocks)
            fail("button blocks left behind:", std::to_string(cButtonBlocksLive - m_blocks));
        if (w.window_count() != m_windows)
            fail("windows left behind:", std::to_string(w.window_count()) + " for " + std::to_string(m_windows));
        const std::string now = state();
        if (now != m_state) fail("the main window is not as it was made:\n", now + "for\n" + m_state);
    }

private:
    // The colour the program starts with.
    static constexpr ULONG kStartColor = 0x00CCCCCC;
    // A desktop point outside the main window.
    static constexpr POINTL kAway{799, 599};

    MainWindow() {
        World& w = World::get();
        // The windows that live as long as the desktop (the window list, made with the first
        // frame that asks for an entry in it) come with the first main window.
        HWND client = NULLHANDLE;
        WinDestroyWindow(CreateHueSamplerWindow(w.hab(), &client));
        w.pump();
        m_windows_without = w.window_count();
        m_blocks_without = cButtonBlocksLive;
        for (HWND t = WinQueryWindow(HWND_DESKTOP, QW_TOP); t; t = WinQueryWindow(t, QW_NEXT))
            m_desktop_tops.push_back(t);
        m_desktop_params = own_params(m_desktop_tops);
        make();
    }

    void make() {
        World& w = World::get();
        m_frame = CreateHueSamplerWindow(w.hab(), &m_client);
        if (!m_frame || !m_client) fail("the main window was not made");
        g_client_proc = WinSubclassWindow(m_client, CountingClientProc);
        w.pump();
        pm::testing::client().present_now();
        WinQueryWindowPos(m_frame, &m_home);
        m_home_focus = WinQueryFocus(HWND_DESKTOP);
        m_home_line = cyLine;
        // The desktop's own and the main window's: not what an input left open before the main
        // window was made again (a palette).
        std::vector<HWND> main_tops;
        for (HWND t = WinQueryWindow(HWND_DESKTOP, QW_TOP); t; t = WinQueryWindow(t, QW_NEXT))
            if (t == m_frame || owned_by_main(t)) main_tops.push_back(t);
        m_home_tops = m_desktop_tops;
        m_home_tops.insert(m_home_tops.end(), main_tops.begin(), main_tops.end());
        FormatStatus(kStartColor, m_home_status);
        m_touched = ~0u;
        // The desktop's as they were before any input, the main window's as it is made.
        m_home_params = m_desktop_params;
        for (OwnParam& p : own_params(main_tops, false)) m_home_params.push_back(std::move(p));
        if (m_state.empty()) {
            // What it is like once reset: the first reset may tidy what creation left (the
            // pointer's place, the time).
            reset();
            m_windows = w.window_count();
            m_blocks = cButtonBlocksLive;
            m_state = state();
        }
    }

    // The presentation parameters a drop from a palette sets (and the fuzzer's own font), as the
    // desktop and the windows of the home top-level windows have them of their own.
    struct OwnParam {
        HWND hwnd;
        ULONG id;
        std::string value;
        bool operator==(const OwnParam&) const = default;
    };
    static constexpr ULONG kDroppedParams[] = {PP_FONTNAMESIZE, PP_BACKGROUNDCOLOR, PP_FOREGROUNDCOLOR};

    // Those of the windows of the top-level windows tops, and of the desktop.
    static std::vector<OwnParam> own_params(const std::vector<HWND>& tops, bool desktop = true) {
        std::vector<HWND> windows;
        if (desktop) windows.push_back(HWND_DESKTOP);
        for (HWND t : tops) add_tree(t, windows);
        std::vector<OwnParam> params;
        for (HWND h : windows)
            for (ULONG id : kDroppedParams) {
                char value[512];
                const ULONG n = WinQueryPresParam(h, id, 0, nullptr, sizeof value, value, QPF_NOINHERIT);
                if (n) params.push_back({h, id, std::string(value, n)});
            }
        return params;
    }

    // Sets back what the input changed of those; true when it changed any.
    bool restore_params() {
        const std::vector<OwnParam> now = own_params(m_home_tops);
        if (now == m_home_params) return false;
        auto has = [](const std::vector<OwnParam>& list, const OwnParam& p) {
            return std::find(list.begin(), list.end(), p) != list.end();
        };
        for (const OwnParam& p : now)
            if (!has(m_home_params, p)) WinRemovePresParam(p.hwnd, p.id);
        for (const OwnParam& p : m_home_params)
            if (!has(now, p)) WinSetPresParam(p.hwnd, p.id, ULONG(p.value.size()), const_cast<char*>(p.value.data()));
        return true;
    }

    // hwnd and every window under it.
    static void add_tree(HWND hwnd, std::vector<HWND>& out) {
        out.push_back(hwnd);
        for (HWND c = WinQueryWindow(hwnd, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) add_tree(c, out);
    }

    // Whether the main frame is t's owner, or its owner's owner, and so on.
    bool owned_by_main(HWND t) const {
        HWND o = WinQueryWindow(t, QW_OWNER);
        for (int depth = 0; o && depth < 64; ++depth, o = WinQueryWindow(o, QW_OWNER))
            if (o == m_frame) return true;
        return false;
    }

    // Whether every window in t's chain of owners is still there (none is the main frame that
    // went).
    static bool owned_by_live_windows(HWND t) {
        HWND o = WinQueryWindow(t, QW_OWNER);
        for (int depth = 0; o && depth < 64; ++depth, o = WinQueryWindow(o, QW_OWNER))
            if (!WinIsWindow(World::get().hab(), o)) return false;
        return true;
    }

    // The window tree, focus, activation, capture, focus cue and the program's own state. Windows
    // are named by their place in the tree, so that a main window made again compares equal. The
    // z-order of the top-level windows does not count (the main window, back at its place,
    // overlaps none of the others, and the window list puts itself on top as it likes), nor does
    // the place of a hidden one (a pop-up menu once shown gets a place again when it is shown).
    std::string state() const {
        const std::string dump = pm::testing::client().dump_windows();
        std::vector<std::string> tops;   // top-level windows with their descendants
        std::string* last = nullptr;
        for (size_t at = 0; at < dump.size();) {
            size_t end = dump.find('\n', at);
            end = end == std::string::npos ? dump.size() : end + 1;
            std::string line = dump.substr(at, end - at);
            at = end;
            if (line[0] == ' ' && last) {
                *last += line;
                continue;
            }
            const bool visible = line.find(" visible=0") == std::string::npos;
            if (!visible) {
                const size_t r = line.find(" rect="), st = line.find(" style=");
                if (r != std::string::npos && st != std::string::npos) line.erase(r, st - r);
            }
            tops.push_back(line);
            last = &tops.back();
        }
        std::sort(tops.begin(), tops.end(), [](const std::string& a, const std::string& b) {
            return a.substr(a.find(" class=")) < b.substr(b.find(" class="));
        });
        std::string tree;
        for (const std::string& b : tops) tree += b;

        std::vector<unsigned> handles;
        std::string s;
        const std::string tag = "hwnd=0x";
        for (size_t at = 0;;) {
            const size_t h = tree.find(tag, at);
            s.append(tree, at, h == std::string::npos ? std::string::npos : h + tag.size() - at);
            if (h == std::string::npos) break;
            const size_t end = tree.find(' ', h);
            handles.push_back(unsigned(std::stoul(tree.substr(h + tag.size(), end - h - tag.size()), nullptr, 16)));
            s += "#" + std::to_string(handles.size() - 1);
            at = end;
        }
        auto place = [&](HWND hwnd) {
            for (size_t i = 0; i < handles.size(); ++i)
                if (handles[i] == hwnd) return int(i);
            return hwnd ? -2 : -1;
        };
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "focus=%d active=%d capture=%d cue=%d colour=%06x client=%dx%d line=%d status=\"%s\"\n",
                      place(WinQueryFocus(HWND_DESKTOP)), place(WinQueryActiveWindow(HWND_DESKTOP)),
                      place(WinQueryCapture(HWND_DESKTOP)), int(WinQueryFocusCue(HWND_DESKTOP)),
                      unsigned(rgbCurrent), int(cxClient), int(cyClient), int(cyLine), szStatus);
        return s + buf;
    }

    HWND m_frame = NULLHANDLE;
    HWND m_client = NULLHANDLE;
    SWP m_home{};
    HWND m_home_focus = NULLHANDLE;
    LONG m_home_line = 0;
    std::vector<HWND> m_desktop_tops;   // the top-level windows there are without a main window
    std::vector<HWND> m_home_tops;      // the top-level windows there are when it is as made
    std::vector<OwnParam> m_desktop_params;   // the desktop's own, and its top-level windows'
    std::vector<OwnParam> m_home_params;      // those and the main window's, as it is made
    CHAR m_home_status[CCHSTATUS] = "";
    uint32_t m_touched = 0;   // bit id for each button the input sent a message to
    size_t m_windows_without = 0;
    LONG m_blocks_without = 0;
    size_t m_windows = 0;
    LONG m_blocks = 0;
    std::string m_state;
};

class Run {
public:
    explicit Run(Input& in) : m_in(in) {}

    void go() {
        World& w = World::get();
        MainWindow& main = MainWindow::get();
        m_frame = main.frame();
        m_client = main.client();
        w.set_step([this] { return step(); });
        while (step()) {
        }
        w.pump();
        w.set_step(nullptr);
        if (!WinIsWindow(w.hab(), main.frame())) fail("the main window went");
        main.reset();
        main.check();
    }

private:
    bool step() {
        if (m_in.empty()) return false;
        World& w = World::get();
        switch (m_in.below(15)) {
        case 0:
        case 1:
        case 2: command(); break;
        case 3:
            WinSendMsg(m_client, WM_SIZE, MPFROMLONG(m_in.u32()),
                       m_in.flag() ? MPFROMLONG(m_in.u32()) : MPFROM2SHORT(m_in.below(700), m_in.below(500)));
            break;
        case 4: {
            RECTL rcl{m_in.between(-50, 900), m_in.between(-50, 700), m_in.between(-50, 900), m_in.between(-50, 700)};
            HPS hps = m_in.flag() ? WinGetPS(m_client) : HPS(m_in.u32());
            WinSendMsg(m_client, WM_ERASEBACKGROUND, MPFROMLONG(hps), &rcl);
            WinReleasePS(hps);
            break;
        }
        case 5: {
            const ULONG msg = m_in.pick(kMessages);
            if (msg == WM_SYSCOMMAND && w.modal_depth() >= kMaxModalDepth) break;
            WinSendMsg(m_client, msg, pm::fuzz::random_param(m_in), pm::fuzz::random_param(m_in));
            break;
        }
        case 6: {
            const ULONG msg = m_in.below(WM_USER + 0x20);
            if (!pm::fuzz::carries_pointer(msg) && msg != WM_DESTROY && msg != WM_QUIT && msg != WM_COMMAND &&
                msg != WM_SYSCOMMAND)
                WinSendMsg(m_client, msg, pm::fuzz::random_param(m_in), pm::fuzz::random_param(m_in));
            break;
        }
        case 7:
            WinPostMsg(m_client, m_in.flag() ? WM_COMMAND : m_in.pick(kMessages), MPFROMSHORT(m_in.below(12)),
                       pm::fuzz::random_param(m_in));
            break;
        case 8: {
            // A message to one of the buttons.
            const ULONG id = m_in.below(CBUTTONS);
            const HWND b = WinWindowFromID(m_client, id);
            const ULONG msg = m_in.pick(kMessages);
            MainWindow::get().touched(id);
            if (msg != WM_SYSCOMMAND) WinSendMsg(b, msg, pm::fuzz::random_param(m_in), pm::fuzz::random_param(m_in));
            break;
        }
        case 9: click(); break;
        case 10: keyboard(); break;
        case 11: w.pump(); break;
        case 12: {
            // A font for the client: the next WM_SIZE lays the buttons out by its line height.
            static constexpr const char* kFonts[] = {"8.Helv", "12.Helv", "24.Helv", "10.System VIO", "1.x", "200.Sans"};
            std::string font = m_in.flag() ? std::string(m_in.pick(kFonts)) : m_in.bytes(16);
            if (m_in.flag()) WinSetPresParam(m_client, PP_FONTNAMESIZE, ULONG(font.size() + 1), font.data());
            else WinRemovePresParam(m_client, PP_FONTNAMESIZE);
            break;
        }
        case 13:
            WinSetWindowPos(m_frame, NULLHANDLE, m_in.between(-100, 800), m_in.between(-100, 600),
                            m_in.between(-10, 1200), m_in.between(-10, 900), m_in.below(4));
            break;
        case 14:
            // The main window destroyed and made again, outside every modal loop. A modal loop that
            // starts while it is gone (a palette moved from its system menu, when the pump gets to
            // the command) gets no steps, which would go to the main window that went, and is
            // left as the end of an input leaves one.
            if (m_in.below(32) == 0 && w.modal_depth() == 0 && g_about_depth == 0) {
                MainWindow& main = MainWindow::get();
                w.set_step(nullptr);
                main.remake();
                w.set_step([this] { return step(); });
                m_frame = main.frame();
                m_client = main.client();
            }
            break;
        }
        return true;
    }

    void command() {
        World& w = World::get();
        USHORT id = m_in.below(4) == 0 ? m_in.u16() : USHORT(m_in.below(11));
        if (id == IDB_ABOUT && w.modal_depth() >= kMaxModalDepth) return;
        WinSendMsg(m_client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, m_in.flag()));
        if (id == IDB_ABOUT) return;
        char szExpected[CCHSTATUS];
        FormatStatus(rgbCurrent, szExpected);
        char szShown[64] = "";
        WinQueryWindowText(WinWindowFromID(m_client, IDB_STATUS), sizeof szShown, szShown);
        if (std::strcmp(szShown, szExpected) != 0) fail("the status bar reads", std::string(szShown) + " for " + szExpected);
    }

    // A press, a release or both where one of the buttons is, or anywhere on the desktop.
    void click() {
        World& w = World::get();
        POINTL p{m_in.between(0, 799), m_in.between(0, 599)};
        if (m_in.flag()) {
            const HWND b = WinWindowFromID(m_client, m_in.below(CBUTTONS));
            SWP swp{};
            WinQueryWindowPos(b, &swp);
            p = {swp.cx / 2, swp.cy / 2};
            WinMapWindowPoints(b, HWND_DESKTOP, &p, 1);
        }
        // Deep inside modal loops only releases: a press may start another one.
        const unsigned what = w.modal_depth() >= kMaxModalDepth ? 1 : m_in.below(3);
        if (what != 1) w.button(true, p.x, p.y);
        if (what != 0) w.button(false, p.x, p.y);
    }

    void keyboard() {
        World& w = World::get();
        static constexpr USHORT kKeys[] = {VK_SPACE, VK_SPACE, VK_TAB, VK_NEWLINE, VK_ESC, VK_LEFT, VK_DOWN, VK_F10, 0};
        const USHORT vk = m_in.pick(kKeys);
        const USHORT ch = vk == VK_SPACE ? ' ' : vk == 0 ? USHORT('a' + m_in.below(26)) : 0;
        const USHORT mods = m_in.below(4) == 0 ? USHORT(m_in.below(8) * KC_SHIFT) : 0;
        if (w.modal_depth() >= kMaxModalDepth && vk != VK_ESC) return;
        w.key(m_in.flag(), vk, ch, mods, m_in.flag());
    }

    Input& m_in;
    HWND m_frame = NULLHANDLE;
    HWND m_client = NULLHANDLE;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Run(in).go();
    return 0;
}
