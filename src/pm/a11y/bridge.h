// A bridge to assistive technologies: it tells them of the accessible tree (tree.h) and hands
// back what they ask for. On Linux it is the AT-SPI 2 bridge (atspi/atspi_bridge.cpp), spoken
// directly over D-Bus, as GTK 4 and Qt do; docs/ARCHITECTURE.md says why.
//
// The bridge runs on a thread of its own, so that nothing an assistive technology does (or
// fails to do) can block the window system's loop, and the window system never waits for it:
//
//   window system's thread                         bridge's thread
//   after each present, while listening():  --->   the tree, compared with the last one, gives
//     publish(tree)  (a snapshot, shared)          the events; queries are answered from it
//   in its loop, take_requests()            <---   request(): "click" and "focus" by window
//     and carry them out                           handle, then the host's wake()
//
// Nothing is started where no accessibility bus can be (no session bus in the environment, or
// NO_AT_BRIDGE=1): the program then pays nothing. Where one can be, the bridge's library (and
// the D-Bus library it brings) is loaded on the bridge's thread, not at start-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pm/a11y/tree.h"

namespace pm::a11y {

// What an assistive technology asks of a window, carried out on the window system's thread.
struct Request {
    enum class Kind : uint8_t { Click, Focus };
    Kind kind = Kind::Click;
    uint32_t id = 0;  // the object, a window handle
    friend bool operator==(const Request&, const Request&) = default;
};

// What the two threads share. Every member may be called from either thread.
class Channel {
public:
    // wake makes the window system's loop come round (Host::wake); it may be called from any
    // thread.
    explicit Channel(std::function<void()> wake);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // ---- the window system's side ----
    // True while an assistive technology may be listening: trees are wanted.
    bool listening() const { return m_listening.load(std::memory_order_acquire); }
    // Counts the times listening began: a new session wants a tree even if nothing changed.
    uint32_t session() const { return m_session.load(std::memory_order_acquire); }
    // Hands the tree over: to the sink when there is one (a bridge on this same thread), else
    // to the bridge's thread.
    void publish(std::shared_ptr<const Tree> tree);
    // A bridge that runs on the window system's own thread takes each tree as it is published.
    void set_sink(std::function<void(std::shared_ptr<const Tree>)> sink) { m_sink = std::move(sink); }
    std::vector<Request> take_requests();
    // Asks the bridge's thread to end.
    void stop();

    // ---- the bridge's side ----
    // Readable while a tree waits or the bridge should stop; clear_notify() empties it.
    int notify_fd() const { return m_notify_fd; }
    void clear_notify();
    bool stopping() const { return m_stop.load(std::memory_order_acquire); }
    // The tree published since the last take, or null.
    std::shared_ptr<const Tree> take_tree();
    void set_listening(bool on);
    void request(const Request& r);

private:
    void notify();

    std::function<void()> m_wake;
    std::function<void(std::shared_ptr<const Tree>)> m_sink;
    int m_notify_fd = -1;
    std::atomic<bool> m_listening{false};
    std::atomic<uint32_t> m_session{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::shared_ptr<const Tree> m_tree;   // guarded by m_mutex
    std::vector<Request> m_requests;      // guarded by m_mutex
};

// What the environment says of the buses, read by the program's settings and handed down (the
// bridge reads no environment; sd-bus reads its own variables when asked for the session bus).
struct BusEnvironment {
    bool disabled = false;         // NO_AT_BRIDGE=1
    std::string atspi_address;     // AT_SPI_BUS_ADDRESS: the accessibility bus itself; "" for none
    std::string session_address;   // DBUS_SESSION_BUS_ADDRESS; "" for none
    std::string runtime_dir;       // XDG_RUNTIME_DIR, absolute; "" for none
};

// A bridge's thread and its channel; destroying it stops the thread and waits for it.
class Bridge {
public:
    // The AT-SPI bridge, or null where no accessibility bus can be (see above).
    static std::unique_ptr<Bridge> start_atspi(std::function<void()> wake, const BusEnvironment& buses);
    // The page's bridge: the tree mirrored in the page's document for the browser's screen
    // readers (aria/aria_mirror.cpp); null outside a browser.
    static std::unique_ptr<Bridge> start_aria();
    // A bridge running run(channel) on its thread (tests give their own); with no run, a bridge
    // on the window system's thread that takes its trees through the channel's sink.
    Bridge(std::function<void()> wake, std::function<void(Channel&)> run);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    Channel& channel() { return m_channel; }

private:
    Channel m_channel;
    std::thread m_thread;
};

// Whether the environment leaves room for an accessibility bus: AT_SPI_BUS_ADDRESS, or a
// session bus (DBUS_SESSION_BUS_ADDRESS, or a socket at $XDG_RUNTIME_DIR/bus), and no
// NO_AT_BRIDGE=1.
bool accessibility_bus_possible(const BusEnvironment& buses);

}  // namespace pm::a11y
