// A GradButton under a random stream of messages, input and window-system calls.
//
// Each input makes one button (its style, size and text from the input) in an owner window and
// then runs a little program read from the rest of the input: messages with random parameters
// sent or posted to the button, pumps, pointer and key input, text set and queried through
// WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS with buffers of exactly the size they claim (so
// that the sanitizers see a byte written or read past them), presentation parameters, style
// changes, enabling, resizing, and the button destroyed and made again.
//
// Besides what the sanitizers see, the button must keep what its window text is (the fuzzer keeps
// its own copy and compares every answer of WM_QUERYWINDOWPARAMS with it), answer GBM_SETCOLOR
// with TRUE, and give back every heap block when it is destroyed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "allochook.h"
#include "buttons.h"
#include "pm/win/testing.h"
#include "world.h"

namespace {

using pm::fuzz::Input;
using pm::fuzz::World;

void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "button fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

constexpr ULONG kMessages[] = {
    WM_NULL, WM_ENABLE, WM_SHOW, WM_MOVE, WM_SIZE, WM_ACTIVATE, WM_SETFOCUS, WM_COMMAND, WM_PAINT,
    WM_CLOSE, WM_SYSCOLORCHANGE, WM_PRESPARAMCHANGED, WM_CONTROL, WM_MOUSEMOVE, WM_BUTTON1DOWN,
    WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON3DOWN, WM_CHAR, GBM_SETCOLOR,
    WM_USER + 1, WM_QUERYDLGCODE,
};
constexpr ULONG kPresParams[] = {GBPP_BASECOLOR, GBPP_BASECOLORINDEX, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX,
                                 PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, 0};

class Run {
public:
    explicit Run(Input& in) : m_in(in) {}

    void go() {
        World& w = World::get();
        // One owner for the whole run, made with the first input: each input gets it back as the
        // first one found it, and only the button under test is made and destroyed.
        static const HWND owner = [&] {
            RegisterShadedButtonClass();
            WinRegisterClass(w.hab(), "FuzzOwner", OwnerProc, 0, 0);
            return WinCreateWindow(HWND_DESKTOP, "FuzzOwner", "", WS_VISIBLE, 0, 0, 500, 400, NULLHANDLE, HWND_TOP, 1,
                                   nullptr, nullptr);
        }();
        m_owner = owner;
        const size_t windows = w.window_count();
        const LONG blocks = cButtonBlocksLive;
        create();
        w.set_step([this] { return step(); });
        while (step()) {
        }
        w.pump();
        w.set_step(nullptr);
        WinDestroyWindow(m_button);
        reset_owner();
        w.pump();
        if (cButtonBlocksLive != blocks) fail("heap blocks left behind:", std::to_string(cButtonBlocksLive - blocks));
        if (w.window_count() != windows) fail("windows left behind");
    }

private:
    // What an input may have changed outside its button: the owner's presentation parameters,
    // keys and pointer buttons held down, the pointer's place, the capture, the focus, the time
    // since the last press.
    void reset_owner() {
        World& w = World::get();
        for (ULONG id : kPresParams) {
            ULONG value = 0;
            if (id && WinQueryPresParam(m_owner, id, 0, nullptr, sizeof value, &value, QPF_NOINHERIT))
                WinRemovePresParam(m_owner, id);
        }
        w.release_held(600, 500);
        const pm::Point at = pm::testing::pointer_position();
        if (at.x != 600 || at.y != 500) w.move(600, 500);
        w.advance(10000);   // no press of this input makes a double click with the next
        if (WinQueryCapture(HWND_DESKTOP)) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        if (WinQueryFocus(HWND_DESKTOP) != m_owner) WinSetFocus(HWND_DESKTOP, m_owner);
    }

    void create() {
        m_destroyed_by_hand = false;
        const ULONG style = WS_VISIBLE | (m_in.flag() ? WS_DISABLED : 0) | m_in.u16();
        const LONG cx = m_in.between(-4, 260), cy = m_in.between(-4, 90);
        m_text = m_in.bytes(24);
        const std::string creation = m_text;   // up to its first zero, as the window system passes it
        m_text = creation.c_str();
        m_button = WinCreateWindow(m_owner, WC_GRADBUTTON, creation.c_str(), style, m_in.between(-20, 200),
                                   m_in.between(-20, 200), cx, cy, m_owner, HWND_TOP, m_in.u16(), nullptr, nullptr);
        if (!m_button) fail("creation failed with memory to spare");
    }

    // One operation; false when the input is used up.
    bool step() {
        if (m_in.empty()) return false;
        World& w = World::get();
        switch (m_in.below(18)) {
        case 0:
        case 1: {
            const ULONG msg = m_in.pick(kMessages);
            MPARAM mp1 = pm::fuzz::random_param(m_in), mp2 = pm::fuzz::random_param(m_in);
            if (msg == WM_PRESPARAMCHANGED && m_in.flag()) mp1 = MPFROMLONG(m_in.pick(kPresParams));
            if (msg == WM_CHAR && m_in.flag()) mp2 = MPFROM2SHORT(' ', VK_SPACE);
            MRESULT mr = WinSendMsg(m_button, msg, mp1, mp2);
            if (msg == GBM_SETCOLOR && !m_destroyed_by_hand && mr != MRFROMLONG(TRUE))
                fail("GBM_SETCOLOR did not reply TRUE");
            break;
        }
        case 2: {
            // Any message number outside those that carry pointers.
            const ULONG msg = m_in.below(WM_USER + 0x20);
            if (!pm::fuzz::carries_pointer(msg) && msg != WM_DESTROY && msg != WM_QUIT)
                WinSendMsg(m_button, msg, pm::fuzz::random_param(m_in), pm::fuzz::random_param(m_in));
            break;
        }
        case 3:
            WinPostMsg(m_button, m_in.pick(kMessages), pm::fuzz::random_param(m_in), pm::fuzz::random_param(m_in));
            break;
        case 4: w.pump(); break;
        case 5: pointer(); break;
        case 6: keyboard(); break;
        case 7: set_params(); break;
        case 8: query_params(); break;
        case 9:
            WinSetWindowPos(m_button, NULLHANDLE, m_in.between(-50, 450), m_in.between(-50, 350),
                            m_in.between(-5, 300), m_in.between(-5, 120), m_in.below(4));
            break;
        case 10: WinEnableWindow(m_button, m_in.flag()); break;
        case 11: {
            const HWND where = m_in.flag() ? m_button : m_owner;
            const ULONG id = m_in.pick(kPresParams);
            if (m_in.flag()) {
                ULONG value = m_in.flag() ? m_in.u32() : m_in.below(20);
                WinSetPresParam(where, id, sizeof value, &value);
            } else {
                WinRemovePresParam(where, id);
            }
            break;
        }
        case 12:
            WinSetWindowULong(m_button, QWL_STYLE, (WinQueryWindowULong(m_button, QWL_STYLE) & 0xFFFF0000u) | m_in.u16());
            break;
        case 13:
            WinInvalidateRect(m_button, nullptr, FALSE);
            WinUpdateWindow(m_button);
            break;
        case 14:
            if (m_in.flag()) WinSetFocus(HWND_DESKTOP, m_in.flag() ? m_button : m_owner);
            else WinSetCapture(HWND_DESKTOP, m_in.flag() ? m_button : NULLHANDLE);
            break;
        case 15: {
            const std::string text = m_in.bytes(40);
            if (WinSetWindowText(m_button, text.c_str())) m_text = text.c_str();
            break;
        }
        case 16:
            if (m_in.below(8) == 0) {
                // Made again from scratch: everything of the old one must go.
                WinDestroyWindow(m_button);
                create();
            }
            break;
        case 17:
            // A WM_DESTROY sent by hand: the button lets its record go and answers later
            // messages by default processing; the real destruction must not free it twice.
            if (m_in.below(16) == 0) {
                WinSendMsg(m_button, WM_DESTROY, 0, 0);
                m_destroyed_by_hand = true;
            }
            break;
        }
        return true;
    }

    void pointer() {
        World& w = World::get();
        SWP swp{};
        WinQueryWindowPos(m_button, &swp);
        POINTL p{m_in.between(-10, swp.cx + 10), m_in.between(-10, swp.cy + 10)};
        WinMapWindowPoints(m_button, HWND_DESKTOP, &p, 1);
        switch (m_in.below(4)) {
        case 0: w.move(p.x, p.y); break;
        case 1: w.button(true, p.x, p.y, uint8_t(1 + m_in.below(3) / 2)); break;
        case 2: w.button(false, p.x, p.y, uint8_t(1 + m_in.below(3) / 2)); break;
        case 3:
            w.button(true, p.x, p.y);
            w.button(false, p.x, p.y);
            break;
        }
    }

    void keyboard() {
        static constexpr USHORT kKeys[] = {VK_SPACE, VK_SPACE, VK_SPACE, VK_TAB, VK_NEWLINE, VK_ESC, VK_LEFT, 0};
        const USHORT vk = m_in.pick(kKeys);
        const USHORT ch = vk == VK_SPACE ? ' ' : vk == 0 ? USHORT('a' + m_in.below(26)) : 0;
        const USHORT mods = m_in.below(4) == 0 ? USHORT(m_in.below(8) * KC_SHIFT) : 0;
        World::get().key(m_in.flag(), vk, ch, mods, m_in.flag());
    }

    // WM_SETWINDOWPARAMS with a text of exactly the size the structure claims: either a zero
    // terminated string with a cchText of any size, or cchText characters with no terminator.
    void set_params() {
        const std::string s = m_in.bytes(40);
        const ULONG fs = m_in.below(64);
        const bool terminated = m_in.flag();
        ULONG cch = ULONG(s.size());
        std::unique_ptr<char[]> buf(new char[s.size() + (terminated ? 1 : 0)]);
        std::memcpy(buf.get(), s.data(), s.size());
        if (terminated) {
            buf[s.size()] = 0;
            cch = m_in.flag() ? ULONG(m_in.below(48)) : 0xFFFFFFFFu;
        }
        WNDPARAMS wp{fs, cch, buf.get(), 0, nullptr, 0, nullptr};
        const MRESULT mr = WinSendMsg(m_button, WM_SETWINDOWPARAMS, &wp, 0);
        if ((fs & WPM_TEXT) && mr) m_text = std::string(buf.get(), strnlen(buf.get(), std::min<size_t>(cch, s.size())));
        if (!m_destroyed_by_hand && (fs & WPM_TEXT) && !mr) fail("a text change failed with memory to spare");
    }

    // WM_QUERYWINDOWPARAMS with a text buffer of exactly cchText bytes.
    void query_params() {
        const ULONG fs = m_in.below(64);
        const ULONG cb = m_in.below(48);
        std::unique_ptr<char[]> buf(new char[cb ? cb : 1]);
        std::memset(buf.get(), '~', cb ? cb : 1);
        int ctl = 0;
        WNDPARAMS wp{fs, cb, buf.get(), 0, nullptr, 77, &ctl};
        const MRESULT mr = WinSendMsg(m_button, WM_QUERYWINDOWPARAMS, &wp, 0);
        if (m_destroyed_by_hand) return;   // the window system's default answers from here on
        const bool answers = (fs & (WPM_TEXT | WPM_CTLDATA | WPM_CCHTEXT | WPM_CBCTLDATA)) != 0;
        if (answers && mr != MRFROMLONG(TRUE)) fail("a query of the text did not reply TRUE");
        if ((fs & WPM_CCHTEXT) && wp.cchText != m_text.size())
            fail("the text length is wrong:", std::to_string(wp.cchText) + " for \"" + m_text + "\"");
        if ((fs & WPM_TEXT) && cb > 0) {
            const size_t n = std::min<size_t>(m_text.size(), cb - 1);
            if (std::memcmp(buf.get(), m_text.data(), n) != 0 || buf[n] != 0) fail("the text is wrong:", m_text);
        }
        if ((fs & WPM_CTLDATA) && wp.pCtlData) fail("control data where the control has none");
        if ((fs & WPM_CBCTLDATA) && wp.cbCtlData != 0) fail("a size of control data where it has none");
    }

    Input& m_in;
    HWND m_owner = NULLHANDLE;
    HWND m_button = NULLHANDLE;
    std::string m_text;
    bool m_destroyed_by_hand = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Run(in).go();
    return 0;
}
