// A pointer redrawn at another size, for the desktop icon in each size an icon theme asks for.
#pragma once

#include "pm/res/color_pointer.h"

namespace pmrc {

// ptr at size x size pixels, with no colour that ptr does not have (no blending, no blur):
// - a whole multiple of ptr's size repeats each pixel that many times;
// - a larger size takes, for each pixel, the art pixel under its centre;
// - a smaller size takes, for each pixel, the art colour that covers most of its area, ties going
//   to an opaque pixel over a transparent one and then to the darker colour, so that one-pixel
//   outlines survive and a checkerboard becomes its darker shade.
// A pixel is its colour and its AND and XOR bits together. ptr must be square; size from 1 to
// 1024 (anything else is clamped).
pm::res::ColorPointer pointer_at_size(const pm::res::ColorPointer& ptr, int size);

}  // namespace pmrc
