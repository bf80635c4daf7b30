// PNG files of surfaces, through libpng. A file is written whole or not at all: the image goes
// to a temporary file beside the target, which is renamed over it only when complete.
#pragma once

#include <string>

#include "pm/base/surface.h"

namespace pm {

bool write_png(const Surface& image, const std::string& path, std::string& error);
// Reads an 8-bit RGB or RGBA PNG (alpha is dropped) into image.
bool read_png(const std::string& path, Surface& image, std::string& error);
// Writes text to path whole or not at all, as write_png does.
bool write_file_atomic(const std::string& path, const std::string& text, std::string& error);

}  // namespace pm
