// State that every display host keeps the same way: the keys held down (what each key-down gave,
// for its key-up and its repeats) and a quit the host owes the window system.
#pragma once

#include <array>
#include <cstddef>

#include <pm/pmdef.h>

#include "pm/host/host.h"

namespace pm {

// Keys by the platform's own number for the physical key (an X key code, an SDL scan code).
class HeldKeys {
public:
    static constexpr size_t kKeys = 512;

    // A key-down whose ev.vk and ev.ch are filled in: a press of a key already down is a repeat
    // (and so is one the platform calls a repeat), and a repeat types what the first press
    // typed. Keys beyond kKeys are not held.
    void down(size_t key, InputEvent& ev, bool platform_repeat = false) {
        Held* h = key < kKeys ? &m_keys[key] : nullptr;
        ev.repeat = platform_repeat || (h && h->down);
        if (h && h->down) ev.ch = h->ch;
        if (h) *h = {ev.vk, ev.ch, true};
    }
    // A key-up carries the virtual key and character of its key-down (the layout or the
    // modifiers may have changed meanwhile); one never seen down keeps its own.
    void up(size_t key, InputEvent& ev) {
        if (key >= kKeys) return;
        Held& h = m_keys[key];
        if (h.down) {
            ev.vk = h.vk;
            ev.ch = h.ch;
        }
        h = {};
    }

private:
    struct Held {
        USHORT vk = 0;
        USHORT ch = 0;
        bool down = false;
    };
    std::array<Held, kKeys> m_keys{};
};

// A quit the host owes the window system (after the first frame, for start-up measurements),
// given at its next wait or poll.
class PendingQuit {
public:
    void post() { m_pending = true; }
    bool take(HostClient& client) {
        if (!m_pending) return false;
        m_pending = false;
        client.quit();
        return true;
    }

private:
    bool m_pending = false;
};

}  // namespace pm
