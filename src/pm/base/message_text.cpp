// Outside text for messages; see message_text.h.
#include "message_text.h"

#include "pm/base/utf8.h"

namespace pm {

namespace {

// The length of the well-formed UTF-8 character at the start of s that is not a C1 control, or 0.
size_t utf8_length(std::string_view s) {
    const Utf8Char c = decode_utf8(s);
    return c.well_formed && (c.code_point < 0x80 || c.code_point >= 0xA0) ? c.length : 0;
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
