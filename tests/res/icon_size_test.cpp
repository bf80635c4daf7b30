// The desktop icon in every size a theme asks for, from the 32x32 pointer art: whole multiples
// repeat pixels, other sizes sample, and no size ever makes a colour the art does not have.
#include "icon_size.h"
#include "pointer_art.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using pm::res::ColorPointer;

// Art from 32 rows of 32 letters, the top row first (see pointer_art.h).
ColorPointer art(const std::vector<std::string>& rows) {
    std::string text = "hotspot 6 6\n";
    for (const std::string& r : rows) text += r + "\n";
    return pmrc::parse_pointer_art(text, "test.ptr.txt");
}

// A square of white with a one-pixel black outline, on transparency: the outline from (4, 4) to
// (27, 27).
ColorPointer outlined_square() {
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (int y = 4; y <= 27; ++y)
        for (int x = 4; x <= 27; ++x) rows[size_t(y)][size_t(x)] = (x == 4 || x == 27 || y == 4 || y == 27) ? 'K' : 'W';
    return art(rows);
}

// The whole art a checkerboard of bright and dark green.
ColorPointer checkerboard() {
    std::vector<std::string> rows(32, std::string(32, 'G'));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x + y) % 2) rows[size_t(y)][size_t(x)] = 'g';
    return art(rows);
}

ColorPointer program_icon() {
    std::ifstream in(std::string(PM_RESOURCES_DIR) + "/shrink.ptr.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return pmrc::parse_pointer_art(text.str(), "shrink.ptr.txt");
}

// A pixel as colour plus the two mask bits, for sets and comparisons.
uint64_t key(const ColorPointer& p, int x, int y) {
    const size_t i = size_t(y) * size_t(p.width) + size_t(x);
    return uint64_t(p.color[i]) | uint64_t(p.and_mask[i]) << 32 | uint64_t(p.xor_mask[i]) << 33;
}

std::set<uint64_t> palette(const ColorPointer& p) {
    std::set<uint64_t> s;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) s.insert(key(p, x, y));
    return s;
}

std::string hex(uint64_t k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%06X%s", unsigned(k & 0xFFFFFF), (k >> 32) & 1 ? " (transparent)" : "");
    return buf;
}

class EveryThemeSize : public ::testing::TestWithParam<int> {};

TEST_P(EveryThemeSize, HasOnlyTheArtsColoursAndIsSquare) {
    const ColorPointer src = program_icon();
    const ColorPointer icon = pmrc::pointer_at_size(src, GetParam());
    ASSERT_EQ(icon.width, GetParam());
    ASSERT_EQ(icon.height, GetParam());
    const std::set<uint64_t> allowed = palette(src);
    for (uint64_t k : palette(icon)) EXPECT_TRUE(allowed.count(k)) << hex(k) << " is not a colour of the art";
}

INSTANTIATE_TEST_SUITE_P(Pixels, EveryThemeSize, ::testing::Values(16, 24, 32, 48, 64, 128, 256),
                         [](const auto& info) { return "Size" + std::to_string(info.param); });

TEST(IconSize, WholeMultiplesRepeatEveryPixel) {
    const ColorPointer src = program_icon();
    for (int factor : {1, 2, 4, 8}) {
        const ColorPointer icon = pmrc::pointer_at_size(src, 32 * factor);
        int differing = 0;
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x) differing += key(icon, x, y) != key(src, x / factor, y / factor);
        EXPECT_EQ(differing, 0) << "at " << factor << " times";
    }
}

TEST(IconSize, LargerSizesTakeThePixelUnderEachCentre) {
    // 48 = 1.5 x 32: icon pixels 0, 1, 2, 3 sit over art pixels 0, 1, 1, 2.
    const ColorPointer src = program_icon();
    const ColorPointer icon = pmrc::pointer_at_size(src, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(key(icon, x, y), key(src, (2 * x + 1) * 32 / 96, (2 * y + 1) * 32 / 96)) << x << ", " << y;
}

TEST(IconSize, SmallerSizesKeepAOnePixelOutline) {
    // At 16 the outline from 4 to 27 falls in icon pixels 2 and 13 (each half outline, half
    // white or half transparent); the tie goes to the outline's black, the darker and opaque one.
    const ColorPointer icon = pmrc::pointer_at_size(outlined_square(), 16);
    const uint64_t black = key(art(std::vector<std::string>(32, std::string(32, 'K'))), 0, 0);
    for (int i = 2; i <= 13; ++i) {
        EXPECT_EQ(hex(key(icon, i, 2)), hex(black)) << "bottom edge at " << i;
        EXPECT_EQ(hex(key(icon, i, 13)), hex(black)) << "top edge at " << i;
        EXPECT_EQ(hex(key(icon, 2, i)), hex(black)) << "left edge at " << i;
        EXPECT_EQ(hex(key(icon, 13, i)), hex(black)) << "right edge at " << i;
    }
    EXPECT_TRUE(icon.and_mask[0]) << "outside the square stays transparent";
    EXPECT_FALSE(icon.and_mask[size_t(8 * 16 + 8)]) << "the middle stays white";
}

TEST(IconSize, AHalvedCheckerboardBecomesItsDarkerShadeNotABlend) {
    const ColorPointer src = checkerboard();
    const std::set<uint64_t> colours = palette(pmrc::pointer_at_size(src, 16));
    ASSERT_EQ(colours.size(), 1u);
    // Pointer row 0 is the art's last row, 31, so (0, 0) is one of the dark pixels.
    EXPECT_EQ(hex(*colours.begin()), hex(key(src, 0, 0))) << "the dark green";
}

}  // namespace
