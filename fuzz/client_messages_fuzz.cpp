// The HueSampler client under a random stream of messages, input and window-system calls.
//
// Each input starts the program's main window as main does (CreateHueSamplerWindow) and runs a
// little program read from the rest of the input: commands with any id (the About command opens
// the modal dialog, inside which the program goes on), WM_SIZE with any sizes, WM_ERASEBACKGROUND
// with a real rectangle, any other message without pointers, messages to the buttons, clicks
// and keys where the buttons are, a new font for the client, and pumps. Then the window is
// destroyed, as main destroys it.
//
// Besides what the sanitizers see: after every command but About the status bar reads exactly
// the components of the current colour, and at the end every button block and every window is
// gone again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "allochook.h"
#include "buttons.h"
#include "hsapp.h"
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

class Run {
public:
    explicit Run(Input& in) : m_in(in) {}

    // The windows that live as long as the desktop (the window list, made with the first frame
    // that asks for an entry in it), counted after one main window has come and gone.
    static size_t desktop_windows() {
        static const size_t count = [] {
            World& w = World::get();
            HWND client = NULLHANDLE;
            WinDestroyWindow(CreateHueSamplerWindow(w.hab(), &client));
            w.pump();
            return w.window_count();
        }();
        return count;
    }

    void go() {
        World& w = World::get();
        const size_t windows = desktop_windows();
        if (w.window_count() != windows) fail("windows left behind by the run before");
        const LONG blocks = cButtonBlocksLive;
        m_frame = CreateHueSamplerWindow(w.hab(), &m_client);
        if (!m_frame || !m_client) fail("the main window was not made");
        w.pump();
        w.set_step([this] { return step(); });
        while (step()) {
        }
        w.pump();
        w.set_step(nullptr);
        WinDestroyWindow(m_frame);
        w.pump();
        if (cButtonBlocksLive != blocks) fail("button blocks left behind:", std::to_string(cButtonBlocksLive - blocks));
        if (w.window_count() != windows)
            fail("windows left behind:", std::to_string(w.window_count()) + " for " + std::to_string(windows));
    }

private:
    bool step() {
        if (m_in.empty()) return false;
        World& w = World::get();
        switch (m_in.below(14)) {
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
            const HWND b = WinWindowFromID(m_client, m_in.below(CBUTTONS));
            const ULONG msg = m_in.pick(kMessages);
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
