// Outside text for messages; see message_text.h.
#include "message_text.h"

#include <cstdint>

namespace pm {

namespace {

// The length of the well-formed UTF-8 sequence at the start of s that is not a C1 control, or 0.
size_t utf8_length(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // The length is checked before any continuation byte is read, so a sequence cut off by the end
    // of the text gives 0.
    if (n == 0 || s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    // The bytes E2 82 AC give 0x2000 | 0x80 | 0x2C = 0x20AC.
    const uint32_t cp = n == 2 ? (c & 0x1Fu) << 6 | (b(1) & 0x3Fu)
                      : n == 3 ? (c & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu)
                               : (c & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    // C2 9B decodes to 0x9B, a C1 control, so it gives 0 and message_text writes \xC2\x9B.
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000) || (cp >= 0x80 && cp < 0xA0)) return 0;
    return n;
}

}  // namespace

std::string message_text(std::string_view text, size_t max_bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // The limit counts bytes of input, not of output, and is tested only between characters,
        // so escapes may make the result longer than max_bytes.
        if (i >= max_bytes) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            // Doubled so that a backslash in the input cannot be mistaken for the start of an
            // escape.
            if (c == '\\') out += '\\';
            out += char(c);
            ++i;
            continue;
        }
        if (const size_t n = c >= 0x80 ? utf8_length(text.substr(i)) : 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
        // Only one byte is passed over, so whatever follows a bad byte is judged afresh.
        ++i;
    }
    return out;
}

}  // namespace pm
