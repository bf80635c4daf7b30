// The window manager's limits on windows and surfaces.
#pragma once

#include <cstdint>

#include "pm/base/limits.h"

namespace pm {

// Largest width or height of any window: keeps every size representable in the 16-bit halves
// of WM_SIZE and bounds what a surface may allocate.
inline constexpr int32_t kMaxWindowExtent = 0x7FFF;
// Largest surface side: a top-level surface covers only its part inside the desktop, and the
// desktop is never larger than this.
inline constexpr int32_t kMaxSurfaceExtent = kMaxDesktopExtent;
// Windows nest at most this deep, and positions are held within +-kMaxWindowPosition, so that a
// window's origin on the desktop, a sum of positions along its ancestors, always fits 32 bits.
inline constexpr int kMaxWindowDepth = 100;
inline constexpr int32_t kMaxWindowPosition = 1 << 23;

}  // namespace pm
