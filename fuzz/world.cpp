// The message fuzzers' world; see world.h.
#include "world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "pm/host/headless/headless.h"
#include "pm/init.h"
#include "pm/win/testing.h"

namespace pm::fuzz {

namespace {

HeadlessHost& headless() { return static_cast<HeadlessHost&>(pm::testing::host()); }

// Unwinding gives up on Esc and a release after this many waits and posts WM_QUIT, which ends
// every modal loop.
constexpr int kUnwindTries = 40;

}  // namespace

World& World::get() {
    static World world;
    return world;
}

World::World() {
    // The colour palette keeps its colours in the user's configuration: a run keeps them in a
    // directory of its own, which goes when the run ends.
    char dir[] = "/tmp/pm-fuzz-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("fuzz: cannot make a configuration directory");
        std::exit(1);
    }
    m_config = dir;
    setenv("XDG_CONFIG_HOME", dir, 1);
    std::string error;
    m_hab = initialize(make_headless_host(800, 600, 1), error);
    if (!m_hab) {
        std::fprintf(stderr, "fuzz: cannot make a headless desktop: %s\n", error.c_str());
        std::exit(1);
    }
    m_hmq = WinCreateMsgQueue(m_hab, 0);
    headless().set_idle([this](HostClient&) { return on_idle(); });
}


World::~World() {
    forget_settings();
    rmdir((m_config + "/pm").c_str());
    rmdir(m_config.c_str());
}

void World::forget_settings() { unlink((m_config + "/pm/palette.ini").c_str()); }

size_t World::window_count() const { return pm::testing::window_count(); }

void World::pump() {
    QMSG q;
    for (int guard = 0; guard < 100000; ++guard) {
        if (!WinPeekMsg(m_hab, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
            m_unwinding = 0;
            return;
        }
        if (q.msg != WM_QUIT) WinDispatchMsg(m_hab, &q);
    }
    std::fprintf(stderr, "fuzz: the queue never went idle\n");
    std::abort();
}

bool World::on_idle() {
    ++m_depth;
    bool more = m_step && m_unwinding == 0 && m_step();
    --m_depth;
    if (more) return true;
    if (++m_unwinding > kUnwindTries) return false;   // the host posts WM_QUIT
    const Point at = pm::testing::pointer_position();
    button(false, at.x, at.y);
    key(true, VK_ESC, 0x1B, 0);
    key(false, VK_ESC, 0x1B, 0);
    return true;
}

void World::advance(uint32_t ms) { headless().advance(ms); }

void World::move(int32_t x, int32_t y) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::MouseMove;
    ev.pos = {x, y};
    headless().advance(7);
    ev.time = headless().now();
    pm::testing::client().push_input(ev);
}

void World::release_held(int32_t x, int32_t y) {
    while (!m_keys_held.empty()) {
        const HeldKey k = m_keys_held.back();
        key(false, k.vk, k.ch, 0);
    }
    for (uint8_t b = 1; b <= 3; ++b)
        if (m_buttons_held & (1u << (b - 1))) button(false, x, y, b);
}

void World::button(bool down, int32_t x, int32_t y, uint8_t which) {
    if (which >= 1 && which <= 3) {
        if (down) m_buttons_held |= uint8_t(1u << (which - 1));
        else m_buttons_held &= uint8_t(~(1u << (which - 1)));
    }
    move(x, y);
    InputEvent ev;
    ev.kind = down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    ev.pos = {x, y};
    ev.button = which;
    headless().advance(7);
    ev.time = headless().now();
    pm::testing::client().push_input(ev);
}

void World::key(bool down, USHORT vk, USHORT ch, USHORT modifiers, bool repeat) {
    auto held = std::find_if(m_keys_held.begin(), m_keys_held.end(),
                             [&](const HeldKey& k) { return k.vk == vk && (vk != 0 || k.ch == ch); });
    if (down && held == m_keys_held.end()) m_keys_held.push_back({vk, ch});
    if (!down && held != m_keys_held.end()) m_keys_held.erase(held);
    InputEvent ev;
    ev.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    ev.vk = vk;
    ev.ch = ch;
    ev.scan = vk == VK_SPACE ? 0x39 : vk == VK_ESC ? 0x01 : 0x1E;
    ev.modifiers = modifiers;
    ev.repeat = repeat && down;
    headless().advance(3);
    ev.time = headless().now();
    pm::testing::client().push_input(ev);
}

MPARAM random_param(Input& in) {
    switch (in.below(8)) {
    case 0: return MPVOID;
    case 1: return MPFROMLONG(in.below(16));
    case 2: return MPFROM2SHORT(SHORT(in.between(-64, 400)), SHORT(in.between(-64, 400)));
    case 3: return MPFROMLONG(in.pick({0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFu, 0x7FFFu, 0x8000u, 0x10000u}));
    case 4: return MPFROMSHORT(in.u16());
    default: return MPFROMLONG(in.u32());
    }
}

bool carries_pointer(ULONG msg) {
    switch (msg) {
    case WM_CREATE:             // CREATESTRUCT: only from the window system
    case WM_ADJUSTWINDOWPOS:    // SWP
    case WM_SETWINDOWPARAMS:    // WNDPARAMS: built by the fuzzers
    case WM_QUERYWINDOWPARAMS:
    case WM_INITDLG:            // creation parameters
    case WM_ERASEBACKGROUND:    // a RECTL: built by the client fuzzer
        return true;
    }
    // The frame's own messages (track info, frame rectangles, border sizes) and everything of
    // the window system's internal range.
    return (msg >= WM_MINMAXFRAME && msg <= WM_SETBORDERSIZE) || (msg >= 0x0180 && msg < WM_USER);
}

}  // namespace pm::fuzz
