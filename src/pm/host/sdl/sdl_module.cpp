// The SDL2 host as a module of its own, loaded only when it is asked for (see
// host/environment.cpp): a program that shows its windows through the X11 host, or none, never
// loads SDL2 and the some fifty libraries that SDL2 brings with it.
#include <memory>
#include <string>

#include "pm/host/host.h"
#include "pm/host/settings.h"

// The module's one entry point, found by name. The host it returns belongs to the caller.
extern "C" __attribute__((visibility("default"))) pm::Host* pm_make_sdl_host(const pm::HostSettings* settings,
                                                                             std::string* error) {
    return pm::make_sdl_host(*settings, *error).release();
}
