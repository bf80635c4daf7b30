// What the SDL2 host needs to know of X11 beneath SDL, kept apart because the X headers that
// SDL_syswm.h brings define macros (None, Bool, Status ...) that break ordinary code.
#pragma once

#include <span>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace pm::sdl {

// The X window of an SDL window, 0 when SDL is not on X11.
unsigned long x11_window(SDL_Window* window);
// The X display connection of an SDL window, null when SDL is not on X11.
void* x11_display(SDL_Window* window);
// Waits until the X server has handled every request so far, so that their errors reach the
// error handler now; false when display is null.
bool x11_sync(void* display);

// Where the pointer is on the screen (the root window's coordinates), asked of the X server;
// false when display is null or the server would not say.
bool x11_pointer(void* display, int& x, int& y);

// The size of the X screen (the root window, which every monitor lies in), and the size a window
// really has now, asked of the server; false when display is null or the server would not say.
bool x11_screen_size(void* display, int& width, int& height);
bool x11_window_size(void* display, unsigned long window, int& width, int& height);
// Where the window really is: its top-left corner on the screen (the root's coordinates) and its
// size, asked of the server; false when display is null or the server would not say.
bool x11_window_geometry(void* display, unsigned long window, int& x, int& y, int& width, int& height);
// Has SDL take the window's real place and size where its own idea of them is stale: SDL takes a
// ConfigureNotify that is sent (SendEvent) as it stands, so the window is sent one saying what
// the server says. Nothing of the window itself changes. False when display is null or the
// server would not say.
bool x11_tell_geometry(void* display, unsigned long window);

// Whether the keyboard is with none of the user's other programs: with no window, the pointer's
// root, or one of ours; true when display is null or the server would not say.
bool x11_keyboard_free(void* display, std::span<const unsigned long> ours);

// What an X event that SDL hands on (SDL_SYSWMEVENT) says of our windows and of the window
// manager.
struct X11Event {
    enum class Kind {
        Other,
        Reparented,  // window went into parent (a window manager's frame, or the root)
        Destroyed,   // window was destroyed
        Manager,     // a window manager took the screen (ICCCM's MANAGER message for WM_Sn)
        Sent,        // a ConfigureNotify another client sent (SendEvent) to window, saying x, y
    };
    Kind kind = Kind::Other;
    unsigned long window = 0;
    unsigned long parent = 0;
    bool to_root = false;  // Reparented: into the root window
    int x = 0, y = 0;      // Sent: the place it says, on the screen (as SDL takes it)
};
X11Event x11_event(const SDL_SysWMmsg* msg);

// The window manager's window on the default screen of display now: the owner of WM_Sn, else
// its EWMH check window; 0 when there is none (or display is null). The root is watched from
// then on for the MANAGER message of one that takes the screen later.
unsigned long x11_window_manager_owner(void* display);
// Asks for the destruction of another client's window (a DestroyNotify). A window already gone
// meets a BadWindow error, the error handler's to take.
void x11_watch_destroy(void* display, unsigned long window);

// Whether a window manager runs on the default screen of display: it owns WM_Sn (ICCCM), or
// names a check window that exists (EWMH's _NET_SUPPORTING_WM_CHECK), as the X11 host counts;
// false when display is null.
bool x11_window_manager(void* display);

// Hands the drag of window under way, with X button button held, to the window manager as
// EWMH's _NET_WM_MOVERESIZE (direction 0 to 8, from the root point x, y). Only a window
// manager that says it offers this (_NET_SUPPORTED) is asked; false when none does, or display
// is null. The pointer is let go first, for the window manager to take it. SDL keeps the button
// down until it sees the release, which now goes to the window manager, and would take the next
// press of that button for no change: so the window also gets a release of the button now, sent
// to itself, which SDL reports like any release.
bool x11_hand_drag(void* display, unsigned long window, int x, int y, unsigned direction, unsigned button);

// What the X server says of the screen's density, for the device scale: the Xft.dpi line of its
// resource database (the desktop's own setting) and the core screen's pixels per inch. Each is
// 0 where the server says nothing (or there is no X display).
struct X11Density {
    double xft_dpi = 0;
    double screen_dpi = 0;
};
X11Density x11_density();

}  // namespace pm::sdl
