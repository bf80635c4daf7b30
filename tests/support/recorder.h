// Message-sequence checking: a recording window procedure logs each message with how it arrived
// (sent, posted, or handed to default processing), and a test compares the log with an expected
// table. On a mismatch the whole recorded sequence is printed.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pm/pm.h>

namespace pm::test {

enum class How : uint8_t { Sent, Posted, Default, Any };

struct Logged {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    How how;
};

// Optional-valued expectation: a field left as kAny matches anything.
struct Expect {
    ULONG msg;
    How how = How::Any;
    bool check_mp1 = false;
    MPARAM mp1 = nullptr;
    bool check_mp2 = false;
    MPARAM mp2 = nullptr;
    HWND hwnd = NULLHANDLE;  // NULLHANDLE: any window
};
inline Expect sent(ULONG msg) { return {msg, How::Sent}; }
inline Expect posted(ULONG msg) { return {msg, How::Posted}; }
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

    std::string dump() const;

    static Recorder* current();
    void record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, How how) { m_log.push_back({hwnd, msg, mp1, mp2, how}); }

private:
    std::vector<Logged> m_log;
};

std::string message_name(ULONG msg);

}  // namespace pm::test
