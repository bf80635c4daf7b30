// The window system's code page is Latin-1: a window text is one byte a character, and its fonts
// show 0x20 to 0x7E and 0xA0 to 0xFF. Text from outside (file names, the desktop's UTF-8) comes
// in through latin1_of_utf8 and goes out through utf8_of_latin1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pm/base/utf8.h"

namespace pm {

// UTF-8 to Latin-1. A character beyond Latin-1, or each malformed piece of the text (utf8.h: an
// overlong form, a surrogate, a stray continuation byte, a sequence cut short), becomes one '?':
// visibly not the character, never the two or three Latin-1 characters its bytes would show as.
inline std::string latin1_of_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        const Utf8Char c = decode_utf8(s);
        out += c.well_formed && c.code_point <= 0xFF ? char(c.code_point) : '?';
        s.remove_prefix(c.length);
    }
    return out;
}

// Latin-1 to UTF-8: each byte of 0x80 and above becomes its two-byte form.
inline std::string utf8_of_latin1(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (char c : s) {
        const auto b = uint8_t(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | b >> 6);
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace pm
