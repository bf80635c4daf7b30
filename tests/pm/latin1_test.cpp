// The window system's code page at its edges: UTF-8 from outside in, Latin-1 out again.
#include <gtest/gtest.h>

#include "pm/base/latin1.h"

namespace {

TEST(Latin1, Utf8InAndOutAgain) {
    struct {
        const char* utf8;
        const char* latin1;
    } const cases[] = {
        {"HueSampler", "HueSampler"},
        {"F\xC3\xA4rg", "F\xE4rg"},                    // ä
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},              // the ends of Latin-1
        {"\xC4\x80", "?"},                             // U+0100, beyond it
        {"\xE2\x82\xAC 5", "? 5"},                     // the euro sign
        {"\xF0\x9F\x8E\xA8x", "?x"},                   // a four-byte character
        {"a\xC3", "a?"},                               // cut short at the end
        {"\xC3(", "?("},                               // cut short by an ASCII byte
        {"\x80z", "?z"},                               // a stray continuation byte
        {"\xC0\xAF", "??"},                            // an overlong '/'
        {"\xED\xA0\x80", "???"},                       // a surrogate: three malformed pieces
        {"\xE2\x82", "?"},                             // one piece cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pm::latin1_of_utf8(c.utf8), c.latin1) << c.utf8;
    }
    EXPECT_EQ(pm::utf8_of_latin1("F\xE4rg \xFF"), "F\xC3\xA4rg \xC3\xBF");
    for (const char* s : {"F\xC3\xA4rg", "\xC2\xA0\xC3\xBF"}) EXPECT_EQ(pm::utf8_of_latin1(pm::latin1_of_utf8(s)), s);
}

}  // namespace
