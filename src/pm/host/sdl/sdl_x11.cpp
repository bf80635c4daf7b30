// The X11 facts beneath SDL that the SDL2 host asks for. Xlib is the copy that SDL loaded: its
// functions are looked up there rather than linked, so that a build of the host needs no Xlib of
// its own and SDL stays free to pick its video driver.
#include "pm/host/sdl/sdl_x11.h"

#include "pm/host/settings.h"

#include <dlfcn.h>

#include <string>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace pm::sdl {

namespace {

bool wm_info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// The Xlib calls the host makes, looked up once in the copy SDL loaded. Before SDL has loaded
// Xlib there is nothing to look up, and the next call looks again.
struct Xlib {
    int (*sync)(Display*, int) = nullptr;
    int (*attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*query_pointer)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*) = nullptr;
    Window (*root)(Display*) = nullptr;
    int (*default_screen)(Display*) = nullptr;
    Atom (*intern)(Display*, const char*, int) = nullptr;
    Window (*selection_owner)(Display*, Atom) = nullptr;
    int (*property)(Display*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*, unsigned long*,
                    unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    int (*ungrab_pointer)(Display*, Time) = nullptr;
    int (*send)(Display*, Window, int, long, XEvent*) = nullptr;
    int (*flush)(Display*) = nullptr;
    Display* (*open)(const char*) = nullptr;
    int (*close)(Display*) = nullptr;
    char* (*resources)(Display*) = nullptr;
    int (*width)(Display*, int) = nullptr;
    int (*width_mm)(Display*, int) = nullptr;
    int (*translate)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    int (*select_input)(Display*, Window, long) = nullptr;
    int (*input_focus)(Display*, Window*, int*) = nullptr;
    XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;

    bool complete() const {
        return sync && attributes && query_pointer && root && default_screen && intern && selection_owner &&
               property && free && ungrab_pointer && send && flush && open && close && resources && width &&
               width_mm && translate && select_input && input_focus && set_error_handler;
    }
};

template <typename F>
void look_up(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
}

const Xlib* xlib() {
    static Xlib calls;
    static bool found = false;
    if (found) return &calls;
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return nullptr;
    Xlib c;
    look_up(lib, c.sync, "XSync");
    look_up(lib, c.attributes, "XGetWindowAttributes");
    look_up(lib, c.query_pointer, "XQueryPointer");
    look_up(lib, c.root, "XDefaultRootWindow");
    look_up(lib, c.default_screen, "XDefaultScreen");
    look_up(lib, c.intern, "XInternAtom");
    look_up(lib, c.selection_owner, "XGetSelectionOwner");
    look_up(lib, c.property, "XGetWindowProperty");
    look_up(lib, c.free, "XFree");
    look_up(lib, c.ungrab_pointer, "XUngrabPointer");
    look_up(lib, c.send, "XSendEvent");
    look_up(lib, c.flush, "XFlush");
    look_up(lib, c.open, "XOpenDisplay");
    look_up(lib, c.close, "XCloseDisplay");
    look_up(lib, c.resources, "XResourceManagerString");
    look_up(lib, c.width, "XDisplayWidth");
    look_up(lib, c.width_mm, "XDisplayWidthMM");
    look_up(lib, c.translate, "XTranslateCoordinates");
    look_up(lib, c.select_input, "XSelectInput");
    look_up(lib, c.input_focus, "XGetInputFocus");
    look_up(lib, c.set_error_handler, "XSetErrorHandler");
    // SDL keeps its copy loaded while it runs, so the addresses outlive this handle.
    dlclose(lib);
    if (!c.complete()) return nullptr;
    calls = c;
    found = true;
    return &calls;
}

}  // namespace

unsigned long x11_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    return wm_info(window, info) ? info.info.x11.window : 0;
}

void* x11_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    return wm_info(window, info) ? info.info.x11.display : nullptr;
}

bool x11_sync(void* display) {
    const Xlib* x = xlib();
    if (!display || !x) return false;
    x->sync(static_cast<Display*>(display), 0);
    return true;
}

bool x11_screen_size(void* display, int& width, int& height) {
    if (!display) return false;
    Display* d = static_cast<Display*>(display);
    width = DisplayWidth(d, DefaultScreen(d));
    height = DisplayHeight(d, DefaultScreen(d));
    return width > 0 && height > 0;
}

bool x11_window_size(void* display, unsigned long window, int& width, int& height) {
    const Xlib* x = xlib();
    if (!display || !window || !x) return false;
    XWindowAttributes a{};
    if (!x->attributes(static_cast<Display*>(display), window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}

bool x11_window_geometry(void* display, unsigned long window, int& x, int& y, int& width, int& height) {
    const Xlib* calls = xlib();
    if (!display || !window || !calls) return false;
    Display* d = static_cast<Display*>(display);
    XWindowAttributes a{};
    Window child = 0;
    if (!calls->attributes(d, window, &a) || !calls->translate(d, window, calls->root(d), 0, 0, &x, &y, &child))
        return false;
    width = a.width;
    height = a.height;
    return true;
}

bool x11_tell_geometry(void* display, unsigned long window) {
    const Xlib* calls = xlib();
    int x = 0, y = 0, width = 0, height = 0;
    if (!calls || !x11_window_geometry(display, window, x, y, width, height)) return false;
    Display* d = static_cast<Display*>(display);
    // As a window manager tells a window it framed where it is: the place is the root's.
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = window;
    e.xconfigure.window = window;
    e.xconfigure.x = x;
    e.xconfigure.y = y;
    e.xconfigure.width = width;
    e.xconfigure.height = height;
    calls->send(d, window, 0, StructureNotifyMask, &e);
    calls->flush(d);
    return true;
}

bool x11_keyboard_free(void* display, std::span<const unsigned long> ours) {
    const Xlib* x = xlib();
    if (!display || !x) return true;
    Display* d = static_cast<Display*>(display);
    Window focus = 0;
    int revert = 0;
    x->input_focus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == x->root(d)) return true;
    for (const unsigned long w : ours)
        if (w == focus) return true;
    return false;
}

namespace {

Atom wm_selection(const Xlib& x, Display* d) {
    const std::string name = "WM_S" + std::to_string(x.default_screen(d));
    return x.intern(d, name.c_str(), 0);
}

bool g_trapped = false;
int trap(Display*, XErrorEvent*) {
    g_trapped = true;
    return 0;
}

// EWMH: a window manager names a window of its own on the root while it runs; one that ended
// may leave the name behind, so the window must still exist. Its absence is an X error, taken
// here rather than by the handler that ends the program; 0 for none.
Window ewmh_check_window(const Xlib& x, Display* d) {
    const Atom name = x.intern(d, "_NET_SUPPORTING_WM_CHECK", 0);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window check = 0;
    if (name && x.property(d, x.root(d), name, 0, 1, 0, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands 32-bit items as longs.
        if (type == XA_WINDOW && format == 32 && count == 1) check = *reinterpret_cast<const unsigned long*>(data);
        x.free(data);
    }
    if (!check) return 0;
    x.sync(d, 0);  // errors of earlier requests go to the handler they belong to
    g_trapped = false;
    const XErrorHandler previous = x.set_error_handler(&trap);
    XWindowAttributes a{};
    const bool exists = x.attributes(d, check, &a) != 0;
    x.sync(d, 0);
    x.set_error_handler(previous);
    return exists && !g_trapped ? check : 0;
}

// The window manager's own window: ICCCM's owner of WM_Sn, which it holds while it runs; else
// the check window of one that only says so through EWMH, while it exists; 0 for none.
Window window_manager_window(const Xlib& x, Display* d) {
    const Atom selection = wm_selection(x, d);
    const Window owner = selection ? x.selection_owner(d, selection) : 0;
    return owner ? owner : ewmh_check_window(x, d);
}

}  // namespace

X11Event x11_event(const SDL_SysWMmsg* msg) {
    X11Event out;
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return out;
    const XEvent& e = msg->msg.x11.event;
    switch (e.type) {
    case ReparentNotify:
        // Only the window's own event (the parent's, with SubstructureNotify, says the same).
        if (e.xreparent.event != e.xreparent.window) break;
        out.kind = X11Event::Kind::Reparented;
        out.window = e.xreparent.window;
        out.parent = e.xreparent.parent;
        if (const Xlib* x = xlib()) out.to_root = e.xreparent.parent == x->root(e.xreparent.display);
        break;
    case ConfigureNotify:
        if (!e.xconfigure.send_event || e.xconfigure.event != e.xconfigure.window) break;
        out.kind = X11Event::Kind::Sent;
        out.window = e.xconfigure.window;
        out.x = e.xconfigure.x;
        out.y = e.xconfigure.y;
        break;
    case DestroyNotify:
        out.kind = X11Event::Kind::Destroyed;
        out.window = e.xdestroywindow.window;
        break;
    case ClientMessage: {
        // ICCCM: a manager that took a selection tells every client on the root, with the
        // selection's atom second.
        const Xlib* x = xlib();
        if (!x || e.xclient.format != 32 || e.xclient.window != x->root(e.xclient.display)) break;
        if (e.xclient.message_type != x->intern(e.xclient.display, "MANAGER", 0)) break;
        if (Atom(e.xclient.data.l[1]) != wm_selection(*x, e.xclient.display)) break;
        out.kind = X11Event::Kind::Manager;
        out.window = e.xclient.window;
        break;
    }
    default:
        break;
    }
    return out;
}

unsigned long x11_window_manager_owner(void* display) {
    const Xlib* x = xlib();
    if (!display || !x) return 0;
    Display* d = static_cast<Display*>(display);
    const Window root = x->root(d);
    // Our own mask on the root, whatever SDL selected there, with StructureNotify for MANAGER.
    XWindowAttributes a{};
    const long mask = x->attributes(d, root, &a) ? a.your_event_mask : 0;
    if (!(mask & StructureNotifyMask)) x->select_input(d, root, mask | StructureNotifyMask);
    return window_manager_window(*x, d);
}

void x11_watch_destroy(void* display, unsigned long window) {
    const Xlib* x = xlib();
    if (!display || !window || !x) return;
    x->select_input(static_cast<Display*>(display), window, StructureNotifyMask);
    x->flush(static_cast<Display*>(display));
}

bool x11_pointer(void* display, int& x, int& y) {
    // SDL keeps the pointer's place on the screen from its input extension's raw motion, which
    // may come after the motion itself: the server is asked instead.
    const Xlib* calls = xlib();
    if (!display || !calls) return false;
    Display* d = static_cast<Display*>(display);
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    return calls->query_pointer(d, calls->root(d), &root, &child, &x, &y, &wx, &wy, &mask) != 0;
}

bool x11_window_manager(void* display) {
    const Xlib* x = xlib();
    if (!display || !x) return false;
    return window_manager_window(*x, static_cast<Display*>(display)) != 0;
}

bool x11_hand_drag(void* display, unsigned long window, int x, int y, unsigned direction, unsigned button) {
    const Xlib* calls = xlib();
    if (!display || !window || !calls) return false;
    Display* d = static_cast<Display*>(display);
    const Window root = calls->root(d);
    const Atom supported = calls->intern(d, "_NET_SUPPORTED", 0);
    const Atom moveresize = calls->intern(d, "_NET_WM_MOVERESIZE", 0);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool offered = false;
    if (calls->property(d, root, supported, 0, 1024, 0, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands 32-bit items as longs.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; type == XA_ATOM && format == 32 && i < count && !offered; ++i)
            offered = atoms[i] == moveresize;
        calls->free(data);
    }
    if (!offered) return false;

    calls->ungrab_pointer(d, CurrentTime);
    XEvent m{};
    m.xclient.type = ClientMessage;
    m.xclient.window = window;
    m.xclient.message_type = moveresize;
    m.xclient.format = 32;
    m.xclient.data.l[0] = x;
    m.xclient.data.l[1] = y;
    m.xclient.data.l[2] = long(direction);
    m.xclient.data.l[3] = long(button);
    m.xclient.data.l[4] = 1;  // from an application
    calls->send(d, root, 0, SubstructureRedirectMask | SubstructureNotifyMask, &m);

    XEvent up{};
    up.xbutton.type = ButtonRelease;
    up.xbutton.window = window;
    up.xbutton.root = root;
    up.xbutton.time = CurrentTime;
    up.xbutton.button = button;
    up.xbutton.state = button >= 1 && button <= 5 ? Button1Mask << (button - 1) : 0;
    up.xbutton.same_screen = 1;
    calls->send(d, window, 0, ButtonReleaseMask, &up);
    calls->flush(d);
    return true;
}

X11Density x11_density() {
    X11Density d;
    const Xlib* x = xlib();
    if (!x) return d;
    // A connection of our own for a moment: SDL keeps its display to itself until a window exists.
    if (Display* dpy = x->open(nullptr)) {
        if (const char* db = x->resources(dpy)) d.xft_dpi = xft_dpi(db);
        const int s = x->default_screen(dpy), mm = x->width_mm(dpy, s);
        if (mm > 0) d.screen_dpi = x->width(dpy, s) * 25.4 / mm;
        x->close(dpy);
    }
    return d;
}

}  // namespace pm::sdl
