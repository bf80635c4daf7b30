// Pointers: the three kinds of pixel, halftoning, scaling, clipping and the system pointers.
#include <gtest/gtest.h>

#include "canvas.h"
#include "pm/gpi/pointer.h"
#include "pm/res/color_pointer.h"
#include "support/reference.h"

namespace pm::gpi::test {
namespace {

// Builds small pointer images by hand, turns them into Pointer objects with from_image, and checks
// them either by drawing on a surface and comparing it with one painted by hand, or by reading
// kind and color pixel by pixel. The pointers from make_system_pointer are judged by counts of
// black, white and transparent pixels, by hot spot and by symmetry, not by exact shapes. Surfaces
// start filled with this colour, whose channels all differ, so pixels that are left alone,
// inverted or drawn can be told apart.
constexpr uint32_t kUnder = 0x204060;

// 3 x 2, bottom row first: colour red, transparent, inverted / colour green, colour blue,
// transparent (with a colour that must not show). Hot spot (1, 1).
res::ColorPointer sample() {
    res::ColorPointer p;
    p.width = 3;
    p.height = 2;
    p.hotspot_x = 1;
    p.hotspot_y = 1;
    // Entry y * width + x of both masks decides a pixel's kind: and 0 shows the colour, and 1 with
    // xor 0 is transparent, and 1 with xor 1 inverts. Entry 2, pixel (2, 0), has 1 and 1, so it
    // inverts.
    p.and_mask = {0, 1, 1, 0, 0, 1};
    p.xor_mask = {0, 0, 1, 0, 0, 0};
    p.color = {0xFF0000, 0x777777, 0x777777, 0x00FF00, 0x0000FF, 0xABCDEF};
    return p;
}

Surface under(int32_t w, int32_t h) { return Surface(w, h, kUnder); }

TEST(Pointer, ColourTransparentAndInvertedPixels) {
    auto ptr = Pointer::from_image(sample(), 1);
    ASSERT_TRUE(ptr);
    EXPECT_EQ(ptr->width(), 3);
    EXPECT_EQ(ptr->height(), 2);
    EXPECT_EQ(ptr->hotspot(), (Point{1, 1}));
    Surface s = under(6, 5);
    // The position is where the pointer's lower-left pixel lands, and the hot spot is not
    // subtracted: pixel (0, 0) appears at (2, 1) although the hot spot is (1, 1).
    ptr->draw(s, {2, 1}, Region(s.bounds()), false);
    Surface want = under(6, 5);  // untouched around the pointer
    want.set_pixel(2, 1, 0xFF0000);
    want.set_pixel(4, 1, kUnder ^ 0xFFFFFFu);  // inverted: each channel c becomes 255 - c
    want.set_pixel(2, 2, 0x00FF00);
    want.set_pixel(3, 2, 0x0000FF);
    // (3, 1) and (4, 2) are transparent and keep what is under them.
    EXPECT_TRUE(pm::test::same_pixels(s, want));
}

TEST(Pointer, HalftoneDrawsTheCheckerboardThatHoldsTheLowerLeftPixel) {
    res::ColorPointer solid;
    solid.width = solid.height = 4;
    solid.and_mask.assign(16, 0);
    solid.xor_mask.assign(16, 0);
    solid.color.assign(16, 0x000000);
    auto ptr = Pointer::from_image(solid, 1);
    ASSERT_TRUE(ptr);
    // The starts have coordinate sums 0, 1 and 5. A checkerboard tied to the surface would fail at
    // the odd ones; the pattern must move with the pointer.
    for (Point at : {Point{0, 0}, Point{1, 0}, Point{3, 2}}) {
        Surface s = under(8, 8);
        ptr->draw(s, at, Region(s.bounds()), true);
        Surface want = under(8, 8);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                if ((x + y) % 2 == 0) want.set_pixel(at.x + x, at.y + y, 0x000000);
        EXPECT_TRUE(pm::test::same_pixels(s, want)) << "at (" << at.x << ", " << at.y << ")";
    }
}

TEST(Pointer, ScaleReplicatesEachPixelIntoABlock) {
    auto ptr = Pointer::from_image(sample(), 2);
    ASSERT_TRUE(ptr);
    EXPECT_EQ(ptr->width(), 6);
    EXPECT_EQ(ptr->height(), 4);
    EXPECT_EQ(ptr->hotspot(), (Point{2, 2}));
    auto one = Pointer::from_image(sample(), 1);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            // Integer division finds the source pixel of each block: (5, 3) comes from (2, 1).
            EXPECT_EQ(ptr->kind(x, y), one->kind(x / 2, y / 2));
            if (ptr->kind(x, y) == Pointer::Kind::Color) {
                EXPECT_EQ(ptr->color(x, y), one->color(x / 2, y / 2));
            }
        }
}

TEST(Pointer, DrawsOnlyInsideTheClipAndTheSurface) {
    res::ColorPointer solid;
    solid.width = solid.height = 4;
    solid.and_mask.assign(16, 0);
    solid.xor_mask.assign(16, 0);
    solid.color.assign(16, 0x000000);
    auto ptr = Pointer::from_image(solid, 1);
    Surface s = under(5, 5);
    // Rectangles exclude their upper ends, so the clip holds columns 0 to 2.
    Region clip(Rect{0, 0, 3, 5});
    ptr->draw(s, {-2, 2}, clip, false);  // hangs off the left and the top
    // Covers columns 4 to 7 and rows -3 to 0. Pixel (4, 0) is on the surface, so only the clip
    // keeps it unpainted.
    ptr->draw(s, {4, -3}, clip, false);  // outside the clip
    Surface want = under(5, 5);
    // The first draw covers columns -2 to 1 and rows 2 to 5; the surface cuts this to columns 0
    // and 1 and rows 2 to 4.
    for (int32_t y = 2; y < 5; ++y)
        for (int32_t x = 0; x < 2; ++x) want.set_pixel(x, y, 0x000000);
    EXPECT_TRUE(pm::test::same_pixels(s, want));
}

TEST(Pointer, InconsistentImagesAreRefused) {
    // Each call spoils one thing in a fresh sample that is otherwise accepted at scale 1, so a
    // refusal can only come from that change.
    auto with = [](auto change) {
        res::ColorPointer p = sample();
        change(p);
        return Pointer::from_image(p, 1) != nullptr;
    };
    EXPECT_FALSE(with([](res::ColorPointer& p) { p.width = 0; }));
    EXPECT_FALSE(with([](res::ColorPointer& p) { p.height = -2; }));
    EXPECT_FALSE(with([](res::ColorPointer& p) { p.and_mask.pop_back(); }));
    EXPECT_FALSE(with([](res::ColorPointer& p) { p.color.push_back(0); }));
    // With a width of 3 the last valid column is 2, so this is the first value out of range.
    EXPECT_FALSE(with([](res::ColorPointer& p) { p.hotspot_x = 3; }));
    EXPECT_FALSE(with([](res::ColorPointer& p) { p.hotspot_y = -1; }));
    EXPECT_FALSE(Pointer::from_image(sample(), 0));
    EXPECT_FALSE(Pointer::from_image(sample(), 9));
}

TEST(SystemPointers, EachIsAnOutlinedShapeWithItsHotSpotInside) {
    for (LONG id : {SPTR_ARROW, SPTR_TEXT, SPTR_WAIT, SPTR_SIZE, SPTR_MOVE, SPTR_SIZENWSE, SPTR_SIZENESW, SPTR_SIZEWE,
                    SPTR_SIZENS, SPTR_APPICON}) {
        SCOPED_TRACE(id);
        for (int32_t scale : {1, 2}) {
            auto p = make_system_pointer(id, scale);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->width(), 32 * scale);
            EXPECT_EQ(p->height(), 32 * scale);
            int black = 0, white = 0, clear = 0;
            for (int32_t y = 0; y < p->height(); ++y)
                for (int32_t x = 0; x < p->width(); ++x) {
                    // Transparency is tested first, since the colour stored for a transparent
                    // pixel means nothing.
                    if (p->kind(x, y) == Pointer::Kind::Transparent) ++clear;
                    else if (p->color(x, y) == 0x000000) ++black;
                    else if (p->color(x, y) == 0xFFFFFF) ++white;
                }
            EXPECT_GT(black, 10);
            EXPECT_GT(white, 10);
            EXPECT_GT(clear, 100);
            EXPECT_NE(p->kind(p->hotspot().x, p->hotspot().y), Pointer::Kind::Transparent);
        }
    }
    // The arrow points at its hot spot: the top-left corner.
    auto arrow = make_system_pointer(SPTR_ARROW, 1);
    EXPECT_LE(arrow->hotspot().x, 2);
    // Rows count upwards from 0 to 31, so 29 and above are the top three.
    EXPECT_GE(arrow->hotspot().y, 29);
    EXPECT_FALSE(make_system_pointer(0, 1));
    EXPECT_FALSE(make_system_pointer(99, 1));
    EXPECT_FALSE(make_system_pointer(SPTR_ARROW, 0));
}

TEST(SystemPointers, ResizeArrowsAreMirrorsOfEachOther) {
    auto we = make_system_pointer(SPTR_SIZEWE, 1);
    auto nwse = make_system_pointer(SPTR_SIZENWSE, 1), nesw = make_system_pointer(SPTR_SIZENESW, 1);
    int same_we = 0, same_diag = 0, shown = 0;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            if (we->kind(x, y) != Pointer::Kind::Transparent) ++shown;
            same_we += we->kind(x, y) == we->kind(31 - x, y);
            same_diag += nwse->kind(x, y) == nesw->kind(31 - x, y);
        }
    // A blank pointer would be perfectly symmetric, so enough visible pixels are required first.
    EXPECT_GT(shown, 50);
    // A mismatched pair is counted twice here, at x and at 31 - x, so 64 allows one such pair per
    // row.
    EXPECT_GE(same_we, 32 * 32 - 64);    // left-right symmetric, give or take a column
    EXPECT_GE(same_diag, 32 * 32 - 64);  // one diagonal is the other mirrored
}

}  // namespace
}  // namespace pm::gpi::test
