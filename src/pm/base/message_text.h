// Outside text (a script's line, a file name, a token of a resource script) made fit for a
// one-line message on a terminal: control characters, bytes that are not UTF-8 and the C1
// controls that terminals act on are written as \xNN, a backslash as \\, and text longer than
// max_bytes is cut (at a character boundary) and marked with "...". A NUL byte is a \x00 like any
// other, so it cuts nothing short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pm {

inline constexpr size_t kMessageTextBytes = 80;

std::string message_text(std::string_view text, size_t max_bytes = kMessageTextBytes);

}  // namespace pm
