// The message recorder.
#include "recorder.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "pm/win/testing.h"

namespace pm::test {

namespace {

// Records the messages of chosen windows and compares them with an expected list. Windows are
// chosen by class through register_class() or singly through watch(), and each way puts a
// forwarding procedure in front of the real one, which is kept in a map. The forwarding procedures
// log nothing: the world's message spy calls record_spied_message(), which uses the same maps to
// decide whether a message goes to the current recorder. The log is then checked by matches() or
// sequence(). The maps and the current recorder are shared by the whole process.
Recorder* g_current = nullptr;
// Entries stay when a recorder ends, because windows of the class still need them to reach their
// real procedure. Registering a name again replaces its procedure.
std::map<std::string, PFNWP>& class_next() {
    static std::map<std::string, PFNWP> m;
    return m;
}
std::map<HWND, PFNWP>& watched() {
    static std::map<HWND, PFNWP> m;
    return m;
}

How how_of(Delivery d) {
    switch (d) {
    case Delivery::Posted: return How::Posted;
    case Delivery::Default: return How::Default;
    case Delivery::Sent: break;
    }
    return How::Sent;
}

// The real procedure is looked up by class name, not by handle, so it is found from a window's
// very first message. A class registered with a null procedure gets the default one. Names have to
// fit the 63 characters of the buffer.
MRESULT EXPENTRY recording_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    char name[64] = {};
    WinQueryClassName(hwnd, sizeof name, name);
    auto it = class_next().find(name);
    PFNWP next = it == class_next().end() ? nullptr : it->second;
    return next ? next(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY watching_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto it = watched().find(hwnd);
    PFNWP next = it == watched().end() ? nullptr : it->second;
    return next ? next(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

const char* how_name(How h) {
    switch (h) {
    case How::Sent: return "sent";
    case How::Posted: return "posted";
    case How::Default: return "default";
    case How::Any: return "any";
    }
    return "?";
}

// A window whose messages are recorded: one of a recording class, or a watched one.
bool recorded(HWND hwnd) {
    if (watched().count(hwnd)) return true;
    char name[64] = {};
    return WinQueryClassName(hwnd, sizeof name, name) > 0 && class_next().count(name);
}

// A field left open in the expectation matches anything: How::Any, a null hwnd, or a parameter
// whose check flag is off, even if a value for it was filled in.
bool same(const Expect& e, const Logged& l) {
    return l.msg == e.msg && (e.how == How::Any || e.how == l.how) && (!e.hwnd || e.hwnd == l.hwnd) &&
           (!e.check_mp1 || e.mp1 == l.mp1) && (!e.check_mp2 || e.mp2 == l.mp2);
}

std::string describe(const Expect& e) {
    std::string s = "  " + message_name(e.msg) + " " + how_name(e.how);
    if (e.optional) s += " (optional)";
    return s + "\n";
}

}  // namespace

void record_spied_message(const SpiedMessage& m) {
    // The spy reports messages of other windows too, so they are filtered here before they reach
    // the log.
    if (g_current && recorded(m.hwnd)) g_current->record(m.hwnd, m.msg, m.mp1, m.mp2, how_of(m.how));
}

std::string message_name(ULONG msg) {
    static const std::map<ULONG, const char*> kNames = {
        {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_ENABLE, "WM_ENABLE"}, {WM_SHOW, "WM_SHOW"},
        {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"}, {WM_ADJUSTWINDOWPOS, "WM_ADJUSTWINDOWPOS"},
        {WM_SETWINDOWPARAMS, "WM_SETWINDOWPARAMS"}, {WM_QUERYWINDOWPARAMS, "WM_QUERYWINDOWPARAMS"},
        {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"}, {WM_QUIT, "WM_QUIT"},
        {WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"}, {WM_PRESPARAMCHANGED, "WM_PRESPARAMCHANGED"},
        {WM_INITDLG, "WM_INITDLG"}, {WM_ERASEBACKGROUND, "WM_ERASEBACKGROUND"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_BUTTON1DOWN, "WM_BUTTON1DOWN"}, {WM_BUTTON1UP, "WM_BUTTON1UP"}, {WM_BUTTON1DBLCLK, "WM_BUTTON1DBLCLK"},
        {WM_BUTTON2DOWN, "WM_BUTTON2DOWN"}, {WM_BUTTON2UP, "WM_BUTTON2UP"}, {WM_BUTTON3DOWN, "WM_BUTTON3DOWN"},
        {WM_BUTTON3UP, "WM_BUTTON3UP"}, {WM_CHAR, "WM_CHAR"}, {WM_USER, "WM_USER"},
    };
    auto it = kNames.find(msg);
    if (it != kNames.end()) return it->second;
    // Room for "0x" and the eight digits of a 32-bit number; a message numbered 0x7 comes out as
    // 0x0007.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(msg));
    return buf;
}

// While a recorder lives, the world's message spy feeds it; without one the world runs with no
// spy at all, as it does outside the tests (the benchmarks measure it so).
Recorder::Recorder() {
    g_current = this;
    // With no world yet the spy cannot be set here, and Desktop::start() sets it when it finds a
    // current recorder. Recorder and desktop can therefore be made in either order.
    if (pm::testing::has_world()) pm::testing::set_message_spy(record_spied_message);
}
Recorder::~Recorder() {
    // A recorder that a later one has replaced must not take away the later one's spy. When the
    // later one ends, no recorder is current; the earlier one does not resume.
    if (g_current != this) return;
    g_current = nullptr;
    if (pm::testing::has_world()) pm::testing::set_message_spy({});
}

Recorder* Recorder::current() { return g_current; }

void Recorder::register_class(HAB hab, PCSZ name, PFNWP next, ULONG style, ULONG cb_words) {
    // The map is filled before the class exists, so recording_proc finds the real procedure as
    // soon as a window is created.
    class_next()[name] = next;
    WinRegisterClass(hab, name, recording_proc, style, cb_words);
}

void Recorder::watch(HWND hwnd) {
    PFNWP old = WinSubclassWindow(hwnd, watching_proc);
    // Watching a window twice returns watching_proc as the old procedure. Storing that would make
    // it call itself without end, so the first entry is kept.
    if (old && old != watching_proc) watched()[hwnd] = old;
}

// Keeps the order of the log. A message number given twice in the list yields each of its messages
// twice.
std::vector<Logged> Recorder::filtered(std::initializer_list<ULONG> only) const {
    std::vector<Logged> out;
    for (const Logged& l : m_log)
        for (ULONG m : only)
            if (l.msg == m) out.push_back(l);
    return out;
}

std::string Recorder::dump() const {
    std::ostringstream s;
    for (const Logged& l : m_log) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "  hwnd=0x%08x %-20s %-7s mp1=0x%08lx mp2=0x%08lx\n", unsigned(l.hwnd),
                      message_name(l.msg).c_str(), how_name(l.how), (unsigned long)(uintptr_t)l.mp1,
                      (unsigned long)(uintptr_t)l.mp2);
        s << buf;
    }
    return s.str();
}

::testing::AssertionResult Recorder::matches(std::span<const Expect> expected) const {
    // Only messages whose number occurs in the expected list are compared, so others may come
    // between them: for WM_SIZE, WM_MOVE a log of WM_SIZE, WM_PAINT, WM_MOVE passes. The optional
    // flag has no effect here, only in sequence().
    std::vector<Logged> got;
    for (const Logged& l : m_log)
        for (const Expect& e : expected)
            if (l.msg == e.msg) {
                got.push_back(l);
                // One copy per logged message, even when the expected list names its number
                // several times.
                break;
            }
    auto fail = [&](const std::string& why) {
        std::ostringstream s;
        s << why << "\nexpected:\n";
        for (const Expect& e : expected) s << describe(e);
        s << "recorded (all messages):\n" << dump();
        return ::testing::AssertionFailure() << s.str();
    };
    // Equal lengths are settled first, which keeps expected[i] in range in the loop below.
    if (got.size() != expected.size())
        return fail("expected " + std::to_string(expected.size()) + " messages, recorded " + std::to_string(got.size()));
    for (size_t i = 0; i < got.size(); ++i) {
        const Expect& e = expected[i];
        const Logged& l = got[i];
        if (!same(e, l)) return fail("message " + std::to_string(i + 1) + " differs");
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Recorder::sequence(std::span<const Expect> expected, const std::string& context) const {
    // Wine's ok_sequence: walk both; an optional expectation that does not match is skipped.
    size_t e = 0, l = 0;
    std::string why;
    // Each pass moves on in at least one list or sets the reason, so the loop ends. An empty
    // reason at the end means success.
    while (why.empty() && (e < expected.size() || l < m_log.size())) {
        if (e < expected.size() && l < m_log.size() && same(expected[e], m_log[l])) {
            ++e;
            ++l;
        } else if (e < expected.size() && expected[e].optional) {
            // Also skips optional entries left over when the log has run out. Matching is greedy
            // and never goes back: with an optional WM_SIZE followed by a required one, a single
            // logged WM_SIZE is taken by the optional entry and the required one fails.
            ++e;
        } else if (e < expected.size() && l < m_log.size()) {
            // Both names can be the same here, when only the delivery, window or a parameter
            // differs; the dump below the reason shows the recorded values. Positions count from
            // 1.
            why = "message " + std::to_string(l + 1) + " is " + message_name(m_log[l].msg) + ", expected " +
                  message_name(expected[e].msg);
        } else if (e < expected.size()) {
            why = "the sequence ended before " + message_name(expected[e].msg);
        } else {
            why = "message " + std::to_string(l + 1) + " (" + message_name(m_log[l].msg) + ") was not expected";
        }
    }
    if (why.empty()) return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << context << ": " << why << "\nexpected:\n";
    for (const Expect& x : expected) s << describe(x);
    s << "recorded:\n" << dump();
    return ::testing::AssertionFailure() << s.str();
}

}  // namespace pm::test
