// The composition root: the one place that knows every layer. It makes a world from a host and
// the window system's own classes (ctl), and picks the host the environment asks for.
#pragma once

#include <memory>
#include <string>

#include <pm/pmdef.h>

#include "pm/host/host.h"

namespace pm {

// Makes a System for the calling thread with host and the window system's own classes, as
// WinInitialize does with the host the environment asks for. NULLHANDLE with error set on
// failure (the thread has one already, or the system font cannot be had).
HAB initialize(std::unique_ptr<Host> host, std::string& error);

}  // namespace pm
