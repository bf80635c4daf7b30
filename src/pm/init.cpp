// The composition root: WinInitialize, the host from the environment, the system classes.
#include "pm/init.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <pm/pmwin.h>

#include "pm/ctl/classes.h"
#include "pm/gpi/pointer.h"
#include "pm/win/system.h"

namespace pm {

HAB initialize(std::unique_ptr<Host> host, std::string& error) {
    return initialize_with_host(std::move(host), error, ctl::register_system_classes);
}

}  // namespace pm

HAB APIENTRY WinInitialize(ULONG) {
    if (pm::System::current()) return NULLHANDLE;
    std::string error;
    std::unique_ptr<pm::Host> host = pm::make_host_from_environment(error);
    if (!host) {
        std::fprintf(stderr, "%s\n", error.c_str());  // the host's errors name the program
        return NULLHANDLE;
    }
    // The window system's application icon stands for the program on the user's desktop,
    // at one and two times its size.
    std::vector<pm::PointerImage> icon;
    for (int32_t scale : {1, 2})
        if (std::unique_ptr<pm::gpi::Pointer> p = pm::gpi::make_system_pointer(SPTR_APPICON, scale))
            icon.push_back(p->image());
    host->set_icon(icon);
    const HAB hab = pm::initialize(std::move(host), error);
    if (!hab) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
    return hab;
}
