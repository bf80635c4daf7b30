// The headless-desktop fixture.
#include "desktop.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "pm/host/headless/headless.h"
#include "pm/host/headless/script.h"
#include "pm/init.h"
#include "pm/win/testing.h"
#include "support/recorder.h"

namespace pm::test {

// Gives a test a headless world of its own, feeds it input the way a host would and reads back
// what shows on the desktop. Both constructors end in start(), which makes the world and its
// message queue and hooks the host's idle callback. The input helpers build events that push()
// stamps and queues, and they take effect once pump() or a modal loop fetches them. When the
// program waits with nothing queued, the idle callback runs the next action left by at_idle().
Desktop::Desktop(int32_t width, int32_t height, int32_t scale) { start(make_headless_host(width, height, scale)); }

Desktop::Desktop(int32_t width, int32_t height, const Rect& screen_work_area) {
    auto host = std::make_unique<HeadlessHost>(width, height, 1);
    // Windows mode is set while the host is still held here, since start() takes ownership of it
    // and hands it to initialize().
    host->set_windows_mode(screen_work_area);
    start(std::move(host));
}

void Desktop::start(std::unique_ptr<Host> world_host) {
    if (pm::testing::has_world()) pm::testing::end_world();
    // No test reads or writes the user's own settings (the colour palette's file): they live
    // under the build. A test that looks at that file sets a fresh directory of its own.
    ::setenv("XDG_CONFIG_HOME", PM_TEST_OUTPUT_DIR "/config", 1);
    std::string error;
    m_hab = initialize(std::move(world_host), error);
    // The failure does not stop the test body. Both handles stay null, which the destructor
    // checks.
    if (!m_hab) {
        ADD_FAILURE() << "cannot make a headless desktop: " << error;
        return;
    }
    m_hmq = WinCreateMsgQueue(m_hab, 0);
    // Message sequences are recorded through the world's message spy, when a recorder listens.
    if (Recorder::current()) pm::testing::set_message_spy(record_spied_message);
    host().set_idle([this](HostClient&) {
        if (m_idle.empty()) {
            ADD_FAILURE() << "the program waits for input and the test gave it none";
            return false;
        }
        // The action leaves the deque before it runs, so it may call at_idle() itself or enter a
        // loop that waits again without being run twice.
        auto f = std::move(m_idle.front());
        m_idle.pop_front();
        f();
        return true;
    });
}

Desktop::~Desktop() {
    if (!m_hab) return;
    if (m_hmq) WinDestroyMsgQueue(m_hmq);
    WinTerminate(m_hab);
}

// The downcast is unchecked and relies on the current world's host being a headless one, as the
// constructors arrange.
HeadlessHost& Desktop::host() const { return static_cast<HeadlessHost&>(pm::testing::host()); }
HostClient& Desktop::client() const { return pm::testing::client(); }

bool Desktop::pump() {
    QMSG qmsg;
    // The limit ends a run in which messages keep arriving, for example from a window that
    // invalidates itself in every WM_PAINT.
    for (int guard = 0; guard < 1000000; ++guard) {
        if (!WinPeekMsg(m_hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) return true;
        if (qmsg.msg == WM_QUIT) return false;
        WinDispatchMsg(m_hab, &qmsg);
    }
    ADD_FAILURE() << "the queue never went idle";
    return true;
}

const Surface& Desktop::frame() {
    client().present_now();
    return host().desktop();
}

POINTL Desktop::to_desktop(HWND hwnd, int32_t x, int32_t y) const {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

Rgb Desktop::pixel(HWND hwnd, int32_t x, int32_t y) {
    const POINTL p = to_desktop(hwnd, x, y);
    const Surface& f = frame();
    // A point off the desktop gives a value with its top byte set, so it equals no 0x00RRGGBB
    // colour. On a desktop 1024 wide, x = 1023 is read and x = 1024 is not.
    if (p.x < 0 || p.y < 0 || p.x >= f.width() || p.y >= f.height()) return Rgb(0xFF000000u);
    return Rgb(f.pixel(p.x, p.y));
}

void Desktop::push(InputEvent ev) {
    // The clock moves before the stamp is taken, so successive events get successive times: a
    // press(), being a move and a button event, takes 2 ms.
    host().advance(1);
    ev.time = host().now();
    client().push_input(ev);
}

void Desktop::move(int32_t x, int32_t y) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::MouseMove;
    ev.pos = {x, y};
    push(ev);
}

void Desktop::press(int32_t x, int32_t y, int button) {
    move(x, y);
    InputEvent ev;
    ev.kind = InputEvent::Kind::ButtonDown;
    ev.pos = {x, y};
    ev.button = uint8_t(button);
    push(ev);
}

void Desktop::press_in(HWND top, int32_t x, int32_t y, int button) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::ButtonDown;
    ev.pos = {x, y};
    ev.button = uint8_t(button);
    // Naming the window is what sets this apart from press(), which also sends a move first.
    ev.window = top;
    push(ev);
}

void Desktop::release(int32_t x, int32_t y, int button) {
    move(x, y);
    InputEvent ev;
    ev.kind = InputEvent::Kind::ButtonUp;
    ev.pos = {x, y};
    ev.button = uint8_t(button);
    push(ev);
}

void Desktop::click(int32_t x, int32_t y, int button) {
    press(x, y, button);
    release(x, y, button);
    // The result is dropped, so a test that must see WM_QUIT calls press(), release() and pump()
    // itself.
    pump();
    // Clicks made one after another are separate clicks, not double clicks.
    advance(1000);
}

void Desktop::key_down(USHORT vk, USHORT ch, USHORT modifiers, bool repeat) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::KeyDown;
    ev.vk = vk;
    ev.ch = ch;
    ev.scan = scan_code_of(vk, ch);
    ev.modifiers = modifiers;
    ev.repeat = repeat;
    push(ev);
}

void Desktop::key_up(USHORT vk, USHORT ch, USHORT modifiers) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::KeyUp;
    ev.vk = vk;
    ev.ch = ch;
    ev.scan = scan_code_of(vk, ch);
    ev.modifiers = modifiers;
    push(ev);
}

void Desktop::advance(uint32_t ms) { host().advance(ms); }

void Desktop::on_present(std::function<void(const Scene&)> observer) {
    host().set_present_observer(std::move(observer));
}

void Desktop::at_idle(std::function<void()> action) { m_idle.push_back(std::move(action)); }

}  // namespace pm::test
