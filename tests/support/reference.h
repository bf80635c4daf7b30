// Reference images: a rendered surface compared exactly with a PNG under tests/reference/. On a
// mismatch, NAME.out.png (what was drawn), NAME.ref.png (the reference) and an amplified
// NAME.diff.png are written to the build's test-output directory for a person to look at. A
// missing reference fails; it is never created silently (run with PM_UPDATE_REFERENCES=1 to
// write it, then look at it before committing it).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "pm/base/surface.h"

namespace pm::test {

::testing::AssertionResult matches_reference(const Surface& image, const std::string& name);

// Where two surfaces of one size differ: each region of differing pixels (touching each other,
// diagonals included) on a line of its own, with its rectangle, how many of its pixels differ and
// the first of them with both colours in hex, e.g.
//   (12, 40)-(19, 47): 64 pixels differ, at (12, 40) 0xC0C0C0, want 0x888888
// The largest max_lines regions are listed, then how many more there are. Empty when they agree.
std::string differing_regions(const Surface& got, const Surface& want, size_t max_lines = 12);
// Success when got and want have the same size and pixels; else the regions that differ.
::testing::AssertionResult same_pixels(const Surface& got, const Surface& want);
// The part r (surface coordinates) of image.
Surface crop(const Surface& image, const Rect& r);

bool write_png(const Surface& image, const std::string& path);
bool read_png(const std::string& path, Surface& image);

}  // namespace pm::test
