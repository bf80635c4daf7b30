// Text written between double quotes in the window system's own line formats (the window dump,
// the accessible tree): a quote and a backslash take a backslash, and every byte outside
// printable ASCII is \xNN, so that a line is one line whatever a window's text holds and reads
// back byte for byte.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pm {

inline void append_escaped(std::string& out, std::string_view text) {
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
}

}  // namespace pm
