// The one UTF-8 decoder and the one rule for which typed code points become characters.
#include <gtest/gtest.h>

#include <string>

#include "pm/base/utf8.h"

namespace {

std::string shown(std::string_view s) { return ::testing::PrintToString(std::string(s)); }

TEST(Utf8, DecodesWellFormedTextAndSplitsMalformedTextIntoItsMaximalPieces) {
    struct Case {
        std::string_view text;
        char32_t cp;
        size_t length;
        bool well_formed;
    } const cases[] = {
        {"", 0, 0, false},
        {"a", 'a', 1, true},
        {"ab", 'a', 1, true},
        {std::string_view("\0x", 2), 0, 1, true},  // NUL is a character like any other
        {"\x7F", 0x7F, 1, true},
        {"\xC2\x80", 0x80, 2, true},              // the first two-byte code point
        {"\xC3\xA9!", 0xE9, 2, true},             // é
        {"\xDF\xBF", 0x7FF, 2, true},
        {"\xE0\xA0\x80", 0x800, 3, true},         // the first three-byte code point
        {"\xE2\x82\xAC", 0x20AC, 3, true},        // €
        {"\xED\x9F\xBF", 0xD7FF, 3, true},        // just below the surrogates
        {"\xEE\x80\x80", 0xE000, 3, true},        // just above them
        {"\xEF\xBF\xBD", 0xFFFD, 3, true},        // a real replacement character
        {"\xF0\x90\x80\x80", 0x10000, 4, true},   // the first four-byte code point
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},   // an emoji
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},  // the last code point
        // Malformed: each piece takes the bytes up to where it stops being a sequence.
        {"\x80", 0, 1, false},                    // a continuation byte first
        {"\xBFx", 0, 1, false},
        {"\xC0\xAF", 0, 1, false},                // overlong '/': C0 and C1 lead nothing
        {"\xC1\xBF", 0, 1, false},
        {"\xE0\x80\xAF", 0, 1, false},            // overlong three-byte '/'
        {"\xE0\x9F\xBF", 0, 1, false},            // overlong U+07FF
        {"\xF0\x80\x80\xAF", 0, 1, false},        // overlong four-byte '/'
        {"\xF0\x8F\xBF\xBF", 0, 1, false},        // overlong U+FFFF
        {"\xED\xA0\x80", 0, 1, false},            // a surrogate, U+D800
        {"\xED\xBF\xBF", 0, 1, false},            // U+DFFF
        {"\xF4\x90\x80\x80", 0, 1, false},        // U+110000
        {"\xF5\x80\x80\x80", 0, 1, false},        // leads beyond F4 lead nothing
        {"\xFF", 0, 1, false},
        {"\xC3", 0, 1, false},                    // cut short by the end
        {"\xE2\x82", 0, 2, false},
        {"\xF0\x9F\x98", 0, 3, false},
        {"\xC3(", 0, 1, false},                   // cut short by an ASCII byte
        {"\xE2\x82x", 0, 2, false},
        {"\xF0\x9F\x98\xC3\xA9", 0, 3, false},    // cut short by the next character's lead
    };
    for (const Case& c : cases) {
        const pm::Utf8Char d = pm::decode_utf8(c.text);
        EXPECT_EQ(d.code_point, c.cp) << shown(c.text);
        EXPECT_EQ(d.length, c.length) << shown(c.text);
        EXPECT_EQ(d.well_formed, c.well_formed) << shown(c.text);
    }
}

TEST(Utf8, OnlyTheCodePagesGraphicCharactersAreTyped) {
    struct Case {
        char32_t cp;
        uint16_t ch;
    } const cases[] = {
        {0x00, 0},     {0x08, 0},     {0x0D, 0},    {0x1B, 0},    {0x1F, 0},  // C0 controls
        {0x20, 0x20},  {'a', 'a'},    {0x7E, 0x7E},                           // ASCII
        {0x7F, 0},                                                            // DEL
        {0x80, 0},     {0x85, 0},     {0x9F, 0},                              // C1 controls
        {0xA0, 0xA0},  {0xE9, 0xE9},  {0xFF, 0xFF},                           // Latin-1
        {0x100, 0},    {0x20AC, 0},   {0xFFFD, 0},  {0x1F600, 0}, {0x10FFFF, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pm::typed_char(c.cp), c.ch) << "U+" << std::hex << uint32_t(c.cp);
}

TEST(Utf8, TextTypesACharacterOnlyWhenItIsOneCodePoint) {
    struct Case {
        std::string_view text;
        uint16_t ch;
    } const cases[] = {
        {"a", 'a'},           {"\xC3\xA9", 0xE9},      {"\xC3\xBF", 0xFF},  {"\xC2\xA0", 0xA0},
        {"", 0},              {"ab", 0},               {"\xC3\xA9x", 0},    {"\xE2\x82\xAC", 0},
        {"\xC2\x85", 0},      {"\x7F", 0},             {"\t", 0},           {"\xC3", 0},
        {"\xC0\xA1", 0},      {"\xED\xA0\x80", 0},     {"Enter", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pm::typed_char_of_text(c.text), c.ch) << shown(c.text);
}

}  // namespace
