#include "pm/host/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "pm/base/message_text.h"
#include "pm/host/settings.h"

namespace pm {

const char* program_name() {
    return program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name
                                                                            : "pm";
}

namespace {

std::mutex g_display_mutex;
std::string g_display;  // guarded by g_display_mutex

}  // namespace

void remember_display(const HostSettings& settings) {
    const std::lock_guard lock(g_display_mutex);
    g_display = !settings.env.x_display.empty() ? settings.env.x_display : settings.env.wayland_display;
}

std::string display_name() {
    const std::lock_guard lock(g_display_mutex);
    return g_display.empty() ? std::string() : " " + message_text(g_display);
}

void display_lost(std::string_view why) {
    std::fprintf(stderr, "%s: lost the display%s (%.*s)\n", program_name(), display_name().c_str(),
                 int(why.size()), why.data());
    // _Exit need not flush stdio buffers, so text already printed to stdout could be lost without
    // this.
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace pm
