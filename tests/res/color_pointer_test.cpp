// The CI colour-pointer decoder and encoder: a file laid out by hand, round trips, and every header
// field made wrong in turn.
#include "pm/res/color_pointer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using pm::res::ColorPointer;
using pm::res::decode_color_pointer;
using pm::res::encode_color_pointer;

void put16(std::vector<uint8_t>& v, uint16_t x) { v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8)}); }
void put32(std::vector<uint8_t>& v, uint32_t x) { put16(v, uint16_t(x)); put16(v, uint16_t(x >> 16)); }

// A 3 x 2 pointer, hot spot (1, 0), written field by field. Its colour table is its own (entry i is
// red 0xFF - i, green 0x11 * i, blue i), so the test sees that colours come from the file.
//   XOR mask  y=0: 1 0 0   y=1: 0 0 1
//   AND mask  y=0: 0 1 1   y=1: 1 0 0
//   colours   y=0: 1 2 15  y=1: 0 14 3
constexpr size_t kColorHeader = 32, kMonoBits = 106, kColorBits = 122;
std::vector<uint8_t> hand_built() {
    std::vector<uint8_t> f;
    auto header = [&](uint32_t off_bits, uint16_t cy, uint16_t bit_count) {
        f.push_back('C'); f.push_back('I');
        put32(f, 26);           // cbSize
        put16(f, 1);            // xHotspot
        put16(f, 0);            // yHotspot
        put32(f, off_bits);
        put32(f, 12);           // cbFix
        put16(f, 3);            // cx
        put16(f, cy);
        put16(f, 1);            // cPlanes
        put16(f, bit_count);
    };
    header(kMonoBits, 4, 1);
    f.insert(f.end(), {0, 0, 0, 0xFF, 0xFF, 0xFF});
    header(kColorBits, 2, 4);
    for (int i = 0; i < 16; ++i) f.insert(f.end(), {uint8_t(i), uint8_t(0x11 * i), uint8_t(0xFF - i)});
    // Mask rows, bottom up, 4 bytes each: XOR y=0, XOR y=1, AND y=0, AND y=1.
    f.insert(f.end(), {0x80, 0, 0, 0,  0x20, 0, 0, 0,  0x60, 0, 0, 0,  0x80, 0, 0, 0});
    // Colour rows, 4 bits a pixel, leftmost pixel in the high nibble.
    f.insert(f.end(), {0x12, 0xF0, 0, 0,  0x0E, 0x30, 0, 0});
    return f;
}

uint32_t table_color(int i) { return uint32_t(0xFF - i) << 16 | uint32_t(0x11 * i) << 8 | uint32_t(i); }

TEST(ColorPointerDecode, HandBuiltFile) {
    const auto file = hand_built();
    ASSERT_EQ(file.size(), 130u);
    const auto ptr = decode_color_pointer(file);
    ASSERT_TRUE(ptr);
    EXPECT_EQ(ptr->width, 3);
    EXPECT_EQ(ptr->height, 2);
    EXPECT_EQ(ptr->hotspot_x, 1);
    EXPECT_EQ(ptr->hotspot_y, 0);
    EXPECT_EQ(ptr->xor_mask, (std::vector<uint8_t>{1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ptr->and_mask, (std::vector<uint8_t>{0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(ptr->color, (std::vector<uint32_t>{table_color(1), table_color(2), table_color(15),
                                                 table_color(0), table_color(14), table_color(3)}));
}

TEST(ColorPointerDecode, EveryShorterPrefixIsRejected) {
    const auto file = hand_built();
    for (size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(decode_color_pointer(std::span(file).first(n))) << n << " bytes";
}

struct Corruption {
    const char* what;
    size_t offset;
    int width;   // 2 or 4 bytes
    uint32_t value;
};

// Offsets of the fields within a header starting at h.
constexpr size_t kType = 0, kCbSize = 2, kHotX = 6, kHotY = 8, kOffBits = 10, kCbFix = 14, kCx = 18,
                 kCy = 20, kPlanes = 22, kBitCount = 24;
constexpr size_t M = 0, C = kColorHeader;   // the mono and the colour header

const Corruption kCorruptions[] = {
    {"mono type", M + kType, 2, 'B' | 'M' << 8},
    {"mono cbSize", M + kCbSize, 4, 27},
    {"mono hot spot x differs", M + kHotX, 2, 2},
    {"mono hot spot y differs", M + kHotY, 2, 1},
    {"mono bits past the end", M + kOffBits, 4, 120},
    {"mono bits far past the end", M + kOffBits, 4, 0xFFFFFFF0},
    {"mono bits inside the headers", M + kOffBits, 4, 100},
    {"mono bits overlap the colour bits", M + kOffBits, 4, 110},
    {"mono cbFix", M + kCbFix, 4, 40},
    {"mono width differs", M + kCx, 2, 4},
    {"mono height not twice the colour height", M + kCy, 2, 3},
    {"mono planes", M + kPlanes, 2, 2},
    {"mono bit count", M + kBitCount, 2, 4},
    {"colour type", C + kType, 2, 'C' | 'P' << 8},
    {"colour cbSize", C + kCbSize, 4, 0},
    {"colour bits past the end", C + kOffBits, 4, 124},
    {"colour bits overlap the masks", C + kOffBits, 4, kMonoBits + 8},
    {"colour cbFix", C + kCbFix, 4, 64},
    {"colour width differs", C + kCx, 2, 2},
    {"colour height differs", C + kCy, 2, 1},
    {"colour planes", C + kPlanes, 2, 0},
    {"colour bit count 2", C + kBitCount, 2, 2},
    {"colour bit count 24", C + kBitCount, 2, 24},
    {"colour table of 256 entries past the end", C + kBitCount, 2, 8},
};

void poke(std::vector<uint8_t>& f, size_t offset, int width, uint32_t value) {
    for (int i = 0; i < width; ++i) f[offset + i] = uint8_t(value >> (8 * i));
}

TEST(ColorPointerDecode, EachWrongFieldIsRejected) {
    for (const Corruption& c : kCorruptions) {
        auto f = hand_built();
        poke(f, c.offset, c.width, c.value);
        EXPECT_FALSE(decode_color_pointer(f)) << c.what;
    }
}

// Changes that keep the two headers consistent with each other, so that only the check against
// the pointer itself or against the data can catch them.
TEST(ColorPointerDecode, ConsistentButImpossibleSizesAreRejected) {
    struct Case { const char* what; uint16_t cx, cy, hot_x, hot_y; };
    const Case cases[] = {
        {"zero width", 0, 2, 0, 0},
        {"zero height", 3, 0, 1, 0},
        {"hot spot right of the pointer", 3, 2, 3, 0},
        {"hot spot above the pointer", 3, 2, 1, 2},
        {"sizes whose bits would need gigabytes", 0xFFFF, 0x7FFF, 1, 0},
    };
    for (const Case& c : cases) {
        auto f = hand_built();
        for (size_t h : {M, C}) {
            poke(f, h + kCx, 2, c.cx);
            poke(f, h + kCy, 2, h == M ? 2 * c.cy : c.cy);
            poke(f, h + kHotX, 2, c.hot_x);
            poke(f, h + kHotY, 2, c.hot_y);
        }
        EXPECT_FALSE(decode_color_pointer(f)) << c.what;
    }
}

// A pointer whose every pixel differs from its neighbours, over the standard colours.
ColorPointer pattern(int32_t w, int32_t h) {
    ColorPointer p;
    p.width = w;
    p.height = h;
    p.hotspot_x = w - 1;
    p.hotspot_y = h / 2;
    const auto colors = pm::res::standard_pointer_colors();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            p.and_mask.push_back((x * 7 + y * 3) % 5 == 0);
            p.xor_mask.push_back((x + 2 * y) % 3 == 0);
            p.color.push_back(colors[(x * 5 + y * 11) % 16]);
        }
    }
    return p;
}

void expect_same(const ColorPointer& a, const ColorPointer& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.hotspot_x, b.hotspot_x);
    EXPECT_EQ(a.hotspot_y, b.hotspot_y);
    EXPECT_EQ(a.and_mask, b.and_mask);
    EXPECT_EQ(a.xor_mask, b.xor_mask);
    EXPECT_EQ(a.color, b.color);
}

TEST(ColorPointerEncode, PointerOf32x32Is874BytesAndRoundTrips) {
    const auto ptr = pattern(32, 32);
    const auto file = encode_color_pointer(ptr);
    ASSERT_EQ(file.size(), 874u);
    EXPECT_EQ(file[0], 'C');
    EXPECT_EQ(file[1], 'I');
    EXPECT_EQ(file[kColorHeader], 'C');
    EXPECT_EQ(file[kColorHeader + 1], 'I');
    const auto back = decode_color_pointer(file);
    ASSERT_TRUE(back);
    expect_same(*back, ptr);
}

TEST(ColorPointerEncode, OddSizesRoundTripThroughRowPadding) {
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {33, 7}}) {
        const auto ptr = pattern(w, h);
        const auto back = decode_color_pointer(encode_color_pointer(ptr));
        ASSERT_TRUE(back) << w << " x " << h;
        expect_same(*back, ptr);
    }
}

TEST(ColorPointerEncode, OtherColoursBecomeTheNearestStandardOne) {
    auto ptr = pattern(2, 1);
    ptr.color = {0xF01010, 0xC8C8D0};
    const auto back = decode_color_pointer(encode_color_pointer(ptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->color, (std::vector<uint32_t>{0xFF0000, 0xCCCCCC}));
}

TEST(ColorPointerEncode, PointersThatCannotBeWrittenGiveNothing) {
    struct Case { const char* what; void (*spoil)(ColorPointer&); };
    const Case cases[] = {
        {"zero width", [](ColorPointer& p) { p = pattern(0, 4); }},
        {"negative height", [](ColorPointer& p) { p = pattern(4, 0); p.height = -4; }},
        {"height whose masks exceed 16 bits", [](ColorPointer& p) { p = pattern(1, 0x8000); p.hotspot_x = 0; }},
        {"short AND mask", [](ColorPointer& p) { p.and_mask.pop_back(); }},
        {"long XOR mask", [](ColorPointer& p) { p.xor_mask.push_back(0); }},
        {"short colours", [](ColorPointer& p) { p.color.clear(); }},
        {"hot spot left of the pointer", [](ColorPointer& p) { p.hotspot_x = -1; }},
        {"hot spot above the pointer", [](ColorPointer& p) { p.hotspot_y = 4; }},
    };
    for (const Case& c : cases) {
        auto ptr = pattern(4, 4);
        c.spoil(ptr);
        EXPECT_TRUE(encode_color_pointer(ptr).empty()) << c.what;
    }
}

}  // namespace
