// A private X server for a test (Xvfb on a display number it picks itself), and a client
// connection to it that finds windows, reads pixels back and sends window-manager messages.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/colour.h"

namespace pm::test {

class XServer {
public:
    XServer() = default;
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb with one screen of the given geometry and any further options (such as
    // "-extension MIT-SHM" to leave an extension out); false and a reason when it cannot.
    bool start(std::string& error, const std::string& screen = "1280x1024x24",
               const std::vector<std::string>& options = {});
    // Kills the server (by its process id) and reaps it.
    void stop();
    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const std::string& display() const { return m_display; }  // ":N"

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// A client connection to a display, for looking at what another client drew.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool ok() const { return m_display != nullptr; }
    // The top-level window whose name is exactly name, 0 when none comes within two seconds.
    unsigned long find_window(const std::string& name);
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometry(unsigned long window);
    // A pixel of a window, 0x00RRGGBB, in the window's top-left coordinates.
    pm::test::Rgb pixel(unsigned long window, int x, int y);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void request_close(unsigned long window);
    // Moves the window from this connection, as a window manager does.
    void move_window(unsigned long window, int x, int y);
    // Destroys the window from this connection, as a misbehaving client could.
    void destroy_window(unsigned long window);
    // Sets the root window's X resource database (RESOURCE_MANAGER), as xrdb does.
    void set_resources(const std::string& text);
    // A property of a window as text: STRING and UTF8_STRING as they are, CARDINAL as the
    // first value in decimal; "" when the window has no such property.
    std::string property(unsigned long window, const std::string& name);

private:
    void* m_display = nullptr;  // Display*
};

// Runs a shell command with DISPLAY set to display; returns its exit status.
int run_with_display(const std::string& display, const std::string& command);

}  // namespace pm::test
