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
    using Sync = int (*)(Display*, int);
    static const Sync sync = [] {
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        const Sync f = lib ? reinterpret_cast<Sync>(dlsym(lib, "XSync")) : nullptr;
        if (lib) dlclose(lib);
        return f;
    }();
    if (!display || !sync) return false;
    sync(static_cast<Display*>(display), 0);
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
    using Attributes = int (*)(Display*, Window, XWindowAttributes*);
    static const Attributes get = [] {
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) return Attributes(nullptr);
        const auto f = reinterpret_cast<Attributes>(dlsym(lib, "XGetWindowAttributes"));
        dlclose(lib);
        return f;
    }();
    if (!display || !window || !get) return false;
    XWindowAttributes a{};
    if (!get(static_cast<Display*>(display), window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}

bool x11_pointer(void* display, int& x, int& y) {
    // SDL keeps the pointer's place on the screen from its input extension's raw motion, which
    // may come after the motion itself: the server is asked instead.
    using Query = int (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*);
    using Root = Window (*)(Display*);
    struct Calls {
        Query query = nullptr;
        Root root = nullptr;
    };
    static const Calls calls = [] {
        Calls c;
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) return c;
        c.query = reinterpret_cast<Query>(dlsym(lib, "XQueryPointer"));
        c.root = reinterpret_cast<Root>(dlsym(lib, "XDefaultRootWindow"));
        dlclose(lib);
        return c;
    }();
    if (!display || !calls.query || !calls.root) return false;
    Display* d = static_cast<Display*>(display);
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    return calls.query(d, calls.root(d), &root, &child, &x, &y, &wx, &wy, &mask) != 0;
}

bool x11_window_manager(void* display) {
    using Intern = Atom (*)(Display*, const char*, int);
    using Owner = Window (*)(Display*, Atom);
    using Screen = int (*)(Display*);
    struct Calls {
        Intern intern = nullptr;
        Owner owner = nullptr;
        Screen screen = nullptr;
    };
    static const Calls calls = [] {
        Calls c;
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) return c;
        c.intern = reinterpret_cast<Intern>(dlsym(lib, "XInternAtom"));
        c.owner = reinterpret_cast<Owner>(dlsym(lib, "XGetSelectionOwner"));
        c.screen = reinterpret_cast<Screen>(dlsym(lib, "XDefaultScreen"));
        dlclose(lib);
        return c;
    }();
    if (!display || !calls.intern || !calls.owner || !calls.screen) return false;
    Display* d = static_cast<Display*>(display);
    const std::string name = "WM_S" + std::to_string(calls.screen(d));
    const Atom selection = calls.intern(d, name.c_str(), 0);
    return selection != 0 && calls.owner(d, selection) != 0;
}

bool x11_hand_drag(void* display, unsigned long window, int x, int y, unsigned direction, unsigned button) {
    using Intern = Atom (*)(Display*, const char*, int);
    using Property = int (*)(Display*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    using Root = Window (*)(Display*);
    using Ungrab = int (*)(Display*, Time);
    using Send = int (*)(Display*, Window, int, long, XEvent*);
    using Flush = int (*)(Display*);
    struct Calls {
        Intern intern = nullptr;
        Property property = nullptr;
        Free free = nullptr;
        Root root = nullptr;
        Ungrab ungrab = nullptr;
        Send send = nullptr;
        Flush flush = nullptr;
    };
    static const Calls calls = [] {
        Calls c;
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) return c;
        c.intern = reinterpret_cast<Intern>(dlsym(lib, "XInternAtom"));
        c.property = reinterpret_cast<Property>(dlsym(lib, "XGetWindowProperty"));
        c.free = reinterpret_cast<Free>(dlsym(lib, "XFree"));
        c.root = reinterpret_cast<Root>(dlsym(lib, "XDefaultRootWindow"));
        c.ungrab = reinterpret_cast<Ungrab>(dlsym(lib, "XUngrabPointer"));
        c.send = reinterpret_cast<Send>(dlsym(lib, "XSendEvent"));
        c.flush = reinterpret_cast<Flush>(dlsym(lib, "XFlush"));
        dlclose(lib);
        return c;
    }();
    if (!display || !window || !calls.intern || !calls.property || !calls.free || !calls.root || !calls.ungrab ||
        !calls.send || !calls.flush)
        return false;
    Display* d = static_cast<Display*>(display);
    const Window root = calls.root(d);
    const Atom supported = calls.intern(d, "_NET_SUPPORTED", 0);
    const Atom moveresize = calls.intern(d, "_NET_WM_MOVERESIZE", 0);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool offered = false;
    if (calls.property(d, root, supported, 0, 1024, 0, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands 32-bit items as longs.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; type == XA_ATOM && format == 32 && i < count && !offered; ++i)
            offered = atoms[i] == moveresize;
        calls.free(data);
    }
    if (!offered) return false;

    calls.ungrab(d, CurrentTime);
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
    calls.send(d, root, 0, SubstructureRedirectMask | SubstructureNotifyMask, &m);

    XEvent up{};
    up.xbutton.type = ButtonRelease;
    up.xbutton.window = window;
    up.xbutton.root = root;
    up.xbutton.time = CurrentTime;
    up.xbutton.button = button;
    up.xbutton.state = button >= 1 && button <= 5 ? Button1Mask << (button - 1) : 0;
    up.xbutton.same_screen = 1;
    calls.send(d, window, 0, ButtonReleaseMask, &up);
    calls.flush(d);
    return true;
}

X11Density x11_density() {
    X11Density d;
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return d;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
    auto resources = reinterpret_cast<char* (*)(Display*)>(dlsym(lib, "XResourceManagerString"));
    auto width = reinterpret_cast<int (*)(Display*, int)>(dlsym(lib, "XDisplayWidth"));
    auto width_mm = reinterpret_cast<int (*)(Display*, int)>(dlsym(lib, "XDisplayWidthMM"));
    auto screen = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XDefaultScreen"));
    // A connection of our own for a moment: SDL keeps its display to itself until a window exists.
    if (open && close && resources && width && width_mm && screen)
        if (Display* dpy = open(nullptr)) {
            if (const char* db = resources(dpy)) d.xft_dpi = xft_dpi(db);
            const int s = screen(dpy), mm = width_mm(dpy, s);
            if (mm > 0) d.screen_dpi = width(dpy, s) * 25.4 / mm;
            close(dpy);
        }
    dlclose(lib);
    return d;
}

}  // namespace pm::sdl
