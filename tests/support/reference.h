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
// The part r (surface coordinates) of image.
Surface crop(const Surface& image, const Rect& r);

bool write_png(const Surface& image, const std::string& path);
bool read_png(const std::string& path, Surface& image);

}  // namespace pm::test
