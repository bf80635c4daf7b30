// What both hosts that talk to an X window manager (ours over XCB, SDL's Xlib beneath the SDL
// host) put in their EWMH requests the same way.
#pragma once

#include <cstdint>

#include "pm/host/host.h"

namespace pm {

// _NET_WM_MOVERESIZE's direction of a drag by the given edges (Host::kDragLeft and the rest; all
// four: a move), or kNoMoveResize for none.
inline constexpr uint32_t kNoMoveResize = UINT32_MAX;
constexpr uint32_t moveresize_direction(uint8_t edges) {
    // The corners and edges clockwise from the top left, then a move.
    const bool left = edges & Host::kDragLeft, top = edges & Host::kDragTop, right = edges & Host::kDragRight,
               bottom = edges & Host::kDragBottom;
    if (left && right && top && bottom) return 8;
    if (top) return left ? 0 : right ? 2 : 1;
    if (bottom) return right ? 4 : left ? 6 : 5;
    if (right) return 3;
    if (left) return 7;
    return kNoMoveResize;
}

}  // namespace pm
