// The 16 standard colours: the default colour table of a presentation space (CLR_WHITE 0 to
// CLR_PALEGRAY 15) and the palette of a 4-bit colour pointer.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pm {

inline constexpr std::array<uint32_t, 16> kStandardColors = {
    0xFFFFFF,   // CLR_BACKGROUND (white)
    0x0000FF,   // CLR_BLUE
    0xFF0000,   // CLR_RED
    0xFF00FF,   // CLR_PINK
    0x00FF00,   // CLR_GREEN
    0x00FFFF,   // CLR_CYAN
    0xFFFF00,   // CLR_YELLOW
    0x000000,   // CLR_NEUTRAL (black)
    0x808080,   // CLR_DARKGRAY
    0x000080,   // CLR_DARKBLUE
    0x800000,   // CLR_DARKRED
    0x800080,   // CLR_DARKPINK
    0x008000,   // CLR_DARKGREEN
    0x008080,   // CLR_DARKCYAN
    0x808000,   // CLR_BROWN
    0xCCCCCC,   // CLR_PALEGRAY
};

inline std::span<const uint32_t, 16> standard_colors() { return kStandardColors; }

}  // namespace pm
