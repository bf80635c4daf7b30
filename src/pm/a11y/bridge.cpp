// The bridge's thread and what it shares with the window system; the AT-SPI bridge's library is
// loaded here, on that thread.
#include "pm/a11y/bridge.h"

#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pm::a11y {

// A page has no other thread to notify: its bridge runs on the page's own.
#ifdef __EMSCRIPTEN__
Channel::Channel(std::function<void()> wake) : m_wake(std::move(wake)) {}
#else
Channel::Channel(std::function<void()> wake)
    : m_wake(std::move(wake)), m_notify_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
#endif

Channel::~Channel() {
    if (m_notify_fd >= 0) ::close(m_notify_fd);
}

void Channel::notify() {
    const uint64_t one = 1;
    if (m_notify_fd >= 0 && ::write(m_notify_fd, &one, sizeof one) < 0) { /* one is pending already */ }
}

void Channel::clear_notify() {
    uint64_t n;
    if (m_notify_fd >= 0 && ::read(m_notify_fd, &n, sizeof n) < 0) { /* nothing was pending */ }
}

void Channel::publish(std::shared_ptr<const Tree> tree) {
    if (m_sink) {
        m_sink(std::move(tree));
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_tree = std::move(tree);
    }
    notify();
}

std::shared_ptr<const Tree> Channel::take_tree() {
    std::lock_guard lock(m_mutex);
    return std::move(m_tree);
}

std::vector<Request> Channel::take_requests() {
    std::lock_guard lock(m_mutex);
    return std::move(m_requests);
}

void Channel::request(const Request& r) {
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(r);
    }
    if (m_wake) m_wake();
}

void Channel::set_listening(bool on) {
    if (on) m_session.fetch_add(1, std::memory_order_acq_rel);
    m_listening.store(on, std::memory_order_release);
    // The window system sends the first tree of a session at once, not at its next change.
    if (on && m_wake) m_wake();
}

void Channel::stop() {
    m_stop.store(true, std::memory_order_release);
    notify();
}

Bridge::Bridge(std::function<void()> wake, std::function<void(Channel&)> run)
    : m_channel(std::move(wake)) {
    if (run) m_thread = std::thread([this, run = std::move(run)] { run(m_channel); });
}

Bridge::~Bridge() {
    m_channel.stop();
    if (m_thread.joinable()) m_thread.join();
}

bool accessibility_bus_possible(const BusEnvironment& buses) {
#ifdef __EMSCRIPTEN__
    (void)buses;
    return false;  // a page reaches screen readers through the browser, not a bus
#else
    if (buses.disabled) return false;
    if (!buses.atspi_address.empty() || !buses.session_address.empty()) return true;
    if (buses.runtime_dir.empty() || buses.runtime_dir[0] != '/') return false;
    struct stat st{};
    return ::stat((buses.runtime_dir + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
#endif
}

#ifdef PM_ATSPI_MODULE
namespace {

// The AT-SPI bridge is a library of its own (atspi/atspi_module.cpp) beside the program, at
// PM_ATSPI_MODULE relative to the directory of the program's own file; nothing from the
// environment names the path. It stays loaded for the rest of the process.
void run_atspi_module(Channel& channel, const std::string& atspi_address) {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path;
    if (n > 0) {
        path.assign(exe, size_t(n));
        path.resize(path.rfind('/') + 1);
    }
    path += PM_ATSPI_MODULE;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Run = void (*)(Channel*, const char*);
    const auto run = module ? reinterpret_cast<Run>(::dlsym(module, "pm_run_atspi_bridge")) : nullptr;
    if (!run) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "%s: screen readers cannot reach this program: cannot load its AT-SPI bridge (%s)\n",
                     program_invocation_short_name, why ? why : path.c_str());
        return;
    }
    run(&channel, atspi_address.c_str());
}

}  // namespace

std::unique_ptr<Bridge> Bridge::start_atspi(std::function<void()> wake, const BusEnvironment& buses) {
    if (!accessibility_bus_possible(buses)) return nullptr;
    return std::make_unique<Bridge>(std::move(wake),
                                    [address = buses.atspi_address](Channel& c) { run_atspi_module(c, address); });
}
#else
std::unique_ptr<Bridge> Bridge::start_atspi(std::function<void()>, const BusEnvironment&) { return nullptr; }
#endif

#ifndef __EMSCRIPTEN__
std::unique_ptr<Bridge> Bridge::start_aria() { return nullptr; }
#endif

}  // namespace pm::a11y
