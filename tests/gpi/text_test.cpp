// Text: fonts and their metrics, text boxes, drawing and blending, and WinDrawText's layout.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/colour.h"

#include "canvas.h"
#include "pm/gpi/draw_text.h"

namespace pm::gpi::test {
namespace {

// Checks text from the font up: cache lookup and metrics, glyph bitmaps, text boxes, drawing
// through a presentation space, then line layout and draw_text. Most tests share this one system
// font. Drawn text is checked through the box around its ink, or pixel by pixel against blending
// worked out in the test itself. Rows count upwards, so an ascender is added to the baseline and a
// descender subtracted. The last test changes the environment and therefore creates its font cache
// in a separate process.
const Font& sys_font() { return test_fonts().system_font(); }

struct InkBox {
    // The box starts inside out, with ends far beyond the canvases used here, so the first pixel
    // replaces all four and a box that met no pixel still reports empty.
    int32_t x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);  // inclusive
    bool empty() const { return x1 < x0; }
};

InkBox ink_of(const Canvas& c) {
    InkBox b;
    for (auto [x, y] : c.drawn()) {
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    }
    return b;
}

TEST(Fonts, SystemFontHasALineOfAbout16PixelsAndConsistentMetrics) {
    const Font& f = sys_font();
    const FONTMETRICS& m = f.metrics();
    EXPECT_EQ(m.lMaxBaselineExt, m.lMaxAscender + m.lMaxDescender);
    EXPECT_GE(m.lMaxBaselineExt, 14);
    EXPECT_LE(m.lMaxBaselineExt, 18);
    EXPECT_GT(m.lMaxDescender, 0);
    EXPECT_EQ(m.lEmHeight, f.pixel_size());
    EXPECT_GT(m.lAveCharWidth, 0);
    EXPECT_GE(m.lMaxCharInc, m.lAveCharWidth);
    EXPECT_GT(m.lXHeight, 0);
    EXPECT_LT(m.lXHeight, m.lMaxAscender);
    EXPECT_GT(std::strlen(m.szFacename), 0u);
    // Strictly less, because the terminating null must fit in the FACESIZE characters too.
    EXPECT_LT(std::strlen(m.szFacename), size_t(FACESIZE));
    EXPECT_EQ(std::string(m.szFamilyname), f.family());
    // The metric is in tenths of a point, the font's own size in whole points.
    EXPECT_EQ(m.sNominalPointSize, f.point_size() * 10);
    EXPECT_EQ(f.advance('W'), f.glyph('W').advance);
    // Widths are plain sums of advances. A and V are a classic kerning pair, so any kerning would
    // show here.
    EXPECT_EQ(f.text_width("AVA"), 2 * f.advance('A') + f.advance('V'));
}

TEST(Fonts, DeviceScaleMultipliesTheSystemFont) {
    std::string error;
    std::unique_ptr<FontCache> twice = FontCache::create(2, error);
    ASSERT_TRUE(twice) << error;
    const int32_t one = sys_font().metrics().lMaxBaselineExt;
    const int32_t two = twice->system_font().metrics().lMaxBaselineExt;
    // Line heights are whole pixels rounded at each size, so doubling is not exact: a line of 16
    // may become anything from 29 to 35.
    EXPECT_GE(two, 2 * one - 3);
    EXPECT_LE(two, 2 * one + 3);
    EXPECT_EQ(twice->system_font().metrics().sXDeviceRes, 192);
}

TEST(Fonts, FindTakesPointsDotFaceAndFallsBackToTheSystemFace) {
    FontCache& fc = test_fonts();
    const Font* helv = fc.find("10.Helv");
    ASSERT_TRUE(helv);
    // 10 * 96 / 72 is 13.33, which becomes 13; the 9 point fonts below give exactly 12.
    EXPECT_EQ(helv->pixel_size(), 13);  // 10 points at 96 dpi
    EXPECT_EQ(helv->family(), sys_font().family());
    EXPECT_EQ(fc.find("10.Helv"), helv);  // cached, the same font
    const Font* nine = fc.find("9.WarpSans");
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->pixel_size(), 12);
    const Font* bold = fc.find("9.WarpSans Bold");
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->pixel_size(), 12);
    EXPECT_NE(bold, nine);
    EXPECT_NE(bold->face_name().find("Bold"), std::string::npos) << bold->face_name();

    // In order: nothing at all, no size, no dot, no face, no size before the dot, sizes out of
    // range below and above, a size that does not start with a digit, and a huge number. A
    // malformed name gives null, while a well-formed one with an unknown face falls back.
    for (const char* bad : {"", "Helv", "10", "10.", ".Helv", "0.Helv", "201.Helv", "x10.Helv", "99999.Helv"})
        EXPECT_EQ(fc.find(bad), nullptr) << '"' << bad << '"';
}

// A program that makes up face names as it goes: each still falls back to the system face, and
// the names it looked up before resolve as they did.
TEST(Fonts, ManyMadeUpFaceNamesLeaveTheRealOnesAsTheyWere) {
    FontCache& fc = test_fonts();
    const Font* nine = fc.find("9.WarpSans");
    const Font* bold = fc.find("9.WarpSans Bold");
    ASSERT_TRUE(nine);
    ASSERT_TRUE(bold);
    // The number makes every name a new one to look up, so the cache cannot answer from an earlier
    // entry.
    for (int i = 0; i < 300; ++i) {
        const Font* made_up = fc.find("9.No Such Face " + std::to_string(i));
        ASSERT_TRUE(made_up) << i;
        ASSERT_EQ(made_up->family(), sys_font().family()) << i;
    }
    // Comparing addresses shows that the earlier fonts were neither dropped nor created again, so
    // pointers that callers hold stay usable.
    EXPECT_EQ(fc.find("9.WarpSans"), nine);
    EXPECT_EQ(fc.find("9.WarpSans Bold"), bold);
}

TEST(Fonts, GlyphsAreRenderedOnceAndControlBytesHaveNoInk) {
    const Font& f = sys_font();
    const Glyph& a = f.glyph('A');
    // The same address twice means the second call returned the stored glyph.
    EXPECT_EQ(&f.glyph('A'), &a);
    EXPECT_GT(a.width, 0);
    EXPECT_GT(a.advance, 0);
    // Covers both control ranges of Latin-1: 0x85 lies in the upper one, 0x80 to 0x9F.
    for (uint8_t control : {uint8_t(0), uint8_t('\n'), uint8_t(0x7F), uint8_t(0x85)}) {
        EXPECT_EQ(f.advance(control), 0);
        EXPECT_TRUE(f.glyph(control).coverage.empty());
    }
    const Glyph& e_acute = f.glyph(0xE9);  // Latin-1 e with acute
    EXPECT_GT(e_acute.width, 0);
    EXPECT_GT(e_acute.top, f.glyph('e').top);
}

TEST(TextBox, CornersSitOnTheAscenderDescenderAndAdvance) {
    Canvas c(10, 10, Point{}, &sys_font());
    // The corners are relative to the start of the text on its baseline, which is why the bottom
    // ones are negative. TXTBOX_CONCAT is where a following string would start.
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(c.ps.query_text_box("Hello", box));
    const LONG w = sys_font().text_width("Hello"), a = sys_font().ascender(), d = sys_font().descender();
    EXPECT_EQ(box[TXTBOX_TOPLEFT].x, 0);
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, a);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].x, 0);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -d);
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].x, w);
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].y, a);
    EXPECT_EQ(box[TXTBOX_BOTTOMRIGHT].x, w);
    EXPECT_EQ(box[TXTBOX_BOTTOMRIGHT].y, -d);
    EXPECT_EQ(box[TXTBOX_CONCAT].x, w);
    EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);
    ASSERT_TRUE(c.ps.query_text_box("", box));
    EXPECT_EQ(box[TXTBOX_CONCAT].x, 0);

    // This canvas is given no font, so both the query and the drawing must report failure.
    Canvas no_font(10, 10);
    EXPECT_FALSE(no_font.ps.query_text_box("Hello", box));
    EXPECT_FALSE(no_font.ps.char_string_at({0, 0}, "Hello"));
}

TEST(Text, InkStaysInsideTheTextBox) {
    const char* text = "Hg|jy(Q)_W";
    Canvas c(140, 40, Point{}, &sys_font());
    c.ps.char_string_at({10, 15}, text);
    const InkBox ink = ink_of(c);
    // An empty box would meet all four bounds below, its low ends being huge and its high ends far
    // below zero, so it is ruled out first.
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.y0, 15 - sys_font().descender());
    EXPECT_LT(ink.y1, 15 + sys_font().ascender());
    EXPECT_GE(ink.x0, 10);
    // The last ink column may equal the end of the advance, which leaves one column for a glyph
    // that leans past it.
    EXPECT_LE(ink.x1, 10 + sys_font().text_width(text));
    // Drawing moves the current position to the end of the string, still on the baseline.
    EXPECT_EQ(c.ps.position(), (Point{10 + sys_font().text_width(text), 15}));
}

// The button centres its label at (x, y) with the reference point
// (x - CONCAT.x halved, y - (TOPLEFT.y + BOTTOMLEFT.y) halved).
TEST(Text, TextBoxCentresALabelAsTheButtonPlacesIt) {
    for (const char* label : {"OK", "About", "Red: 204 Green: 204 Blue: 204", "<", ">"}) {
        SCOPED_TRACE(label);
        Canvas c(300, 36, Point{}, &sys_font());
        const LONG x = 149, y = 17;
        POINTL box[TXTBOX_COUNT];
        ASSERT_TRUE(c.ps.query_text_box(label, box));
        // With a width of 31, an ascender of 13 and a descender of 3, the reference point is (149
        // - 15, 17 - 5) = (134, 12). The box then spans 9 to 25, whose middle is 17.
        const Point ref{x - (box[TXTBOX_CONCAT].x >> 1), y - ((box[TXTBOX_TOPLEFT].y + box[TXTBOX_BOTTOMLEFT].y) >> 1)};
        // The box's middle row is the centre row (within the half pixel that halving drops).
        const double box_middle = ref.y + (box[TXTBOX_TOPLEFT].y + box[TXTBOX_BOTTOMLEFT].y) / 2.0;
        EXPECT_NEAR(box_middle, y, 0.5);
        c.ps.set_color(CLR_BLACK);
        c.ps.char_string_at(ref, label);
        const InkBox ink = ink_of(c);
        // Ink is centred only roughly: side bearings differ, and a label such as "OK" leaves the
        // descender rows empty.
        EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, x, 2.0);
        EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, y, 2.5);
    }
}

TEST(Text, DrawingIsDeterministicAndBlendsCoverageOverTheBackground) {
    auto render = [](uint32_t fg, uint32_t bg, bool halftone) {
        auto c = std::make_unique<Canvas>(120, 24, Point{}, &sys_font());
        c->ps.fill_rect({0, 0, 120, 24}, bg);
        // Must come before set_color: in RGB mode the number is the colour itself, otherwise it is
        // an index such as CLR_BLACK.
        c->ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
        c->ps.set_color(LONG(fg));
        c->ps.char_string_at({3, 7}, "Sample text 42", halftone);
        return c;
    };
    auto a = render(0xFFFFFF, 0x000000, false), b = render(0xFFFFFF, 0x000000, false);
    auto inverse = render(0x000000, 0xFFFFFF, false);
    auto half = render(0xFFFFFF, 0x000000, true);
    int partial = 0, full = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const uint32_t p = a->at(x, y);
            ASSERT_EQ(p, b->at(x, y));
            // White over black gives the coverage itself; black over white its complement.
            ASSERT_EQ(pm::test::Rgb(p + inverse->at(x, y)), 0xFFFFFFu) << x << "," << y;
            // One coverage value serves all three channels, so white on black gives pure greys.
            ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF);
            if ((p & 0xFF) == 0xFF) ++full;
            else if (p & 0xFF) ++partial;
            // Halftoned text keeps the pixels whose canvas coordinates have an even sum, at their
            // full blended value, and leaves the others as background: (4, 8) is drawn, (5, 8)
            // stays black.
            ASSERT_EQ(half->at(x, y), ((x + y) & 1) ? 0x000000u : p) << x << "," << y;
        }
    // A drawing that produced nothing would pass every check in the loop; these counts rule that
    // out.
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 20);  // anti-aliased
}

// The coverage each pixel of a string drawn at ref gets from the glyphs' own bitmaps, in the
// surface's rows (y up): what white over black shows, worked out without drawing.
std::vector<uint8_t> coverage_of(const Font& f, std::string_view text, Point ref, int32_t w, int32_t h) {
    std::vector<uint8_t> k(size_t(w) * size_t(h), 0);
    int32_t pen = ref.x;
    for (char ch : text) {
        // The cast keeps bytes above 0x7F from becoming negative where char is signed.
        const Glyph& g = f.glyph(uint8_t(ch));
        for (int32_t row = 0; row < g.rows; ++row)
            for (int32_t col = 0; col < g.width; ++col) {
                // Bitmap rows run downwards from the top while surface rows run upwards. With a
                // baseline of 6 and a top of 9, row 0 lands on y = 14 and row 8 on y = 6.
                const int32_t x = pen + g.left + col, y = ref.y + g.top - 1 - row;
                // Pixels outside the surface are skipped, but the pen still advances past them.
                if (x >= 0 && x < w && y >= 0 && y < h) k[size_t(y) * size_t(w) + size_t(x)] = g.coverage[size_t(row * g.width + col)];
            }
        pen += g.advance;
    }
    return k;
}

// Over a background of every colour, each pixel is exactly (fg * c + under * (255 - c) + 127) / 255
// per channel for the coverage c of the glyph's bitmap there; the text runs off the surface's
// right edge at each offset, so glyph rows end after any count of pixels (the vector groups and
// the pixels after them), with 32-byte vectors and without.
TEST(Text, EveryPixelBlendsExactlyOverAnyBackground) {
    constexpr int32_t kW = 64, kH = 20;
    const char* const kText = "Sample @gW 42";
    // Unsigned multiplication wraps, giving a varied colour that depends on x and y alone, so the
    // check below can work it out again instead of keeping a copy.
    auto under_at = [](int32_t x, int32_t y) { return uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFF; };
    // A failed ASSERT returns from the test at once. The destructor still runs then, so later
    // tests in this process do not inherit the switched-off setting.
    struct WideAgain {
        ~WideAgain() { pm::gpi::use_wide_stores(true); }
    } wide_again;
    for (bool wide : {true, false}) {
        pm::gpi::use_wide_stores(wide);
        // Sixteen consecutive starts move the cut at the right edge through the glyphs one pixel
        // at a time.
        for (int32_t x0 = 30; x0 < 46; ++x0) {
            // Coverage depends neither on the text colour nor on the vector width, so one table
            // serves all three colours.
            const std::vector<uint8_t> cov = coverage_of(sys_font(), kText, {x0, 6}, kW, kH);
            for (const uint32_t fg : {0x000000u, 0xFFFFFFu, 0x3C9AE1u}) {
                Canvas c(kW, kH, Point{}, &sys_font());
                // The background has to be in place before the text, because blending reads what
                // is under each glyph.
                for (int32_t y = 0; y < kH; ++y)
                    for (int32_t x = 0; x < kW; ++x) c.surface.set_pixel(x, y, under_at(x, y));
                c.ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
                c.ps.set_color(LONG(fg));
                c.ps.char_string_at({x0, 6}, kText);
                for (int32_t y = 0; y < kH; ++y)
                    for (int32_t x = 0; x < kW; ++x) {
                        const uint32_t k = cov[size_t(y * kW + x)], u = under_at(x, y);
                        // Adding 127 rounds to the nearest value: 60 over 200 at coverage 128 is
                        // 33080 / 255 = 129.7, and (33080 + 127) / 255 gives 130. At coverage 0
                        // the result is exactly the background.
                        uint32_t want = 0;
                        for (int shift : {0, 8, 16})
                            want |= ((((fg >> shift) & 0xFF) * k + ((u >> shift) & 0xFF) * (255 - k) + 127) / 255)
                                    << shift;
                        ASSERT_EQ(c.at(x, y), pm::test::Rgb(want))
                            << x << "," << y << " from " << x0 << (wide ? "" : ", 16-byte vectors");
                    }
            }
        }
    }
}

TEST(Text, ClipsToTheClipRegion) {
    Region clip(Rect{0, 0, 20, 30});
    Canvas c(80, 30, clip, Point{}, &sys_font());
    c.ps.char_string_at({2, 10}, "WWWWWWWW");
    for (auto [x, y] : c.drawn()) EXPECT_LT(x, 20);
    // Without this, a clip that suppressed everything would pass the loop above.
    EXPECT_FALSE(c.drawn().empty());
}

// ---- WinDrawText's layout ----

TEST(DrawText, AlignsTheTextBoxInTheRectangle) {
    const Font& f = sys_font();
    const int32_t w = f.text_width("Hi there"), a = f.ascender(), d = f.descender();
    struct Case {
        ULONG flags;
        Rect want;
    };
    // The rectangle is 200 wide and 60 high. For text 50 wide and 16 high, centring gives columns
    // 85 to 135 and rows 42 to 58.
    const Rect r{10, 20, 210, 80};
    const Case cases[] = {
        {DT_LEFT | DT_TOP, {10, 80 - a - d, 10 + w, 80}},
        {DT_RIGHT | DT_BOTTOM, {210 - w, 20, 210, 20 + a + d}},
        {DT_CENTER | DT_VCENTER, {10 + ((200 - w) >> 1), 20 + ((60 - a - d) >> 1), 10 + ((200 - w) >> 1) + w,
                                  20 + ((60 - a - d) >> 1) + a + d}},
    };
    for (const Case& k : cases) {
        Canvas c(220, 90, Point{}, &f);
        // draw_text writes the text's box back into the rectangle on a query, so each call gets
        // its own copy of r.
        Rect q = r;
        EXPECT_EQ(draw_text(c.ps, "Hi there", q, 0, 0xFFFFFF, k.flags | DT_QUERYEXTENT), 8);
        EXPECT_EQ(q, k.want) << k.flags;
        EXPECT_TRUE(c.drawn().empty());  // a query draws nothing
        Rect d2 = r;
        draw_text(c.ps, "Hi there", d2, 0, 0xFFFFFF, k.flags);
        const InkBox ink = ink_of(c);
        EXPECT_GE(ink.x0, k.want.x0);
        // Ink ends are inclusive and rectangle ends exclusive, hence strictly less.
        EXPECT_LT(ink.x1, k.want.x1);
        EXPECT_GE(ink.y0, k.want.y0);
        EXPECT_LT(ink.y1, k.want.y1);
    }
}

TEST(DrawText, WordBreakReturnsWhatFitsSoThatALoopWalksTheText) {
    const Font& f = sys_font();
    const std::string text = "one two three four\r\nfive";
    // The spare width equals one "t", which cannot hold the space and "three" as well, so the
    // break must fall after "two".
    const int32_t width = f.text_width("one two") + f.advance('t');  // "one two" fits, "three" not
    std::vector<std::string> lines;
    size_t at = 0;
    // The limit of ten lines ends the loop even if the layout keeps returning pieces that are too
    // short.
    while (at < text.size() && lines.size() < 10) {
        const TextLine line = layout_line(f, std::string_view(text).substr(at), DT_WORDBREAK, width);
        // A line that consumed nothing would be laid out again and again from the same place.
        ASSERT_GT(line.consumed, 0u);
        lines.push_back(line.shown);
        at += line.consumed;
    }
    // Spaces at a break and the \r\n pair are consumed but not shown, so no line starts with a
    // space and no empty line appears before "five".
    EXPECT_EQ(lines, (std::vector<std::string>{"one two", "three", "four", "five"}));

    // A word wider than the rectangle is drawn whole rather than never.
    const TextLine wide = layout_line(f, "unbreakable word", DT_WORDBREAK, 5);
    EXPECT_EQ(wide.shown, "unbreakable");
    // Eleven letters plus the space after them, so the next call would start at "word".
    EXPECT_EQ(wide.consumed, 12u);
    // Without DT_WORDBREAK the line simply ends at the line break.
    EXPECT_EQ(layout_line(f, "ab\ncd", 0, 1000).shown, "ab");
}

TEST(DrawText, MnemonicIsUnderlinedAndItsMarkerNotShown) {
    const Font& f = sys_font();
    const TextLine line = layout_line(f, "E~xit", DT_MNEMONIC, 1000);
    EXPECT_EQ(line.shown, "Exit");
    // The index counts in the shown text, where the x has moved into the marker's place; consumed
    // counts the source text, marker included.
    EXPECT_EQ(line.mnemonic, 1);
    EXPECT_EQ(line.consumed, 5u);
    EXPECT_EQ(layout_line(f, "E~xit", 0, 1000).shown, "E~xit");

    Canvas c(100, 30, Point{}, &f);
    Rect r{0, 0, 100, 30};
    draw_text(c.ps, "E~xit", r, 0x000000, 0xFFFFFF, DT_MNEMONIC | DT_BOTTOM);
    // The rectangle's bottom is 0, so bottom alignment puts the baseline one descender above it.
    const int32_t base = f.descender();
    // The underline position is measured downwards from the baseline: a descender of 3 and a
    // position of 1 give row 2.
    const int32_t under = base - f.metrics().lUnderscorePosition;
    const int32_t x0 = f.advance('E'), x1 = x0 + f.advance('x');
    for (int32_t x = x0; x < x1; ++x) EXPECT_EQ(c.at(x, under), 0x000000u) << x;
    // The neighbours on both sides must still have the colour the canvas began with.
    EXPECT_EQ(c.at(x0 - 1, under), kGuard);  // only under the x
    EXPECT_EQ(c.at(x1, under), kGuard);
}

TEST(DrawText, EraseRectFillsTheRectangleWithTheBackground) {
    Canvas c(60, 30, Point{}, &sys_font());
    Rect r{5, 5, 50, 25};
    // With an empty string only the erasing can touch the canvas. Columns 5 to 49 and rows 5 to 24
    // are filled, since the upper ends are excluded.
    draw_text(c.ps, "", r, 0x000000, 0x00FF00, DT_ERASERECT);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 60; ++x)
            EXPECT_EQ(c.at(x, y), (Rect{5, 5, 50, 25}.contains(Point{x, y})) ? 0x00FF00u : kGuard);
}


// Without any font installed the window system cannot start; the reason is one line that names
// the package to install. Run in a fresh process, with fontconfig pointed at an empty setup.
TEST(FontsDeathTest, NoFontAtAllGivesAClearError) {
    // The threadsafe style runs the test program anew for the child, so it does not inherit fonts
    // or a configuration that earlier tests loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string conf = testing::TempDir() + "pm_no_fonts.conf";
            if (FILE* f = std::fopen(conf.c_str(), "w")) {
                // The configuration names no font directories, so fontconfig finds nothing.
                std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
                // Closing flushes the text to the file before fontconfig reads it. The variable
                // must likewise be set before FontCache::create runs.
                std::fclose(f);
            }
            setenv("FONTCONFIG_FILE", conf.c_str(), 1);
            std::string error;
            std::unique_ptr<FontCache> none = FontCache::create(1, error);
            std::fprintf(stderr, "%s|%d\n", error.c_str(), none ? 1 : 0);
            std::exit(none ? 0 : 1);
        },
        testing::ExitedWithCode(1), "fonts-dejavu-core.*\\|0");
}

}  // namespace
}  // namespace pm::gpi::test
