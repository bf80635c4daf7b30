// The message queue of an anchor block: posted messages in order, and the host's input events,
// kept as they came until the program fetches them (they are routed only then). Its one writer
// is queue.cpp: posting, fetching and the queue calls.
#pragma once

#include <cstddef>

#include <pm/pmwin.h>

#include "pm/base/fifo.h"
#include "pm/host/host.h"

namespace pm {

class MessageQueue {
public:
    // Posted messages beyond this many are refused, so that a runaway poster cannot eat the
    // memory.
    static constexpr size_t kMaxPosted = size_t(1) << 16;

    // Appends m; false when the queue is full.
    bool post(const QMSG& m) {
        if (m_posted.size() >= kMaxPosted) return false;
        m_posted.push_back(m);
        return true;
    }
    // Puts m back at the head (a peek that routed an input event keeps its message).
    void unget(const QMSG& m) { m_posted.push_front(m); }
    // The first posted message that match accepts, taken out when remove is set.
    template <class Match>
    bool take_posted(Match&& match, QMSG& out, bool remove) {
        for (size_t i = 0; i < m_posted.size(); ++i) {
            if (!match(m_posted[i])) continue;
            out = m_posted[i];
            if (remove) m_posted.erase(i);
            return true;
        }
        return false;
    }
    void clear_posted() { m_posted.clear(); }

    void push_input(const InputEvent& ev) { m_input.push_back(ev); }
    bool has_input() const { return !m_input.empty(); }
    // The oldest input event, taken out; false when none waits.
    bool next_input(InputEvent& ev) {
        if (m_input.empty()) return false;
        ev = m_input[0];
        m_input.erase(0);
        return true;
    }

    size_t size() const { return m_posted.size() + m_input.size(); }

private:
    Fifo<QMSG> m_posted;
    Fifo<InputEvent> m_input;
};

}  // namespace pm
