// The composition root: WinInitialize, the host from the environment, the system classes.
#include "pm/init.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

#include <pm/pmwin.h>

#include "pm/a11y/bridge.h"
#include "pm/base/output_file.h"
#include "pm/ctl/classes.h"
#include "pm/ctl/palette_store.h"
#include "pm/gpi/faces.h"
#include "pm/gpi/pointer.h"
#include "pm/res/color_pointer.h"
#include "pm/res/resources.h"
#include "pm/win/host_windows.h"
#include "pm/win/system.h"

namespace pm {

std::vector<PointerImage> program_icon() {
    // The program's own icon (the same art its desktop entry shows), else the window system's
    // application icon, at one and two times its size.
    std::optional<res::ColorPointer> art;
    if (const auto data = res::find_resource(RT_POINTER, kProgramIconId)) art = res::decode_color_pointer(*data);
    std::vector<PointerImage> sizes;
    for (int32_t scale : {1, 2}) {
        std::unique_ptr<gpi::Pointer> p =
            art ? gpi::Pointer::from_image(*art, scale) : gpi::make_system_pointer(SPTR_APPICON, scale);
        if (p) sizes.push_back(p->image());
    }
    return sizes;
}

HAB initialize(std::unique_ptr<Host> host, std::string& error) {
    return initialize(std::move(host), read_environment(), error);
}

HAB initialize(std::unique_ptr<Host> host, const Environment& env, std::string& error) {
    ctl::set_palette_config_home(env.config_home);
    const gpi::FaceEnvironment faces{env.cache_home, env.home, env.config_home, env.data_home, env.font_variables};
    return initialize_with_host(std::move(host), error, ctl::register_system_classes, faces);
}

namespace {

a11y::BusEnvironment buses_of(const Environment& env) {
    return {env.no_at_bridge, env.atspi_bus_address, env.session_bus_address, env.runtime_dir};
}

}  // namespace

}  // namespace pm

HAB APIENTRY WinInitialize(ULONG) {
    if (pm::System::current()) return NULLHANDLE;
    // Before the host opens its connection, signal descriptor and files.
    pm::hold_closed_standard_streams();
    // A write into a pipe whose reader went (a script's dump into "| head", a display's socket)
    // is an error its writer reports, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    pm::Environment env;
    std::unique_ptr<pm::Host> host = pm::make_host_from_environment(error, env);
    if (!host) {
        std::fprintf(stderr, "%s\n", error.c_str());  // the host's errors name the program
        return NULLHANDLE;
    }
    host->set_icon(pm::program_icon());
    pm::Host* shown = host.get();
    const HAB hab = pm::initialize(std::move(host), env, error);
    if (!hab) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        return hab;
    }
    // Screen readers reach the program: in a page through the document's mirror of its windows;
    // elsewhere over AT-SPI where an accessibility bus can be, the bridge's thread waking the
    // loop through the host when it has work for it.
    std::unique_ptr<pm::a11y::Bridge> bridge = pm::a11y::Bridge::start_aria();
    const pm::a11y::BusEnvironment buses = pm::buses_of(env);
    if (!bridge && pm::a11y::accessibility_bus_possible(buses) && shown->enable_wake())
        bridge = pm::a11y::Bridge::start_atspi([shown] { shown->wake(); }, buses);
    if (bridge) pm::System::current()->set_accessibility_bridge(std::move(bridge));
    return hab;
}
