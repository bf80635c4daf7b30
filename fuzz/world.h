// The world of the message fuzzers: one System with a headless desktop for the whole run (made
// on the first input), a pump that never blocks, input injected as the host injects it, and a way
// out of every modal loop (a dialog, a frame being tracked, an open menu) when the input ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <pm/pm.h>

#include "fuzz_input.h"

namespace pm::fuzz {

class World {
public:
    static World& get();

    HAB hab() const { return m_hab; }
    size_t window_count() const;

    // Dispatches what waits, without blocking; a WM_QUIT is dropped (the run goes on).
    void pump();

    // Input in desktop coordinates, queued as the host queues it.
    void move(int32_t x, int32_t y);
    void button(bool down, int32_t x, int32_t y, uint8_t which = 1);
    void key(bool down, USHORT vk, USHORT ch, USHORT modifiers, bool repeat = false);
    // The host's clock moves on by ms milliseconds.
    void advance(uint32_t ms);
    // Releases, at (x, y), every key and pointer button that input pressed and did not release.
    void release_held(int32_t x, int32_t y);
    // Forgets what the window system keeps between runs of a program (the palette's colours).
    void forget_settings();

    // While a modal loop waits for input, `step` is called to give it some; it returns false
    // when the input is used up, and the world then works its way out of the loop: a release of
    // button 1 and Esc, again and again, and at last a WM_QUIT.
    void set_step(std::function<bool()> step) { m_step = std::move(step); }
    // How many modal loops are waiting inside one another at this moment.
    int modal_depth() const { return m_depth; }

private:
    World();
    ~World();
    bool on_idle();

    std::string m_config;   // XDG_CONFIG_HOME for the run
    HAB m_hab = NULLHANDLE;
    HMQ m_hmq = NULLHANDLE;
    std::function<bool()> m_step;
    int m_depth = 0;
    int m_unwinding = 0;
    struct HeldKey {
        USHORT vk;
        USHORT ch;
    };
    std::vector<HeldKey> m_keys_held;
    uint8_t m_buttons_held = 0;   // bit b - 1 for button b
};

// Well-formed values for the message parameters of random messages.
MPARAM random_param(Input& in);

// Messages whose parameters carry pointers, which the fuzzers build themselves (or never send:
// WM_CREATE's CREATESTRUCT comes only from the window system).
bool carries_pointer(ULONG msg);

}  // namespace pm::fuzz
