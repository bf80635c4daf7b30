// Message-sequence checking: the messages of recorded windows (a recording class, or watched
// windows) are logged through the world's message spy with how they arrived (sent, posted, or
// sent by default processing), and a test compares the log with an expected table: a named
// `static const Expect` table under a comment naming the call that produces it. On a mismatch
// the whole recorded sequence is printed.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pm/pm.h>

#include "pm/win/message_spy.h"

namespace pm::test {

enum class How : uint8_t { Sent, Posted, Default, Any };

struct Logged {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    How how;
};

// One expected message. How::Any, an unchecked parameter and NULLHANDLE match anything; an
// optional entry may be missing from the log (a whole-sequence comparison skips it then).
struct Expect {
    ULONG msg;
    How how = How::Any;
    bool check_mp1 = false;
    MPARAM mp1 = nullptr;
    bool check_mp2 = false;
    MPARAM mp2 = nullptr;
    HWND hwnd = NULLHANDLE;  // NULLHANDLE: any window
    bool optional = false;
};
inline Expect sent(ULONG msg) { return {msg, How::Sent}; }
inline Expect posted(ULONG msg) { return {msg, How::Posted}; }
inline Expect defproc(ULONG msg) { return {msg, How::Default}; }
inline Expect optional(Expect e) {
    e.optional = true;
    return e;
}
inline Expect with(Expect e, MPARAM mp1, MPARAM mp2) {
    e.check_mp1 = e.check_mp2 = true;
    e.mp1 = mp1;
    e.mp2 = mp2;
    return e;
}

class Recorder {
public:
    Recorder();
    ~Recorder();

    // Registers a class whose procedure records every message, then hands it to `next` (or to
    // WinDefWindowProc when next is null), and logs what reached WinDefWindowProc as Default.
    static void register_class(HAB hab, PCSZ name, PFNWP next = nullptr, ULONG style = 0, ULONG cb_words = 4);
    // Records the messages of an existing window from now on (subclassing it).
    void watch(HWND hwnd);

    void clear() { m_log.clear(); }
    const std::vector<Logged>& log() const { return m_log; }
    // Logged messages other than those in `ignore` (WM_PAINT by default noise is not ignored).
    std::vector<Logged> filtered(std::initializer_list<ULONG> only) const;

    // Checks that the log, restricted to the messages named in `expected`, equals `expected`
    // exactly; fails the test with the whole log printed otherwise.
    ::testing::AssertionResult matches(std::span<const Expect> expected) const;
    ::testing::AssertionResult matches(std::initializer_list<Expect> expected) const {
        return matches(std::span<const Expect>(expected.begin(), expected.size()));
    }
    // Checks the whole log, every recorded message in order, against `expected`, whose optional
    // entries may be missing; context names the step in the failure, which prints both sequences
    // in full.
    ::testing::AssertionResult sequence(std::span<const Expect> expected, const std::string& context) const;

    std::string dump() const;

    static Recorder* current();
    void record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, How how) { m_log.push_back({hwnd, msg, mp1, mp2, how}); }

private:
    std::vector<Logged> m_log;
};

std::string message_name(ULONG msg);

// The world's message spy for recorders (the Desktop fixture installs it): logs a message to the
// current recorder when its window is recorded.
void record_spied_message(const SpiedMessage& m);

}  // namespace pm::test
