// Xvfb picks a free display itself (-displayfd) and writes its number to a pipe once it accepts
// connections, so a test never guesses a number or sleeps while it starts.
#include "xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pm::test {

// Forks an Xvfb whose write end of a pipe reports the display number, and returns only once that
// number is complete. On failure, error holds the reason and no child is left running.
bool XServer::start(std::string& error, const std::string& screen, const std::vector<std::string>& options) {
    int fds[2];
    // Close-on-exec covers both ends, so the server inherits only the end whose flag the child
    // clears below.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server goes when the test goes, even when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died between fork and prctl would never trigger the death signal, so the
        // changed parent id is checked afterwards.
        if (getppid() != parent) _exit(127);
        fcntl(fds[1], F_SETFD, 0);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // Named so that the pointer put in argv stays valid until execvp.
        const std::string fd = std::to_string(fds[1]);
        // With -noreset the server keeps root properties after its last client leaves; the scale
        // test sets resources through a temporary XClient that is gone before the host connects.
        std::vector<const char*> argv = {"Xvfb",     "-displayfd", fd.c_str(), "-screen", "0",
                                         screen.c_str(), "-noreset", "-nolisten",  "tcp"};
        for (const std::string& o : options) argv.push_back(o.c_str());
        argv.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(argv.data()));
        // Reached only when execvp fails. Exiting closes the pipe, so the parent stops at end of
        // file instead of waiting out the deadline.
        _exit(127);
    }
    // While the parent held its own write end, read would never see end of file after the child's
    // death.
    close(fds[1]);
    m_pid = pid;
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, "1" and then "2\n", so only the newline proves it whole.
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        // The deadline covers all reads together. A negative timeout would make poll wait forever,
        // hence the test of left first.
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) break;
        char buf[16];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        error = "Xvfb did not start (is the xvfb package installed?)";
        stop();
        return false;
    }
    // "12\n" becomes display ":12".
    number.pop_back();
    m_display = ":" + number;
    return true;
}

// Ends and reaps the server; a second call does nothing. The guard matters because kill treats 0
// and -1 as groups of processes.
void XServer::stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Xvfb ends within moments of SIGTERM; if it does not, it is killed.
    for (int i = 0; i < 200; ++i) {
        // Polls without blocking, 200 times 10 ms, so about two seconds pass before SIGKILL.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        usleep(10000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

XClient::XClient(const std::string& display) {
    m_display = XOpenDisplay(display.c_str());
}

XClient::~XClient() {
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

// Searches only the root's direct children by exact name. A result of 0 for an absent window comes
// after about two seconds of retries.
unsigned long XClient::find_window(const std::string& name) {
    // The other client's requests may not have run yet (the server takes its clients in turn),
    // so the tree is asked again for a little while.
    auto* d = static_cast<Display*>(m_display);
    for (int attempt = 0; attempt < 200; ++attempt) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        unsigned long found = 0;
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
        for (unsigned int i = 0; i < n && !found; ++i) {
            char* wname = nullptr;
            if (XFetchName(d, children[i], &wname) && wname) {
                if (name == wname) found = children[i];
                XFree(wname);
            }
        }
        if (children) XFree(children);
        if (found) return found;
        usleep(10000);
    }
    return 0;
}

// Positions are relative to the parent, which equals screen coordinates for a child of the root.
XClient::Geometry XClient::geometry(unsigned long window) {
    auto* d = static_cast<Display*>(m_display);
    XWindowAttributes a{};
    Geometry g;
    if (XGetWindowAttributes(d, window, &a)) g = {a.x, a.y, a.width, a.height};
    return g;
}

pm::test::Rgb XClient::pixel(unsigned long window, int x, int y) {
    auto* d = static_cast<Display*>(m_display);
    XSync(d, False);
    XImage* img = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return pm::test::Rgb(0xFF000000u);  // not a colour any pixel of ours has
    // Clearing the top byte also keeps real pixels distinct from the failure value.
    const uint32_t p = uint32_t(XGetPixel(img, 0, 0)) & 0x00FFFFFFu;
    XDestroyImage(img);
    return pm::test::Rgb(p);
}

void XClient::request_close(unsigned long window) {
    auto* d = static_cast<Display*>(m_display);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the event to the client that created the window, whatever
    // events it selected.
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
}

void XClient::move_window(unsigned long window, int x, int y) {
    auto* d = static_cast<Display*>(m_display);
    XMoveWindow(d, window, x, y);
    // XSync waits for the server to process the move, not for the window's owner to notice it.
    XSync(d, False);
}

void XClient::destroy_window(unsigned long window) {
    auto* d = static_cast<Display*>(m_display);
    XDestroyWindow(d, window);
    XSync(d, False);
}

// Replaces the whole database, so empty text also clears what an earlier case set.
void XClient::set_resources(const std::string& text) {
    auto* d = static_cast<Display*>(m_display);
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    XSync(d, False);
}

// Gives 8-bit data as raw bytes, embedded NULs included, and 32-bit data as its first item in
// decimal. An absent property gives an empty string.
std::string XClient::property(unsigned long window, const std::string& name) {
    auto* d = static_cast<Display*>(m_display);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, window, XInternAtom(d, name.c_str(), False), 0, 1 << 16, False, AnyPropertyType, &type,
                           &format, &n, &after, &data) != Success)
        return out;
    if (data && format == 8) out.assign(reinterpret_cast<const char*>(data), n);
    // Xlib hands out 32-bit items as longs, even where a long has 64 bits.
    if (data && format == 32 && n > 0) out = std::to_string(reinterpret_cast<const unsigned long*>(data)[0]);
    if (data) XFree(data);
    return out;
}

// The shell sets DISPLAY for this command alone. Returns its exit code, or -1 if it did not exit
// normally.
int run_with_display(const std::string& display, const std::string& command) {
    const std::string line = "DISPLAY=" + display + " " + command;
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pm::test
