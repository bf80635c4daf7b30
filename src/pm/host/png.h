// PNG files of surfaces, through libpng. A file is written whole or not at all (the image is
// encoded in memory first, then written as base/output_file.h writes files).
#pragma once

#include <string>

#include "pm/base/surface.h"

namespace pm {

bool write_png(const Surface& image, const std::string& path, std::string& error);
// The PNG file of image, in memory.
bool encode_png(const Surface& image, std::string& bytes, std::string& error);
// Reads an 8-bit RGB or RGBA PNG (alpha is dropped) into image.
bool read_png(const std::string& path, Surface& image, std::string& error);

}  // namespace pm
