// The composition root: WinInitialize, the host from the environment, the system classes.
#include "pm/init.h"

#include <cstdio>

#include "pm/ctl/classes.h"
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
    const HAB hab = host ? pm::initialize(std::move(host), error) : NULLHANDLE;
    if (!hab) std::fprintf(stderr, "%s\n", error.c_str());
    return hab;
}
