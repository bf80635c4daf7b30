// The soak: HueSampler driven by a seeded stream of random input events (clicks and presses on its
// buttons, moves, drags of the title bar and the sizing border, keys, the system menu, the
// minimise and maximise buttons, the window list, the About dialog opened and closed), with
// what must always hold checked after every single event:
//
//   - the status bar reads exactly the components of the current colour;
//   - each "<" is disabled exactly when its component is 0, each ">" exactly when it is 255, and
//     no event changes more than one component, or one by more than 1;
//   - the About button's base colour is the current colour;
//   - the shrink button is enabled exactly when the client fits, by the program's own rule
//     (ShrinkFits) on the client's real size, and the program's idea of its client size is right;
//   - the number of windows is the same whenever the dialog is closed, and the dialog's own number
//     while it is open; every GradButton holds its two heap blocks and nothing more;
//   - the heap stays within a fixed margin of what it was at the start.
//
// Events are planned as small gestures (a click, a drag, a key press and release) from where the
// windows are at that moment, and each event of a gesture is one step. Inside a modal loop (the
// dialog, a frame being tracked) the steps go on from the host's idle callback. When the
// program is closed (Alt+F4, Close on the system menu, a double click on the system-menu
// button), the run ends it as main does, checks that it left nothing behind, and starts it again.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "pm/host/host.h"
#include "program.h"

namespace soak {

struct Stats {
    uint64_t events = 0;
    uint64_t colour_steps = 0;     // events after which the current colour had changed
    uint64_t size_changes = 0;     // events after which the client had another size
    uint64_t dialogs = 0;          // About dialogs seen open
    uint64_t restarts = 0;         // the program closed and started again
    uint64_t shrink_disabled = 0;  // steps that saw the shrink button disabled
    uint64_t at_limits = 0;        // steps that saw a component at 0 or 255
    size_t heap_start = 0;
    size_t heap_peak = 0;
};

class Soak {
public:
    explicit Soak(uint64_t seed);
    ~Soak();

    // Runs `events` events; false when something did not hold, with failure() saying what, at
    // which step, and with which seed.
    bool run(uint64_t events);
    const std::string& failure() const { return m_failure; }
    const Stats& stats() const { return m_stats; }
    // The program under the soak, for a test that tampers with it behind the soak's back.
    Program& program() { return m_app; }

    // Heap growth allowed over the start: room for the largest surfaces (the main window and the
    // dialog, each at most the size of the desktop) and for caches that fill once.
    static size_t heap_margin(int32_t cx_desktop, int32_t cy_desktop);

private:
    void start_program();
    bool on_idle();
    void step();
    void check();
    void fail(const std::string& what);
    void plan();
    void plan_main();
    void plan_dialog(HWND dlg);
    void plan_menu(HWND menu);
    void plan_palette(HWND palette);
    void plan_click(const RECTL& r);
    void plan_drag(POINTL from, POINTL to, int moves);
    void plan_key(USHORT vk, USHORT ch, USHORT modifiers, int repeats = 0);
    void plan_move_back(HWND frame);
    HWND showing_menu() const;
    // A palette of the window system that the system menu opened, or NULLHANDLE.
    HWND showing_palette() const;
    RECTL list_entry() const;   // where a click switches to the program's window

    int64_t range(int64_t lo, int64_t hi);   // uniform, lo to hi inclusive
    bool chance(int percent) { return range(0, 99) < percent; }
    POINTL inside(const RECTL& r);

    Program m_app;
    std::mt19937_64 m_rng;
    uint64_t m_seed;
    uint64_t m_step = 0;
    uint64_t m_limit = 0;
    std::deque<pm::InputEvent> m_pending;
    std::string m_failure;
    Stats m_stats;

    // What the checks remember from one step to the next.
    size_t m_desktop_windows = 0;  // with the program ended
    size_t m_windows = 0;          // with the dialog closed
    size_t m_dialog_windows = 0;   // with it open, once seen
    ULONG m_last_rgb = 0;
    LONG m_last_cx = -1, m_last_cy = -1;
    LONG m_line = 0;
    bool m_dialog_was_open = false;
    int m_unwinding = 0;
    int m_bias[3] = {1, 1, 1};     // the way each component drifts (+1 up, -1 down)
    uint64_t m_bias_until = 0;
};

}  // namespace soak
