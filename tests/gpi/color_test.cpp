// Colour attributes: the default table, the special values, RGB mode, loaded tables and system
// colours.
#include <gtest/gtest.h>

#include "support/colour.h"

#include "canvas.h"

namespace pm::gpi::test {
namespace {

// Stands in for the system colour lookup that the last test installs with set_system_colors. It
// knows two indices and returns nullopt for the rest, so a test can tell a missing lookup from a
// lookup that has no answer.
std::optional<uint32_t> fake_system_colors(LONG index) {
    if (index == SYSCLR_BUTTONMIDDLE) return 0xABCDEF;
    if (index == SYSCLR_WINDOW) return 0x112233;
    return std::nullopt;
}

TEST(Colors, DefaultTableHoldsThePmColours) {
    Canvas c(1, 1);
    const std::pair<LONG, uint32_t> want[] = {
        {CLR_BACKGROUND, 0xFFFFFF}, {CLR_BLUE, 0x0000FF},     {CLR_RED, 0xFF0000},      {CLR_PINK, 0xFF00FF},
        {CLR_GREEN, 0x00FF00},      {CLR_CYAN, 0x00FFFF},     {CLR_YELLOW, 0xFFFF00},   {CLR_NEUTRAL, 0x000000},
        {CLR_DARKGRAY, 0x808080},   {CLR_DARKBLUE, 0x000080}, {CLR_DARKRED, 0x800000},  {CLR_DARKPINK, 0x800080},
        {CLR_DARKGREEN, 0x008000},  {CLR_DARKCYAN, 0x008080}, {CLR_BROWN, 0x808000},    {CLR_PALEGRAY, 0xCCCCCC},
        {CLR_WHITE, 0xFFFFFF},      {CLR_BLACK, 0x000000},    {CLR_DEFAULT, 0x000000},
    };
    for (auto [index, rgb] : want) {
        EXPECT_TRUE(c.ps.set_color(index)) << index;
        // color() gives back the index as it was set, not what it resolves to: CLR_NEUTRAL,
        // CLR_BLACK and CLR_DEFAULT all resolve to 0x000000 yet must stay distinct here.
        EXPECT_EQ(c.ps.color(), index);
        EXPECT_EQ(c.ps.color_rgb(), rgb) << index;
        EXPECT_EQ(c.ps.query_rgb_color(index), LONG(rgb)) << index;
    }
    // The background was never set, and CLR_DEFAULT depends on the role: black as a foreground in
    // the table above, white as a background here.
    EXPECT_EQ(c.ps.back_color(), CLR_DEFAULT);
    EXPECT_EQ(pm::test::Rgb(c.ps.back_color_rgb()), 0xFFFFFFu);
}

TEST(Colors, IndexModeRefusesRgbWordsAndRgbModeTakesThem) {
    Canvas c(4, 1);
    EXPECT_FALSE(c.ps.set_color(16));
    EXPECT_FALSE(c.ps.set_color(0x123456));
    EXPECT_FALSE(c.ps.set_color(-7));
    EXPECT_EQ(c.ps.color(), CLR_DEFAULT);  // a refused value changes nothing

    ASSERT_TRUE(c.ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {}));
    EXPECT_TRUE(c.ps.rgb_mode());
    EXPECT_TRUE(c.ps.set_color(0x123456));
    // Drawing a line shows that the RGB word reaches the surface, not just the stored attribute.
    c.ps.move({0, 0});
    c.ps.line({1, 0});
    EXPECT_EQ(c.at(0, 0), 0x123456u);
    EXPECT_TRUE(c.ps.set_color(CLR_BACKGROUND));  // 0 is black in RGB mode
    EXPECT_EQ(pm::test::Rgb(c.ps.color_rgb()), 0x000000u);
    EXPECT_TRUE(c.ps.set_color(CLR_WHITE));
    EXPECT_EQ(pm::test::Rgb(c.ps.color_rgb()), 0xFFFFFFu);
    // One past the largest 24-bit colour, 0xFFFFFF. The refusal must leave the white set just
    // before in place.
    EXPECT_FALSE(c.ps.set_color(0x01000000));
    EXPECT_EQ(pm::test::Rgb(c.ps.color_rgb()), 0xFFFFFFu);

    // Leaving RGB mode makes small numbers indices again, so CLR_PALEGRAY is looked up in the
    // table instead of being taken as a nearly black RGB word.
    EXPECT_TRUE(c.ps.create_log_color_table(LCOL_RESET, LCOLF_DEFAULT, 0, {}));
    EXPECT_FALSE(c.ps.rgb_mode());
    EXPECT_TRUE(c.ps.set_color(CLR_PALEGRAY));
    EXPECT_EQ(pm::test::Rgb(c.ps.color_rgb()), 0xCCCCCCu);
}

TEST(Colors, LoadedTablesReplaceEntriesAndBadTablesChangeNothing) {
    Canvas c(1, 1);
    const LONG consec[] = {0x010203, 0x040506, 0x070809};
    // Without LCOL_RESET the load only overlays the table: three values from index 3 fill entries
    // 3, 4 and 5, so entry 4 gets 0x040506 and entry 2 keeps its red.
    ASSERT_TRUE(c.ps.create_log_color_table(0, LCOLF_CONSECRGB, 3, consec));
    EXPECT_EQ(pm::test::Rgb(c.ps.query_rgb_color(4)), 0x040506);
    EXPECT_EQ(pm::test::Rgb(c.ps.query_rgb_color(2)), 0xFF0000);  // untouched entries stay
    // Pairs of index and colour, in no particular order: entry 20 gets 0x0A0B0C, then entry 1 gets
    // 0x0D0E0F.
    const LONG ind[] = {20, 0x0A0B0C, 1, 0x0D0E0F};
    ASSERT_TRUE(c.ps.create_log_color_table(0, LCOLF_INDRGB, 0, ind));
    EXPECT_EQ(pm::test::Rgb(c.ps.query_rgb_color(20)), 0x0A0B0C);
    EXPECT_EQ(pm::test::Rgb(c.ps.query_rgb_color(1)), 0x0D0E0F);
    // Selects an entry that exists only because it was loaded; the reset at the end of the test
    // relies on this selection.
    EXPECT_TRUE(c.ps.set_color(20));

    // The first pair is valid and only the trailing 6 lacks its colour. Entry 5 must still read
    // 0x070809 below, which proves that a refused table isn't applied up to the point where it
    // goes wrong.
    const LONG odd[] = {5, 0x111111, 6};
    const LONG far[] = {300, 0x111111};
    const LONG bad_rgb[] = {0x1000000};
    EXPECT_FALSE(c.ps.create_log_color_table(0, LCOLF_INDRGB, 0, odd));
    EXPECT_FALSE(c.ps.create_log_color_table(0, LCOLF_INDRGB, 0, far));
    EXPECT_FALSE(c.ps.create_log_color_table(0, LCOLF_CONSECRGB, 0, bad_rgb));
    EXPECT_FALSE(c.ps.create_log_color_table(0, LCOLF_CONSECRGB, 255, consec));  // runs past 255
    EXPECT_FALSE(c.ps.create_log_color_table(0, LCOLF_CONSECRGB, -1, consec));
    EXPECT_FALSE(c.ps.create_log_color_table(0, 17, 0, {}));
    EXPECT_FALSE(c.ps.create_log_color_table(0x80, LCOLF_RGB, 0, {}));
    EXPECT_EQ(pm::test::Rgb(c.ps.query_rgb_color(6)), 0xFFFF00);
    EXPECT_EQ(pm::test::Rgb(c.ps.query_rgb_color(5)), 0x070809);
    EXPECT_EQ(pm::test::Rgb(c.ps.query_rgb_color(1)), 0x0D0E0F);

    ASSERT_TRUE(c.ps.create_log_color_table(LCOL_RESET, LCOLF_DEFAULT, 0, {}));
    EXPECT_EQ(pm::test::Rgb(c.ps.query_rgb_color(1)), 0x0000FF);
    EXPECT_EQ(c.ps.query_rgb_color(20), GPI_ALTERROR);
    EXPECT_EQ(c.ps.color(), CLR_DEFAULT);  // index 20 is gone, so the colour fell back
}

TEST(Colors, QueryColorIndexFindsTheNearestEntry) {
    Canvas c(1, 1);
    EXPECT_EQ(c.ps.query_color_index(0xFF0000), CLR_RED);
    // Off from 0xCCCCCC by only 1, 1 and 2 in red, green and blue, so pale gray is the nearest
    // entry without being an exact match.
    EXPECT_EQ(c.ps.query_color_index(0xCBCDCA), CLR_PALEGRAY);
    EXPECT_EQ(c.ps.query_color_index(0x7F7F81), CLR_DARKGRAY);
    EXPECT_EQ(c.ps.query_color_index(-5), GPI_ALTERROR);
    // In RGB mode a colour is its own index, so the value that snapped to dark gray above now
    // comes back unchanged.
    c.ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
    EXPECT_EQ(pm::test::Rgb(c.ps.query_color_index(0x7F7F81)), 0x7F7F81);
}

TEST(Colors, SystemColoursGoThroughTheLookupInBothModes) {
    Canvas c(1, 1);
    EXPECT_FALSE(c.ps.set_color(SYSCLR_BUTTONMIDDLE));  // no lookup: nothing to resolve it with
    c.ps.set_system_colors(fake_system_colors);
    EXPECT_TRUE(c.ps.set_color(SYSCLR_BUTTONMIDDLE));
    EXPECT_EQ(pm::test::Rgb(c.ps.color_rgb()), 0xABCDEFu);
    // A lookup is installed by now, but it returns nullopt for this index, and that refuses the
    // colour just as having no lookup did.
    EXPECT_FALSE(c.ps.set_color(SYSCLR_HELPTEXT));
    EXPECT_EQ(c.ps.resolve(SYSCLR_WINDOW, true), std::optional<uint32_t>(0x112233));
    // Resetting the table to RGB mode keeps the installed lookup, and the system index is still
    // resolved through it rather than read as an RGB word.
    c.ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
    EXPECT_TRUE(c.ps.set_back_color(SYSCLR_WINDOW));
    EXPECT_EQ(pm::test::Rgb(c.ps.back_color_rgb()), 0x112233u);
}

}  // namespace
}  // namespace pm::gpi::test
