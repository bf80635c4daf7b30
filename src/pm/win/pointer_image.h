// Pointers that the window system draws for itself at run time (the drag pointers of the
// palettes, which show the colour or font being dragged), made from an image in memory.
#pragma once

#include <pm/pmdef.h>

#include "pm/res/color_pointer.h"

namespace pm {

// A pointer handle for image at the device scale, owned by the caller (WinDestroyPointer);
// NULLHANDLE when the calling thread has no window system or the image is inconsistent.
HPOINTER create_pointer(const res::ColorPointer& image);

}  // namespace pm
