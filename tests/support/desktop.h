// A fresh, small world for a test: a System with a headless desktop, made current for the
// calling thread, with its message queue; input injected as the host would inject it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <pm/pm.h>

#include "pm/base/surface.h"
#include "pm/host/headless/headless.h"
#include "pm/host/host.h"
#include "support/colour.h"

namespace pm::test {

class Desktop {
public:
    explicit Desktop(int32_t width = 1024, int32_t height = 768, int32_t scale = 1);
    // Windows mode: the desktop is a screen of that size whose work area (what the user's panels
    // leave) is screen_work_area, and each top-level window is shown as a native window would be.
    Desktop(int32_t width, int32_t height, const Rect& screen_work_area);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    HAB hab() const { return m_hab; }
    HMQ hmq() const { return m_hmq; }
    // The world's headless host, and the world as the host sees it (HostClient).
    HeadlessHost& host() const;
    HostClient& client() const;

    // Dispatches every waiting message (posted, input, WM_PAINT) until none is left, without
    // blocking. Returns false when WM_QUIT was fetched.
    bool pump();

    // The composited desktop, brought up to date.
    const Surface& frame();
    // A pixel of a window, in its own coordinates, as it shows on the composited desktop
    // (printed in hex by a failed assertion; see colour.h).
    Rgb pixel(HWND hwnd, int32_t x, int32_t y);
    // A window-coordinate point in desktop coordinates.
    POINTL to_desktop(HWND hwnd, int32_t x, int32_t y) const;

    // Input in desktop coordinates, queued as the host queues it (routed when fetched). These
    // do not pump; call pump() to deliver.
    void move(int32_t x, int32_t y);
    void press(int32_t x, int32_t y, int button = 1);
    void release(int32_t x, int32_t y, int button = 1);
    void click(int32_t x, int32_t y, int button = 1);  // press and release, then pump
    // Keys: vk is a VK_* code or 0, ch a character or 0; modifiers KC_SHIFT|KC_CTRL|KC_ALT.
    void key_down(USHORT vk, USHORT ch = 0, USHORT modifiers = 0, bool repeat = false);
    void key_up(USHORT vk, USHORT ch = 0, USHORT modifiers = 0);
    // Advances the host's clock, which stamps the events (double clicks depend on it). Each
    // event moves it on by 1 ms; click() moves it on by a second afterwards.
    void advance(uint32_t ms);

    // Something for the host to do the next time the program waits for input with nothing
    // queued (inside a modal loop, say). Actions run in order, one per wait; a wait with none
    // left fails the test and makes the program quit.
    void at_idle(std::function<void()> action);

    // Called with every scene the compositor hands the host, during the host's present().
    void on_present(std::function<void(const Scene&)> observer);

    // Input as a windows-mode host sends it: in the native window of top-level window `top`.
    void press_in(HWND top, int32_t x, int32_t y, int button = 1);

private:
    void start(std::unique_ptr<Host> host);
    void push(InputEvent ev);

    HAB m_hab = NULLHANDLE;
    HMQ m_hmq = NULLHANDLE;
    std::deque<std::function<void()>> m_idle;
};

}  // namespace pm::test
