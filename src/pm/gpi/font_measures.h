// What making a font at a pixel size measures with hinted glyph loads: the advance of every byte
// and the heights taken from 'x', 'd' and 'p'.
#pragma once

#include <array>
#include <cstdint>

namespace pm::gpi {

struct FontMeasures {
    std::array<int32_t, 256> advances{};
    int32_t x_height = 0, lowercase_ascent = 0, lowercase_descent = 0;
    bool operator==(const FontMeasures&) const = default;
};

}  // namespace pm::gpi
