// Surfaces: every pixel is the fill colour after each resize, whether the surface kept its block
// or took a new one, and copies own their pixels.
#include <gtest/gtest.h>

#include "pm/base/surface.h"

namespace pm::test {
namespace {

constexpr uint32_t kScribble = 0xDEADBE;

// Pixels other than want, as "x,y" of the first one, or "" when there is none.
std::string first_other(const Surface& s, uint32_t want) {
    for (int32_t y = 0; y < s.height(); ++y)
        for (int32_t x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != want) return std::to_string(x) + "," + std::to_string(y);
    return "";
}

TEST(Surface, EveryResizeLeavesOnlyTheFillWhateverWasThere) {
    struct Step {
        int32_t width, height;
        uint32_t fill;
    };
    // From 40x30: smaller within the block, smaller than half of it, larger, larger again (a new
    // block with room to grow) and into that room, empty, negative, back from empty; black and a
    // colour each way.
    const Step steps[] = {{40, 30, 0},      {30, 30, 0x123456}, {30, 25, 0},        {4, 3, 0},
                          {4, 3, 0x00FF00}, {64, 48, 0},        {64, 48, 0xFFFFFF}, {70, 50, 0x0000FF},
                          {72, 60, 0},      {72, 60, 0x00FF00}, {0, 48, 0},         {-5, 7, 0x0000FF},
                          {9, 9, 0},        {9, 9, 0xABCDEF}};
    // Once as most surfaces do, once keeping the block however small the surface gets.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeping its block" : "giving back its block");
        Surface s(40, 30);
        s.set_keep_block(keep);
        EXPECT_EQ(first_other(s, 0), "");
        for (const Step& step : steps) {
            s.fill(s.bounds(), kScribble);
            s.resize(step.width, step.height, step.fill);
            EXPECT_EQ(s.width(), std::max(step.width, 0));
            EXPECT_EQ(s.height(), std::max(step.height, 0));
            EXPECT_EQ(s.empty(), step.width <= 0 || step.height <= 0);
            EXPECT_EQ(first_other(s, step.fill), "") << step.width << "x" << step.height << " fill " << step.fill;
        }
    }
}

TEST(Surface, ACopyOwnsItsPixelsAndAMoveLeavesTheSourceEmpty) {
    Surface a(3, 2, 7);
    Surface b = a;
    b.set_pixel(0, 0, 1);
    EXPECT_EQ(a.pixel(0, 0), 7u);
    EXPECT_EQ(b.pixel(2, 1), 7u);
    EXPECT_NE(a.data(), b.data());

    Surface c = std::move(b);
    EXPECT_EQ(c.pixel(0, 0), 1u);
    EXPECT_TRUE(b.empty());
    b = c;  // a moved-from surface takes pixels again
    EXPECT_EQ(b.pixel(0, 0), 1u);
    c = Surface();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(b.pixel(0, 0), 1u);
    const Surface& itself = b;
    b = itself;  // assigned to itself, a surface keeps its pixels
    EXPECT_EQ(b.pixel(0, 0), 1u);
}

TEST(Surface, AViewDrawsOnItsImageUntilItTakesItsPixelsBack) {
    Surface image(8, 6, 0xD);
    Surface v(3, 2, 0x1);
    v.view_of(image, {2, 1, 6, 4});
    ASSERT_TRUE(v.is_view());
    EXPECT_EQ(v.width(), 4);
    EXPECT_EQ(v.height(), 3);
    EXPECT_EQ(v.stride(), 8u);
    EXPECT_EQ(v.pixel(0, 0), 0xDu) << "a view shows the image, not what the surface held";
    v.fill({1, 1, 3, 2}, 0x5);
    EXPECT_EQ(image.pixel(3, 2), 0x5u);
    EXPECT_EQ(image.pixel(5, 2), 0xDu);
    // A copy and a move: the copy has pixels of its own, the moved view is still one.
    Surface copy = v;
    EXPECT_FALSE(copy.is_view());
    Surface moved = std::move(v);
    ASSERT_TRUE(moved.is_view());
    moved.set_pixel(0, 0, 0x6);
    EXPECT_EQ(image.pixel(2, 1), 0x6u);
    EXPECT_EQ(copy.pixel(0, 0), 0xDu);
    EXPECT_EQ(copy.pixel(1, 1), 0x5u);
    // Its own again: the pixels it showed stay, and the image is left alone.
    moved.own();
    EXPECT_FALSE(moved.is_view());
    moved.set_pixel(1, 1, 0x7);
    EXPECT_EQ(moved.pixel(0, 0), 0x6u);
    EXPECT_EQ(moved.pixel(1, 1), 0x7u);
    EXPECT_EQ(moved.pixel(3, 2), 0xDu);
    EXPECT_EQ(image.pixel(3, 2), 0x5u);
    // A view again, then its own again in the block it kept: the pixels are the image's; a view
    // sized within that block is the fill only, and leaves the image alone.
    moved.view_of(image, {4, 2, 8, 5});
    image.set_pixel(5, 3, 0x8);
    moved.own();
    EXPECT_FALSE(moved.is_view());
    EXPECT_EQ(moved.pixel(1, 1), 0x8u);
    EXPECT_EQ(moved.pixel(0, 0), image.pixel(4, 2));
    moved.set_pixel(1, 1, 0x4);
    EXPECT_EQ(image.pixel(5, 3), 0x8u);
    moved.view_of(image, {4, 2, 8, 5});
    const uint32_t corner = image.pixel(4, 2);
    moved.resize(4, 2, 0x3);
    EXPECT_FALSE(moved.is_view());
    EXPECT_EQ(first_other(moved, 0x3), "");
    EXPECT_EQ(image.pixel(5, 3), 0x8u);
    EXPECT_EQ(image.pixel(4, 2), corner);
    // Sized again, a view takes a block of its own.
    Surface w;
    w.view_of(image, {0, 0, 2, 2});
    w.resize(5, 5, 0x9);
    EXPECT_FALSE(w.is_view());
    EXPECT_EQ(first_other(w, 0x9), "");
    EXPECT_EQ(image.pixel(0, 0), 0xDu);
}

}  // namespace
}  // namespace pm::test
