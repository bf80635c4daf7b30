// Pointer art: a colour pointer drawn as text.
//
//   # a comment line (lines starting with '#' and blank lines are ignored)
//   hotspot 6 6          the hot spot: x from the left, y from the bottom (PM coordinates)
//   32 lines of 32 characters, the top row first, one character per pixel:
//
//   .  transparent
//   W  white         (CLR_BACKGROUND)     L  pale grey   (CLR_PALEGRAY)
//   D  dark grey     (CLR_DARKGRAY)       K  black       (CLR_NEUTRAL)
//   B  blue          b  dark blue         R  red         r  dark red
//   P  pink          p  dark pink         G  green       g  dark green
//   C  cyan          c  dark cyan         Y  yellow      y  brown (dark yellow)
//
// A capital is the bright shade and its small letter the dark shade of the same colour.
#pragma once

#include "pm/res/color_pointer.h"

#include <optional>
#include <string>

namespace pmrc {

constexpr int kArtSize = 32;   // the system pointer size: SV_CXPOINTER x SV_CYPOINTER at scale 1

// The colour index (into pm::res::standard_pointer_colors()) of an art letter; nullopt for any
// other character, including '.'.
std::optional<int> art_color_index(char letter);

// Throws CompileError naming file and line for a wrong character, a row of the wrong length, the
// wrong number of rows, or a missing, repeated or out-of-range hot spot.
pm::res::ColorPointer parse_pointer_art(const std::string& text, const std::string& file);

}  // namespace pmrc
