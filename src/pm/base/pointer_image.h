// A mouse pointer as a host shows it: a plain ARGB image with a hot spot. The window system's
// pointers (gpi::Pointer) can invert what lies under them; a host cursor cannot, so an inverting
// pixel arrives here as opaque black.
#pragma once

#include <cstdint>
#include <vector>

#include "pm/base/geometry.h"

namespace pm {

struct PointerImage {
    int32_t width = 0;
    int32_t height = 0;
    // From the image's lower-left pixel, as everything in the window system counts.
    Point hotspot;
    // 0xAARRGGBB, row 0 at the bottom: alpha 0 is transparent, 0xFF opaque.
    std::vector<uint32_t> pixels;

    uint32_t pixel(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

}  // namespace pm
