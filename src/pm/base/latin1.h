// The window system's code page is Latin-1: a window text is one byte a character, and its fonts
// show 0x20 to 0x7E and 0xA0 to 0xFF. Text from outside (file names, the desktop's UTF-8) comes
// in through latin1_of_utf8 and goes out through utf8_of_latin1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pm {

// UTF-8 to Latin-1. A character beyond Latin-1, or a byte that is not part of well-formed UTF-8
// (an overlong form, a surrogate, a stray continuation byte), becomes one '?': visibly not the
// character, never the two or three Latin-1 characters its bytes would show as.
inline std::string latin1_of_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = uint8_t(s[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        const size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        uint32_t cp = len == 2 ? b & 0x1Fu : len == 3 ? b & 0x0Fu : b & 0x07u;
        size_t k = 1;
        for (; len && k < len && i + k < s.size() && (uint8_t(s[i + k]) & 0xC0) == 0x80; ++k)
            cp = cp << 6 | (uint8_t(s[i + k]) & 0x3Fu);
        const bool whole = len && k == len;
        const bool shortest = len != 3 || cp >= 0x800;
        const bool scalar = (cp < 0xD800 || cp > 0xDFFF) && cp <= 0x10FFFF && (len != 4 || cp >= 0x10000);
        out += whole && shortest && scalar && cp <= 0xFF ? char(cp) : '?';
        i += whole ? len : k;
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
