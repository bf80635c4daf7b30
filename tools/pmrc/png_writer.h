// A colour pointer as an RGBA PNG, for documentation and the desktop icon.
#pragma once

#include "pm/res/color_pointer.h"

#include <filesystem>

namespace pmrc {

// Each pointer pixel becomes scale x scale PNG pixels. A pixel whose AND bit is set is written
// fully transparent (it shows the screen, or inverts it, which a PNG cannot say); every other
// pixel opaque in its colour. Throws CompileError naming the PNG when it cannot be written.
void write_pointer_png(const pm::res::ColorPointer& ptr, int scale, const std::filesystem::path& png);

}  // namespace pmrc
