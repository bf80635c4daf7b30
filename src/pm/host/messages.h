// What the hosts say when something cannot work, in one line on stderr, named as the program.
#pragma once

#include <string>
#include <string_view>

namespace pm {

// The program's own name as the user ran it, for the start of a message ("huesampler").
const char* program_name();
struct HostSettings;

// The display host being made speaks to the display the settings name (DISPLAY, else
// WAYLAND_DISPLAY): the messages name it from now on. Each display host's factory says so.
void remember_display(const HostSettings& settings);
// " :0" for that display, "" for none.
std::string display_name();
// The display went away, or our window with it: one line, and the process ends with status 1
// at once. Nothing may touch the display again, so no destructors and no atexit handlers run.
[[noreturn]] void display_lost(std::string_view why);

}  // namespace pm
