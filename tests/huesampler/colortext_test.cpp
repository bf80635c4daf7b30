// The colour as clipboard text: what Ctrl+C writes and every text Ctrl+V reads or refuses.
#include <string>

#include <gtest/gtest.h>

#include "huesampler/hsapp.h"

namespace {

// Red sits in the high byte of the 24-bit value, so 0x00012AF0 comes out as 01, 2A, F0. The
// leading zero has to be kept: ParseColorText refuses a "#" with five digits, and a copied colour
// could then not be pasted back.
TEST(FormatColorText, HashAndSixUpperCaseDigits) {
    CHAR sz[CCHCOLORTEXT];
    FormatColorText(0x00CCCCCC, sz);
    EXPECT_STREQ(sz, "#CCCCCC");
    FormatColorText(0x00012AF0, sz);
    EXPECT_STREQ(sz, "#012AF0");
    FormatColorText(0xFF000000, sz);  // the top byte is no part of the colour
    EXPECT_STREQ(sz, "#000000");
}

// The short hex form doubles each digit, so "#f80" is FF, 88, 00 and not F0, 80, 00. Decimal
// numbers may carry leading zeros up to three digits: "007" is 7, while "0255" is refused although
// its value would fit. The blank-padded case shows that length alone is no reason to refuse.
TEST(ParseColorText, GoodOutOfRangeMalformedEmptyAndLong) {
    const std::string blanks(100000, ' ');
    const std::string longJunk(100000, '7');
    const std::string longHex = "#" + std::string(100000, 'F');
    const std::string padded = blanks + "#0A0B0C" + blanks;
    struct Case {
        std::string text;
        BOOL fColor;
        // Compared only when fColor is TRUE; the 0 in the refused rows is a filler.
        ULONG rgb;
    } const cases[] = {
        // good
        {"#FF8000", TRUE, 0x00FF8000},
        {"#ff8000", TRUE, 0x00FF8000},
        {"#f80", TRUE, 0x00FF8800},
        {"#000", TRUE, 0x00000000},
        {"rgb(255, 128, 0)", TRUE, 0x00FF8000},
        {"rgb(1,2,3)", TRUE, 0x00010203},
        {"RGB( 1 , 2 , 3 )", TRUE, 0x00010203},
        {"255 128 0", TRUE, 0x00FF8000},
        {"255, 128, 0", TRUE, 0x00FF8000},
        {"0,0,0", TRUE, 0x00000000},
        {"  #123456\r\n", TRUE, 0x00123456},
        {"\t10\t20\t30\n", TRUE, 0x000A141E},
        {"007 08 9", TRUE, 0x00070809},
        {padded, TRUE, 0x000A0B0C},
        // out of range
        {"256 0 0", FALSE, 0},
        {"0 0 999", FALSE, 0},
        {"rgb(0, 256, 0)", FALSE, 0},
        {"0255 0 0", FALSE, 0},
        {"-1 0 0", FALSE, 0},
        // malformed
        {"#12345", FALSE, 0},
        {"#1234567", FALSE, 0},
        {"#12345G", FALSE, 0},
        {"# 123456", FALSE, 0},
        {"#", FALSE, 0},
        {"##123", FALSE, 0},
        {"123456", FALSE, 0},
        {"rgb(1, 2)", FALSE, 0},
        {"rgb(1, 2, 3", FALSE, 0},
        {"rgb(1 2 3)", FALSE, 0},
        {"rgb(1, 2, 3) x", FALSE, 0},
        {"rgba(1, 2, 3, 4)", FALSE, 0},
        {"rgb 1 2 3", FALSE, 0},
        {"1 2", FALSE, 0},
        {"1 2 3 4", FALSE, 0},
        {"1,,2,3", FALSE, 0},
        {"1, 2,", FALSE, 0},
        {"+1 2 3", FALSE, 0},
        {"0x10 0 0", FALSE, 0},
        {"1.5 2 3", FALSE, 0},
        {"red", FALSE, 0},
        {"Red: 204 Green: 204 Blue: 204", FALSE, 0},
        // empty
        {"", FALSE, 0},
        {" \t\r\n", FALSE, 0},
        // very long
        {longJunk, FALSE, 0},
        {longHex, FALSE, 0},
        {"1 2 " + longJunk, FALSE, 0},
    };
    for (const Case& c : cases) {
        // The text is cut to 40 characters because several cases run to 100000 and would flood a
        // failure report.
        SCOPED_TRACE(::testing::Message() << "\"" << c.text.substr(0, 40) << "\"");
        // Set afresh for each case. Its top byte is not zero, so it equals no colour in the table,
        // and a write on refusal would show.
        ULONG rgb = 0xDEADBEEF;
        EXPECT_EQ(ParseColorText(c.text.c_str(), &rgb), c.fColor);
        EXPECT_EQ(rgb, c.fColor ? c.rgb : 0xDEADBEEF) << "a refused text changes nothing";
    }
    ULONG rgb = 0xDEADBEEF;
    EXPECT_FALSE(ParseColorText(nullptr, &rgb));
    EXPECT_EQ(rgb, 0xDEADBEEFu);
}

// Each button looks at its own channel alone: 0x0000CCCC has red at 0, which turns red down off
// but leaves red up on.
TEST(StepEnabled, DownUnlessZeroUpUnlessFull) {
    EXPECT_TRUE(StepEnabled(0x00CCCCCC, IDB_REDDOWN));
    EXPECT_FALSE(StepEnabled(0x0000CCCC, IDB_REDDOWN));
    EXPECT_TRUE(StepEnabled(0x0000CCCC, IDB_REDUP));
    EXPECT_FALSE(StepEnabled(0x00FFCCCC, IDB_REDUP));
    EXPECT_FALSE(StepEnabled(0x00CC00CC, IDB_GREENDOWN));
    EXPECT_FALSE(StepEnabled(0x00CCFFCC, IDB_GREENUP));
    EXPECT_FALSE(StepEnabled(0x00CCCC00, IDB_BLUEDOWN));
    EXPECT_FALSE(StepEnabled(0x00CCCCFF, IDB_BLUEUP));
    EXPECT_TRUE(StepEnabled(0x00CCCCFF, IDB_BLUEDOWN));
    // About is no step button, so it stays enabled even at black, where the three down buttons are
    // off.
    EXPECT_TRUE(StepEnabled(0x00000000, IDB_ABOUT));
}

}  // namespace
