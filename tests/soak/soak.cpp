// The soak run; see soak.h.
#include "soak.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "allochook.h"
#include "buttonp.h"
#include "hsapp.h"
#include "pm/host/headless/headless.h"
#include "pm/win/testing.h"

namespace soak {

namespace {

using pm::InputEvent;

RECTL intersect(const RECTL& a, const RECTL& b) {
    return {std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
            std::min(a.yTop, b.yTop)};
}
bool empty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

// The keys the soak presses: virtual key, character, scan code, modifiers. Alt+F4 is pressed by
// itself, rarely (it ends the program, which the soak then starts again).
struct Key {
    USHORT vk, ch;
    UCHAR scan;
    USHORT mods;
};
constexpr Key kKeys[] = {
    {VK_SPACE, ' ', 0x39, 0},      {VK_TAB, '\t', 0x0F, 0},      {VK_BACKTAB, 0, 0x0F, KC_SHIFT},
    {VK_NEWLINE, '\r', 0x1C, 0},   {VK_ESC, 0x1B, 0x01, 0},      {VK_LEFT, 0, 0x4B, 0},
    {VK_RIGHT, 0, 0x4D, 0},        {VK_UP, 0, 0x48, 0},          {VK_DOWN, 0, 0x50, 0},
    {0, 'a', 0x1E, 0},             {0, 'x', 0x2D, 0},            {VK_SPACE, ' ', 0x39, KC_ALT},
    {VK_F10, 0, 0x44, 0},          {VK_F5, 0, 0x3F, KC_ALT},     {VK_F7, 0, 0x41, KC_ALT},
    {VK_F8, 0, 0x42, KC_ALT},      {VK_F9, 0, 0x43, KC_ALT},     {VK_F10, 0, 0x44, KC_ALT},
    {VK_ESC, 0x1B, 0x01, KC_CTRL}, {VK_HOME, 0, 0x47, 0},        {VK_END, 0, 0x4F, 0},
};

// PM_SOAK_TRACE=1: every event and, at every gesture, the state of the main window on stderr.
bool trace() {
    static const bool on = [] {
        const char* v = std::getenv("PM_SOAK_TRACE");
        return v && *v && *v != '0';
    }();
    return on;
}

pm::HeadlessHost& host_of(pm::test::Desktop& d) { return d.host(); }

// The component of a step pair, by its down button's id.
int component(ULONG rgb, USHORT idDown) {
    const int shift = idDown == IDB_REDDOWN ? 16 : idDown == IDB_GREENDOWN ? 8 : 0;
    return int((rgb >> shift) & 0xFF);
}

}  // namespace

size_t Soak::heap_margin(int32_t cx_desktop, int32_t cy_desktop) {
    return 3 * size_t(cx_desktop) * size_t(cy_desktop) * 4 + (8u << 20);
}

Soak::Soak(uint64_t seed) : m_rng(seed), m_seed(seed) {
    host_of(m_app.desk()).set_idle([this](pm::HostClient&) { return on_idle(); });
    // A first run that ends at once: what stays behind is the desktop's own (the window list,
    // made with the first frame that wants an entry in it).
    if (!m_app.start()) {
        fail("the program did not start");
        return;
    }
    m_app.stop();
    m_desktop_windows = m_app.window_count();
    if (cButtonBlocksLive != 0) fail("a program run left button blocks behind");
    start_program();
    m_windows = m_app.window_count();
    m_stats.heap_start = m_stats.heap_peak = heap_bytes();
}

Soak::~Soak() = default;

void Soak::start_program() {
    if (!m_app.start()) {
        fail("the program did not start");
        return;
    }
    HPS hps = WinGetPS(m_app.client());
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    m_line = fm.lMaxBaselineExt;
    m_last_rgb = rgbCurrent;
    m_dialog_was_open = false;
    m_pending.clear();
}

int64_t Soak::range(int64_t lo, int64_t hi) {
    // Modulo rather than a distribution: the same seed gives the same run with every library.
    return lo + int64_t(m_rng() % uint64_t(hi - lo + 1));
}

POINTL Soak::inside(const RECTL& r) { return {LONG(range(r.xLeft, r.xRight - 1)), LONG(range(r.yBottom, r.yTop - 1))}; }

void Soak::fail(const std::string& what) {
    if (!m_failure.empty()) return;
    char where[96];
    std::snprintf(where, sizeof where, "soak seed=%llu step=%llu: ", static_cast<unsigned long long>(m_seed),
                  static_cast<unsigned long long>(m_step));
    m_failure = where + what;
}

bool Soak::run(uint64_t events) {
    m_limit = m_step + events;
    while (m_failure.empty() && m_step < m_limit) {
        step();
        if (!m_app.desk().pump()) {
            // The program was closed: end it as main does, and start it again.
            m_app.stop();
            if (cButtonBlocksLive != 0) fail("a closed program left " + std::to_string(cButtonBlocksLive) + " button blocks");
            if (m_app.window_count() != m_desktop_windows) fail("a closed program left windows behind");
            ++m_stats.restarts;
            start_program();
            if (m_app.window_count() != m_windows) fail("the program started again with another number of windows");
        }
        check();
    }
    m_app.desk().pump();
    return m_failure.empty();
}

bool Soak::on_idle() {
    check();
    if (m_failure.empty() && m_step < m_limit) {
        m_unwinding = 0;
        step();
        return true;
    }
    // Out of events (or failed) inside a modal loop: release the button and press Esc until
    // the loop ends; a WM_QUIT (returning false) ends any loop that will not.
    if (++m_unwinding > 50) return false;
    InputEvent up;
    up.kind = InputEvent::Kind::ButtonUp;
    up.pos = pm::testing::pointer_position();
    up.button = 1;
    up.time = host_of(m_app.desk()).now();
    m_app.desk().client().push_input(up);
    m_app.desk().key_down(VK_ESC, 0x1B);
    m_app.desk().key_up(VK_ESC, 0x1B);
    return true;
}

void Soak::step() {
    while (m_pending.empty()) plan();
    InputEvent ev = m_pending.front();
    m_pending.pop_front();
    // The planner keeps in `time` how long after the last event this one comes.
    host_of(m_app.desk()).advance(std::max<uint32_t>(1, ev.time));
    ev.time = host_of(m_app.desk()).now();
    m_app.desk().client().push_input(ev);
    if (trace()) {
        char cls[16] = "";
        WinQueryClassName(WinQueryFocus(HWND_DESKTOP), sizeof cls, cls);
        std::fprintf(stderr, "  ev %llu kind %d pos %d,%d vk %x ch %x mods %x rep %d | focus %s\n", (unsigned long long)m_step,
                     int(ev.kind), ev.pos.x, ev.pos.y, ev.vk, ev.ch, ev.modifiers, int(ev.repeat), cls);
    }
    ++m_step;
    ++m_stats.events;
}

// ---- planning ----------------------------------------------------------------------------------

void Soak::plan_click(const RECTL& r) {
    const RECTL d{0, 0, m_app.desk().host().width(), m_app.desk().host().height()};
    const RECTL on = intersect(r, d);
    if (empty(on)) return;
    const POINTL p = inside(on);
    InputEvent ev;
    ev.kind = InputEvent::Kind::MouseMove;
    ev.pos = {p.x, p.y};
    ev.time = uint32_t(range(300, 1500));   // apart from the last click: not a double click
    m_pending.push_back(ev);
    ev.kind = InputEvent::Kind::ButtonDown;
    ev.button = 1;
    ev.time = uint32_t(range(1, 60));
    m_pending.push_back(ev);
    POINTL q = chance(85) ? inside(on) : inside(d);
    if (chance(30)) {
        ev.kind = InputEvent::Kind::MouseMove;
        const POINTL m = inside(d);
        ev.pos = {m.x, m.y};
        m_pending.push_back(ev);
        ev.pos = {q.x, q.y};
        m_pending.push_back(ev);
    }
    ev.kind = InputEvent::Kind::ButtonUp;
    ev.pos = {q.x, q.y};
    m_pending.push_back(ev);
}

void Soak::plan_drag(POINTL from, POINTL to, int moves) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::MouseMove;
    ev.pos = {from.x, from.y};
    ev.time = uint32_t(range(300, 1500));
    m_pending.push_back(ev);
    ev.kind = InputEvent::Kind::ButtonDown;
    ev.button = 1;
    ev.time = uint32_t(range(1, 60));
    m_pending.push_back(ev);
    for (int i = 1; i <= moves; ++i) {
        ev.kind = InputEvent::Kind::MouseMove;
        ev.pos = {from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves};
        ev.time = uint32_t(range(5, 40));
        m_pending.push_back(ev);
    }
    ev.kind = InputEvent::Kind::ButtonUp;
    ev.pos = {to.x, to.y};
    m_pending.push_back(ev);
}

void Soak::plan_key(USHORT vk, USHORT ch, USHORT modifiers, int repeats) {
    InputEvent ev;
    ev.vk = vk;
    ev.ch = ch;
    ev.scan = 0;
    for (const Key& k : kKeys)
        if (k.vk == vk && k.ch == ch) ev.scan = k.scan;
    ev.modifiers = modifiers;
    ev.kind = InputEvent::Kind::KeyDown;
    ev.time = uint32_t(range(100, 800));
    m_pending.push_back(ev);
    for (int i = 0; i < repeats; ++i) {
        ev.repeat = true;
        ev.time = 30;
        m_pending.push_back(ev);
    }
    ev.repeat = false;
    ev.kind = InputEvent::Kind::KeyUp;
    ev.time = uint32_t(range(10, 200));
    m_pending.push_back(ev);
}

// Brings a frame left nearly off the desktop back as a user would. With the keyboard: Alt+F7
// (or Move on the system menu, opened with Alt+Space), the arrow keys, each press a keyboard
// step, and Enter. Keys reach the frame only when it is active and the focus is on a window that
// takes them, so first, as a user would: its entry in the window list to activate it, and when the
// focus is on a disabled button (one that reached its limit), a click on a button that is still
// enabled and in sight, or else a drag of the frame's edge that is in sight, which sizes the
// frame back into view, or with nothing in sight, a click on the desktop and then the entry.
void Soak::plan_move_back(HWND frame) {
    if (WinQueryActiveWindow(HWND_DESKTOP) != frame) return plan_click(list_entry());
    const RECTL d{0, 0, m_app.desk().host().width(), m_app.desk().host().height()};
    const RECTL f = m_app.desktop_rect(frame);
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (!focus || !WinIsWindowEnabled(focus) || !WinIsChild(focus, frame)) {
        for (USHORT id : {IDB_SHRINK, IDB_GROW, IDB_REDDOWN, IDB_REDUP, IDB_GREENDOWN, IDB_GREENUP, IDB_BLUEDOWN, IDB_BLUEUP}) {
            const HWND b = m_app.button(id);
            const RECTL on = intersect(m_app.desktop_rect(b), d);
            if (WinIsWindowEnabled(b) && on.xRight - on.xLeft >= 4 && on.yTop - on.yBottom >= 4) return plan_click(on);
        }
        const LONG bx = std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER));
        const LONG by = std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER));
        const RECTL on = intersect(f, d);
        // Nothing of it in sight: a click on the desktop takes the activation away, and its
        // entry in the window list gives it back, with the focus on a window that takes keys.
        if (empty(on)) return plan_click(RECTL{d.xRight / 4, d.yTop / 2, d.xRight * 3 / 4, d.yTop * 3 / 4});
        POINTL from{(on.xLeft + on.xRight) / 2, (on.yBottom + on.yTop) / 2}, to = from;
        if (f.xRight <= d.xRight / 2) from.x = f.xRight - 1 - bx / 2, to.x = d.xRight / 2;
        else if (f.xLeft >= d.xRight / 2) from.x = f.xLeft + bx / 2, to.x = d.xRight / 2;
        if (f.yTop <= d.yTop / 2) from.y = f.yTop - 1 - by / 2, to.y = d.yTop / 2;
        else if (f.yBottom >= d.yTop / 2) from.y = f.yBottom + by / 2, to.y = d.yTop / 2;
        if (from.x < 0 || from.y < 0 || from.x >= d.xRight || from.y >= d.yTop) return plan_click(list_entry());
        return plan_drag(from, to, int(range(2, 6)));
    }
    const LONG cx = d.xRight, cy = d.yTop;
    const LONG w = f.xRight - f.xLeft, h = f.yTop - f.yBottom;
    // Where it goes: wholly on the desktop where it fits, else covering it.
    const LONG x = std::clamp<LONG>(f.xLeft, std::min<LONG>(0, cx - w), std::max<LONG>(0, cx - w));
    const LONG y = std::clamp<LONG>(f.yBottom, std::min<LONG>(0, cy - h), std::max<LONG>(0, cy - h));
    const LONG step = 8 * std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_DEVICESCALE));
    if (chance(50)) {
        plan_key(VK_F7, 0, KC_ALT);
    } else {
        plan_key(VK_SPACE, ' ', KC_ALT);
        plan_key(0, 'm', 0);
    }
    const LONG nx = (std::abs(x - f.xLeft) + step - 1) / step, ny = (std::abs(y - f.yBottom) + step - 1) / step;
    if (nx > 0) plan_key(x > f.xLeft ? VK_RIGHT : VK_LEFT, 0, 0, int(nx - 1));
    if (ny > 0) plan_key(y > f.yBottom ? VK_UP : VK_DOWN, 0, 0, int(ny - 1));
    plan_key(VK_NEWLINE, '\r', 0);
}

HWND Soak::showing_menu() const {
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        char cls[16] = "";
        WinQueryClassName(h, sizeof cls, cls);
        if (std::strcmp(cls, "#4") == 0 && WinIsWindowVisible(h)) return h;
    }
    return NULLHANDLE;
}

HWND Soak::showing_palette() const {
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        char cls[32] = "";
        WinQueryClassName(WinWindowFromID(h, FID_CLIENT), sizeof cls, cls);
        if (std::strcmp(cls, "#ColourPalette") == 0 || std::strcmp(cls, "#FontPalette") == 0) return h;
    }
    return NULLHANDLE;
}

RECTL Soak::list_entry() const {
    // The program's entry is the first (and only) one, at the left end of the strip.
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        char cls[16] = "";
        WinQueryClassName(h, sizeof cls, cls);
        if (std::strcmp(cls, "#66") == 0 && WinIsWindowVisible(h)) {
            const RECTL l = m_app.desktop_rect(h);
            return {l.xLeft + 8, l.yBottom + 6, l.xLeft + 60, l.yTop - 6};
        }
    }
    return {0, 0, 0, 0};
}

void Soak::plan() {
    if (trace()) {
        const RECTL f = m_app.desktop_rect(m_app.frame());
        std::fprintf(stderr, "step %llu frame %ld,%ld,%ld,%ld style %08lx dlg %lx menu %lx rgb %06lx focus %lx active %lx\n",
                     (unsigned long long)m_step, (long)f.xLeft, (long)f.yBottom, (long)f.xRight, (long)f.yTop,
                     (unsigned long)WinQueryWindowULong(m_app.frame(), QWL_STYLE), (unsigned long)m_app.dialog(),
                     (unsigned long)showing_menu(), (unsigned long)rgbCurrent, (unsigned long)WinQueryFocus(HWND_DESKTOP),
                     (unsigned long)WinQueryActiveWindow(HWND_DESKTOP));
    }
    if (HWND dlg = m_app.dialog()) return plan_dialog(dlg);
    if (HWND menu = showing_menu()) return plan_menu(menu);
    if (HWND palette = showing_palette()) return plan_palette(palette);
    plan_main();
}

// The soak is about the program: a palette that the system menu opened is put away again, as a
// user who chose it by mistake would (its title bar to activate it, then Alt+F4).
void Soak::plan_palette(HWND palette) {
    if (WinQueryActiveWindow(HWND_DESKTOP) == palette) return plan_key(VK_F4, 0, KC_ALT);
    plan_click(m_app.desktop_rect(WinWindowFromID(palette, FID_TITLEBAR)));
}

void Soak::plan_dialog(HWND dlg) {
    const HWND ok = WinWindowFromID(dlg, DID_OK);
    const RECTL d{0, 0, m_app.desk().host().width(), m_app.desk().host().height()};
    const int64_t r = range(0, 99);
    if (r < 30) return plan_click(m_app.desktop_rect(ok));
    if (r < 45) return plan_key(VK_SPACE, ' ', 0, int(range(0, 2)));
    if (r < 55) return plan_key(VK_ESC, 0x1B, 0);
    if (r < 65) return plan_key(VK_NEWLINE, '\r', 0);
    if (r < 75) return plan_drag(m_app.centre(ok), inside(d), int(range(1, 3)));
    if (r < 85) return plan_click(d);
    InputEvent ev;
    ev.kind = InputEvent::Kind::MouseMove;
    const POINTL p = inside(d);
    ev.pos = {p.x, p.y};
    ev.time = uint32_t(range(1, 100));
    m_pending.push_back(ev);
}

void Soak::plan_menu(HWND menu) {
    const RECTL d{0, 0, m_app.desk().host().width(), m_app.desk().host().height()};
    const int64_t r = range(0, 99);
    if (r < 35) return plan_key(chance(50) ? VK_DOWN : VK_UP, 0, 0);
    if (r < 65) return plan_key(VK_ESC, 0x1B, 0);
    if (r < 75) return plan_key(VK_NEWLINE, '\r', 0);
    if (r < 85) return plan_click(m_app.desktop_rect(menu));
    plan_click(d);
}

void Soak::plan_main() {
    pm::test::Desktop& desk = m_app.desk();
    const RECTL d{0, 0, desk.host().width(), desk.host().height()};
    const HWND frame = m_app.frame();
    const ULONG fs = WinQueryWindowULong(frame, QWL_STYLE);

    // Minimised (or otherwise out of sight): mostly back through the window list.
    if (((fs & WS_MINIMIZED) || !WinIsWindowVisible(frame)) && chance(70)) return plan_click(list_entry());

    const RECTL title = m_app.desktop_rect(WinWindowFromID(frame, FID_TITLEBAR));
    const RECTL client = m_app.desktop_rect(m_app.client());
    // A frame dragged or sized out of reach comes back as a user would bring it back: Enter or
    // Esc to end a move or size begun from the keyboard, its entry in the window list, Alt+F10
    // to maximise it (the next restore puts it back where it was, and drags move it further in),
    // or, while its top sizing border still shows, that border dragged up (the keys do nothing
    // while the focus sits on a button that was disabled under it).
    auto recover = [&] {
        const RECTL f = m_app.desktop_rect(frame);
        const LONG by = std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER));
        const RECTL top = intersect({f.xLeft, f.yTop - by, f.xRight, f.yTop}, d);
        switch (range(0, 4)) {
        case 0: return plan_key(VK_NEWLINE, '\r', 0);
        case 1: return plan_key(VK_ESC, 0x1B, 0);
        case 2: return plan_click(list_entry());
        case 3:
            if (!empty(top) && !(fs & WS_MAXIMIZED)) {
                const POINTL from = inside(top);
                return plan_drag(from, {from.x, LONG(range(d.yTop / 2, d.yTop - 1))}, int(range(1, 4)));
            }
            [[fallthrough]];
        default: return plan_key(VK_F10, 0, KC_ALT);
        }
    };
    // A frame left nearly off the desktop (a sliver of its title bar, a strip of its client) is
    // out of reach for clicks on its buttons; a user moves it back with the keyboard.
    const RECTL seen = intersect(client, d);
    const bool sliver = empty(seen) || seen.xRight - seen.xLeft < std::min<LONG>(client.xRight - client.xLeft, 100) ||
                        seen.yTop - seen.yBottom < std::min<LONG>(client.yTop - client.yBottom, 60);
    if (empty(intersect(title, d))) return chance(50) ? plan_move_back(frame) : recover();
    if (sliver && chance(70)) return plan_move_back(frame);

    const int64_t r = range(0, 999);
    if (r < 420) {
        // A click on one of the ten buttons, mostly the colour steps; shrink and grow keep the
        // window near a usable size.
        const LONG cx = client.xRight - client.xLeft, cy = client.yTop - client.yBottom;
        const int grow = cx > 800 || cy > 560 ? 1 : cx < 260 || cy < 220 ? 12 : 6;
        const int shrink = 13 - grow;
        const int64_t pick = range(0, 99);
        USHORT id;
        if (pick < 72) {
            // Each component drifts one way for a while, so that it reaches 0 and 255 and stays
            // there against clicks on its disabled button.
            if (m_step >= m_bias_until) {
                for (int& b : m_bias) b = chance(50) ? 1 : -1;
                m_bias_until = m_step + uint64_t(range(2000, 8000));
            }
            const int c = int(pick % 3);
            const bool up = chance(75) ? m_bias[c] > 0 : m_bias[c] < 0;
            id = USHORT(IDB_REDDOWN + 2 * c + (up ? 1 : 0));
        } else if (pick < 72 + grow) id = IDB_GROW;
        else if (pick < 72 + grow + shrink) id = IDB_SHRINK;
        else if (pick < 97) id = IDB_STATUS;
        else id = IDB_ABOUT;
        return plan_click(m_app.desktop_rect(m_app.button(id)));
    }
    if (r < 500) return plan_key(VK_SPACE, ' ', 0, chance(20) ? int(range(1, 4)) : 0);
    if (r < 560) {
        const POINTL from = inside(intersect(title, d));
        POINTL to{LONG(std::clamp<int64_t>(from.x + range(-300, 300), 0, d.xRight - 1)),
                  LONG(std::clamp<int64_t>(from.y + range(-250, 250), 0, d.yTop - 1))};
        return plan_drag(from, to, int(range(1, 6)));
    }
    if (r < 620) {
        // A drag of the sizing border: an edge or a corner, to anywhere on the desktop.
        const RECTL f = m_app.desktop_rect(frame);
        const LONG bx = std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER));
        const LONG by = std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER));
        const LONG xs[] = {f.xLeft + bx / 2, (f.xLeft + f.xRight) / 2, f.xRight - 1 - bx / 2};
        const LONG ys[] = {f.yBottom + by / 2, (f.yBottom + f.yTop) / 2, f.yTop - 1 - by / 2};
        int ix = int(range(0, 2)), iy = int(range(0, 2));
        if (ix == 1 && iy == 1) ix = 0;
        const POINTL from{xs[ix], ys[iy]};
        if (from.x < 0 || from.y < 0 || from.x >= d.xRight || from.y >= d.yTop) return recover();
        return plan_drag(from, inside(d), int(range(1, 6)));
    }
    if (r < 630) return plan_click(m_app.desktop_rect(WinWindowFromID(frame, FID_SYSMENU)));
    if (r < 655) {
        // Minimise or maximise (restore while maximised).
        const RECTL mm = m_app.desktop_rect(WinWindowFromID(frame, FID_MINMAX));
        const LONG mid = (mm.xLeft + mm.xRight) / 2;
        return plan_click(chance(40) ? RECTL{mm.xLeft, mm.yBottom, mid, mm.yTop} : RECTL{mid, mm.yBottom, mm.xRight, mm.yTop});
    }
    if (r < 665) {
        // A double click on the title bar.
        const POINTL p = inside(intersect(title, d));
        for (int i = 0; i < 2; ++i) {
            InputEvent ev;
            ev.kind = InputEvent::Kind::ButtonDown;
            ev.pos = {p.x, p.y};
            ev.button = 1;
            ev.time = i == 0 ? uint32_t(range(600, 1500)) : 40;
            m_pending.push_back(ev);
            ev.kind = InputEvent::Kind::ButtonUp;
            ev.time = 30;
            m_pending.push_back(ev);
        }
        return;
    }
    if (r < 720) {
        // Some other key; Alt+F4 very rarely.
        if (range(0, 999) == 0) return plan_key(VK_F4, 0, KC_ALT);
        const Key& k = kKeys[range(0, int64_t(std::size(kKeys)) - 1)];
        return plan_key(k.vk, k.ch, k.mods, chance(10) ? 2 : 0);
    }
    if (r < 760) return plan_click(d);   // anywhere: the desktop, the window list, the frame
    if (r < 780) {
        // A press on a button that leaves it (and maybe comes back) before the release.
        const RECTL b = m_app.desktop_rect(m_app.button(USHORT(range(0, CBUTTONS - 1))));
        const RECTL on = intersect(b, d);
        if (empty(on)) return;
        plan_drag(inside(on), chance(50) ? inside(d) : inside(on), int(range(1, 4)));
        return;
    }
    // Moves, half of them over the client.
    const RECTL over = empty(intersect(client, d)) ? d : intersect(client, d);
    const int n = int(range(1, 4));
    for (int i = 0; i < n; ++i) {
        InputEvent ev;
        ev.kind = InputEvent::Kind::MouseMove;
        const POINTL p = inside(chance(50) ? d : over);
        ev.pos = {p.x, p.y};
        ev.time = uint32_t(range(1, 50));
        m_pending.push_back(ev);
    }
}

// ---- the checks --------------------------------------------------------------------------------

void Soak::check() {
    if (!m_failure.empty() || !m_app.client()) return;

    // The status text and the step buttons follow the current colour.
    const ULONG rgb = rgbCurrent;
    char szExpected[CCHSTATUS];
    FormatStatus(rgb, szExpected);
    const std::string shown = m_app.text(m_app.button(IDB_STATUS));
    if (shown != szExpected) return fail("the status bar reads \"" + shown + "\" for " + szExpected);
    if (rgb & 0xFF000000u) return fail("the current colour has a top byte");
    int changed = 0;
    for (USHORT idDown : {IDB_REDDOWN, IDB_GREENDOWN, IDB_BLUEDOWN}) {
        const int now = component(rgb, idDown), before = component(m_last_rgb, idDown);
        if (now != before) {
            ++changed;
            if (now - before != 1 && before - now != 1)
                return fail("a component went from " + std::to_string(before) + " to " + std::to_string(now));
        }
        const bool down = WinIsWindowEnabled(m_app.button(idDown)), up = WinIsWindowEnabled(m_app.button(USHORT(idDown + 1)));
        if (down != (now != 0))
            return fail("button " + std::to_string(idDown) + " is " + (down ? "enabled" : "disabled") + " at " + std::to_string(now));
        if (up != (now != 255))
            return fail("button " + std::to_string(idDown + 1) + " is " + (up ? "enabled" : "disabled") + " at " + std::to_string(now));
        if (now == 0 || now == 255) ++m_stats.at_limits;
    }
    if (changed > 1) return fail("one event changed " + std::to_string(changed) + " components");
    if (changed) ++m_stats.colour_steps;
    m_last_rgb = rgb;
    const auto* pbd = static_cast<const ButtonData*>(WinQueryWindowPtr(m_app.button(IDB_ABOUT), QWL_USER));
    if (!pbd || pbd->clrBase != rgb) return fail("the About button is not in the current colour");

    // The shrink button follows the client's real size.
    SWP swp{};
    WinQueryWindowPos(m_app.client(), &swp);
    if (swp.cx != cxClient || swp.cy != cyClient)
        return fail("the program thinks its client is " + std::to_string(cxClient) + "x" + std::to_string(cyClient) +
                    ", it is " + std::to_string(swp.cx) + "x" + std::to_string(swp.cy));
    if (cyLine != m_line) return fail("the program's line height changed");
    const LONG cxBtn = WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER) + 4;
    const LONG cyBtn = WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER) + 4;
    const bool fits = ShrinkFits(swp.cx, swp.cy, m_line, cxBtn, cyBtn) != FALSE;
    const bool shrink = WinIsWindowEnabled(m_app.button(IDB_SHRINK)) != FALSE;
    if (shrink != fits)
        return fail(std::string("the shrink button is ") + (shrink ? "enabled" : "disabled") + " for a client of " +
                    std::to_string(swp.cx) + "x" + std::to_string(swp.cy));
    if (!shrink) ++m_stats.shrink_disabled;
    if (swp.cx != m_last_cx || swp.cy != m_last_cy) ++m_stats.size_changes;
    m_last_cx = swp.cx;
    m_last_cy = swp.cy;

    // Windows and heap blocks: the same whenever the dialog and the palettes are closed, the
    // dialog's own while it is open.
    const HWND dlg = m_app.dialog();
    const size_t windows = m_app.window_count();
    if (!dlg && !showing_palette() && windows != m_windows)
        return fail(std::to_string(windows) + " windows with the dialog closed, " + std::to_string(m_windows) + " at the start");
    if (dlg) {
        if (!m_dialog_windows) m_dialog_windows = windows;
        if (windows != m_dialog_windows)
            return fail(std::to_string(windows) + " windows with the dialog open, " + std::to_string(m_dialog_windows) + " before");
        if (!m_dialog_was_open) ++m_stats.dialogs;
    }
    m_dialog_was_open = dlg != NULLHANDLE;
    const LONG blocks = 2 * (CBUTTONS + (dlg ? 1 : 0));
    if (cButtonBlocksLive != blocks)
        return fail(std::to_string(cButtonBlocksLive) + " button blocks live, " + std::to_string(blocks) + " expected");

    if (m_step % 1024 == 0) {
        const size_t heap = heap_bytes();
        m_stats.heap_peak = std::max(m_stats.heap_peak, heap);
        const pm::Host& host = m_app.desk().host();
        if (heap > m_stats.heap_start + heap_margin(host.width(), host.height()))
            return fail("the heap grew from " + std::to_string(m_stats.heap_start) + " to " + std::to_string(heap) + " bytes");
    }
}

}  // namespace soak
