// UTF-8 as the window system meets it from outside (typed text, file names, a desktop's titles),
// and the one rule by which a host turns a code point that a user typed into a character.
//
// Implementation notes:
// - The decoder is strict: an overlong form (C0 AF for '/'), a surrogate (ED A0 80), a code point
//   beyond U+10FFFF (F4 90 80 80, F5 ...), a stray continuation byte and a sequence cut short are
//   all malformed. A malformed sequence takes the bytes up to where it stops being the start of a
//   well-formed one, at least one (Unicode's "maximal subpart", as the WHATWG decoder and Python
//   count them): ED A0 80 is three malformed pieces, E2 82 followed by 'x' is one, then 'x'.
// - Characters. WM_CHAR carries a character of the window system's code page, Latin-1
//   (latin1.h): one byte, whose graphic characters U+0020 to U+007E and U+00A0 to U+00FF are
//   what its fonts show and what a window takes as typed text. Those, and only those, are what a
//   host hands the window system for a code point of typed text (a key's symbol, a text-input
//   event, a browser's KeyboardEvent.key, a compose sequence's result). A control (C0, DEL, C1)
//   is never taken from text: the keys that mean one (Enter, Tab, Backspace, Escape) carry it
//   with their virtual key, from each host's key table. A code point beyond U+00FF has no code in
//   the code page and types nothing; it does not become a '?', which the user did not type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pm {

struct Utf8Char {
    char32_t code_point = 0;  // the scalar value; 0 when malformed
    size_t length = 0;        // bytes taken: 1 to 4; 0 only for empty text
    bool well_formed = false;
};

// The first character of text, or the malformed piece it starts with.
constexpr Utf8Char decode_utf8(std::string_view text) {
    if (text.empty()) return {};
    const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = b(0);
    if (b0 < 0x80) return {b0, 1, true};
    // The length a lead byte promises, its payload bits and the range its second byte must fall
    // in (narrower after E0, ED, F0 and F4, which is what rules out overlong forms, surrogates
    // and code points beyond U+10FFFF at the second byte already).
    size_t n = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        cp = b0 & 0x0Fu;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        cp = b0 & 0x07u;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {0, 1, false};
    }
    for (size_t i = 1; i < n; ++i) {
        if (i >= text.size()) return {0, i, false};
        const unsigned char c = b(i);
        if (c < lo || c > hi) return {0, i, false};
        cp = cp << 6 | (c & 0x3Fu);
        lo = 0x80;
        hi = 0xBF;
    }
    return {cp, n, true};
}

// The character a host hands the window system for a typed code point, 0 for none (see above).
constexpr uint16_t typed_char(char32_t cp) {
    return (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF) ? uint16_t(cp) : 0;
}

// The character of typed text that is one code point, 0 for text that is empty, malformed, longer
// than one code point, or whose one code point types nothing.
constexpr uint16_t typed_char_of_text(std::string_view text) {
    const Utf8Char c = decode_utf8(text);
    return c.well_formed && c.length == text.size() ? typed_char(c.code_point) : 0;
}

}  // namespace pm
