// HueSampler in a headless desktop, started as main starts it, with what the soak, leak and limit
// tests need to find its windows, drive them and weigh the process.
#pragma once

#include <cstddef>
#include <string>

#include <pm/pm.h>

#include "support/desktop.h"

namespace soak {

// Bytes of heap in use: the sanitizer allocator's own count in the sanitizer build, malloc's
// (small and mapped blocks) otherwise.
size_t heap_bytes();

class Program {
public:
    explicit Program(int32_t cx_desktop = 1024, int32_t cy_desktop = 768);
    ~Program();

    pm::test::Desktop& desk() { return m_desk; }
    HWND frame() const { return m_frame; }
    HWND client() const { return m_client; }
    HWND button(USHORT id) const;

    // Starts the main window as main does; false when it could not be made.
    bool start();
    // Destroys the main window as main does after its loop.
    void stop();

    // Windows of the whole desktop (the desktop's own included).
    size_t window_count() const;
    // The modal About dialog while it is open, else NULLHANDLE.
    HWND dialog() const;
    // A window's rectangle in desktop coordinates.
    RECTL desktop_rect(HWND hwnd) const;
    // The middle of a window in desktop coordinates.
    POINTL centre(HWND hwnd) const;
    std::string text(HWND hwnd) const;

    // Press and release at the middle of a window, then pump.
    void click(HWND hwnd);

private:
    pm::test::Desktop m_desk;
    HWND m_frame = NULLHANDLE;
    HWND m_client = NULLHANDLE;
};

}  // namespace soak
