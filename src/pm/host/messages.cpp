#include "pm/host/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "pm/base/message_text.h"

namespace pm {

const char* program_name() {
    return program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name
                                                                            : "pm";
}

std::string display_name() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return " " + message_text(d);
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) return " " + message_text(w);
    return "";
}

void display_lost(std::string_view why) {
    std::fprintf(stderr, "%s: lost the display%s (%.*s)\n", program_name(), display_name().c_str(),
                 int(why.size()), why.data());
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace pm
