// The X11 facts beneath SDL that the SDL2 host asks for. Xlib is the copy that SDL loaded: its
// functions are looked up there rather than linked, so that a build of the host needs no Xlib of
// its own and SDL stays free to pick its video driver.
#include "pm/host/sdl_x11.h"

#include <dlfcn.h>

#include <SDL.h>
#include <SDL_syswm.h>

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

}  // namespace pm::sdl
