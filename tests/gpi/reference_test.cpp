// One reference image of everything a presentation space draws: lines in every direction, the
// rounded button outlines and bodies of the heights the program uses, circles, boxes, text and
// the system pointers. Any change in rasterisation, glyph rendering or blending shows here.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "canvas.h"
#include "pm/gpi/pointer.h"
#include "support/reference.h"

namespace pm::gpi::test {
namespace {

FIXED fixed(int degrees) { return FIXED(degrees) << 16; }

// A shaded button body and outline, both ends rounded, drawn the way the button draws them.
void draw_button(PresentationSpace& ps, int32_t W, int32_t H, uint32_t base) {
    const LONG r = H / 2, R = W - 1, T = H - 1, cu = H % 2 == 0 ? r - 1 : r;
    ps.fill_rect({0, 0, W, H}, 0xCCCCCC);
    ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
    for (LONG y = 1; y < H; ++y) {
        auto ch = [&](int shift) { return LONG((base >> shift) & 0xFF) * (H + y) / 2 / H; };
        ps.set_color((ch(16) << 16) | (ch(8) << 8) | ch(0));
        const LONG s = LONG(std::sqrt(double((H - y) * y)));
        ps.move({r - s, y});
        ps.line({W - r + s, y});
    }
    ps.move({r, 0});
    ps.set_color(0x888888);
    ps.line({R - r, 0});
    ps.set_arc_params({r, r, 0, 0});
    ps.partial_arc({R - r, r}, 0x10000, fixed(270), fixed(90));
    ps.partial_arc({R - r, cu}, 0x10000, fixed(0), fixed(45));
    ps.set_color(0xFFFFFF);
    ps.partial_arc({R - r, cu}, 0x10000, fixed(45), fixed(45));
    ps.move({R - r, T});
    ps.line({r, T});
    ps.partial_arc({r, cu}, 0x10000, fixed(90), fixed(90));
    ps.partial_arc({r, r}, 0x10000, fixed(180), fixed(45));
    ps.set_color(0x888888);
    ps.partial_arc({r, r}, 0x10000, fixed(225), fixed(45));
}

TEST(Reference, PrimitivesLookAsTheyDid) {
    Surface s(320, 200, 0xCCCCCC);
    const Font& font = test_fonts().system_font();
    auto ps_at = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        return PresentationSpace(&s, {x, y}, Region(Rect::from_size(x, y, w, h)), &font);
    };
    {  // a star of lines
        PresentationSpace ps = ps_at(4, 4, 80, 80);
        for (int a = 0; a < 360; a += 15) {
            ps.set_color(a / 15 % 14 + 1);  // every colour but the background's
            ps.move({40, 40});
            ps.line({LONG(40 + std::lround(36 * std::cos(a * std::numbers::pi / 180))), LONG(40 + std::lround(36 * std::sin(a * std::numbers::pi / 180)))});
        }
    }
    int32_t x = 90;
    for (int32_t h : {5, 6, 20, 36}) {
        PresentationSpace ps = ps_at(x, 4, 2 * h + 20, h);
        draw_button(ps, 2 * h + 20, h, 0xCC6633);
        x += 2 * h + 24;
    }
    {  // circles, boxes
        PresentationSpace ps = ps_at(90, 46, 220, 40);
        for (auto [cx, r] : {std::pair<LONG, LONG>{10, 3}, {30, 8}, {70, 15}, {105, 2}}) {
            ps.set_arc_params({r, r, 0, 0});
            ps.move({cx, 20});
            ps.set_color(CLR_DARKBLUE);
            ps.full_arc(DRO_OUTLINE, 0x10000);
        }
        ps.set_color(CLR_DARKGREEN);
        ps.move({130, 4});
        ps.box(DRO_FILL, {160, 34}, 12, 12);
        ps.set_color(CLR_RED);
        ps.move({170, 4});
        ps.box(DRO_OUTLINE, {210, 34}, 0, 0);
    }
    {  // text in three colours and a halftoned line
        PresentationSpace ps = ps_at(4, 90, 312, 60);
        ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
        ps.set_color(0x000000);
        ps.char_string_at({4, 44}, "Red: 204 Green: 204 Blue: 204");
        ps.set_color(0x888888);
        ps.char_string_at({4, 26}, "About HueSampler ... <  >  OK");
        ps.set_color(0x0000C0);
        ps.char_string_at({4, 8}, "Gradient \xE9\xE8\xFC \xC4 (Latin-1)", true);
    }
    {  // the system pointers over a split background
        PresentationSpace bg = ps_at(4, 152, 312, 44);
        bg.fill_rect({0, 0, 156, 44}, 0xFFFFFF);
        bg.fill_rect({156, 0, 312, 44}, 0x000000);
        int32_t px = 8;
        for (LONG id : {SPTR_ARROW, SPTR_TEXT, SPTR_WAIT, SPTR_MOVE, SPTR_SIZEWE, SPTR_SIZENS, SPTR_SIZENWSE,
                        SPTR_SIZENESW, SPTR_APPICON}) {
            make_system_pointer(id, 1)->draw(s, {px, 158}, Region(s.bounds()), false);
            px += 34;
        }
    }
    EXPECT_TRUE(pm::test::matches_reference(s, "gpi_primitives"));
}

}  // namespace
}  // namespace pm::gpi::test
