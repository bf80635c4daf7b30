// A colour pointer as an RGBA PNG, for documentation and the desktop icon.
#pragma once

#include "pm/res/color_pointer.h"

#include <string>

namespace pmrc {

// Each pointer pixel becomes scale x scale PNG pixels. A pixel whose AND bit is set is written
// fully transparent (it shows the screen, or inverts it, which a PNG cannot say); every other
// pixel opaque in its colour. Returns the PNG file's bytes; throws CompileError naming png
// when it cannot be encoded.
std::string pointer_png(const pm::res::ColorPointer& ptr, int scale, const std::string& png);

}  // namespace pmrc
