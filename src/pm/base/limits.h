// Limits that more than one layer checks against: the desktop a host may show and the device
// scale it may choose. Each is defined here once.
#pragma once

#include <cstdint>

namespace pm {

// Largest desktop side in pixels, and so the largest side of any surface: a top-level surface
// covers only its part inside the desktop.
inline constexpr int32_t kMaxDesktopExtent = 8192;
// Device scale: a whole factor from 1 to this.
inline constexpr int32_t kMaxDeviceScale = 8;

}  // namespace pm
