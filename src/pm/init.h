// The composition root: the one place that knows every layer. It makes a world from a host and
// the window system's own classes (ctl), and picks the host the environment asks for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <pm/pmdef.h>

#include "pm/host/host.h"
#include "pm/host/settings.h"

namespace pm {

// Makes a System for the calling thread with host and the window system's own classes, as
// WinInitialize does with the host the environment asks for. NULLHANDLE with error set on
// failure (the thread has one already, or the system font cannot be had).
HAB initialize(std::unique_ptr<Host> host, std::string& error);
// The same with what the environment says already read (read_environment, pm/host/settings.h):
// the composition root hands each layer its part (the palette's directory, the font finder's
// cache and what validates it).
HAB initialize(std::unique_ptr<Host> host, const Environment& env, std::string& error);

// The icon a host shows for the program on the user's desktop, at one and two times its size:
// the program's pointer resource kProgramIconId (the art its desktop entry names), else the
// window system's application icon.
std::vector<PointerImage> program_icon();

}  // namespace pm
