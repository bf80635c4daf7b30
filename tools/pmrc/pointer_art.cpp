#include "pointer_art.h"

#include "compile_error.h"

#include <sstream>
#include <string_view>

namespace pmrc {
namespace {

// Letter i stands for colour index i.
constexpr std::string_view kLetters = "WBRPGCYKDbrpgcyL";

// Dropping a trailing '\r' lets a file with CRLF line ends pass the check for exactly 32
// characters. The result points into the argument's storage.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

// The index is the letter's place in kLetters, so that string must keep the order of
// standard_pointer_colors(). Case matters: 'B' is 1 and 'b' is 9.
std::optional<int> art_color_index(char letter) {
    const size_t i = kLetters.find(letter);
    if (i == std::string_view::npos) return std::nullopt;
    return static_cast<int>(i);
}

pm::res::ColorPointer parse_pointer_art(const std::string& text, const std::string& file) {
    pm::res::ColorPointer ptr;
    ptr.width = ptr.height = kArtSize;
    const size_t pixels = size_t{kArtSize} * kArtSize;
    ptr.and_mask.assign(pixels, 1);
    ptr.xor_mask.assign(pixels, 0);
    ptr.color.assign(pixels, 0);
    const auto colors = pm::res::standard_pointer_colors();

    int hotspot_line = 0, rows = 0, line = 0;
    // Lines are looked at where they lie in the text, never copied: art may be any file.
    const std::string_view all = text;
    for (size_t at = 0; at < all.size();) {
        const size_t newline = all.find('\n', at);
        const size_t end = newline == std::string_view::npos ? all.size() : newline;
        const std::string_view physical = all.substr(at, end - at);
        at = newline == std::string_view::npos ? all.size() : newline + 1;
        ++line;
        const std::string_view s = trim(physical);
        if (s.empty() || s.front() == '#') continue;
        if (s.starts_with("hotspot")) {
            if (hotspot_line) throw CompileError(file, line, "second hotspot line (the first is line " + std::to_string(hotspot_line) + ")");
            constexpr size_t kMaxHotspotLine = 64;   // "hotspot 31 31" and room for spaces
            std::istringstream args{std::string(s.substr(7, kMaxHotspotLine))};
            int x = -1, y = -1;
            std::string rest;
            if (s.size() > kMaxHotspotLine || !(args >> x >> y) || (args >> rest))
                throw CompileError(file, line, "expected 'hotspot X Y' with two numbers");
            if (x < 0 || x >= kArtSize || y < 0 || y >= kArtSize)
                throw CompileError(file, line, "hot spot (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the 32 x 32 pointer");
            ptr.hotspot_x = x;
            ptr.hotspot_y = y;
            hotspot_line = line;
            continue;
        }
        if (rows == kArtSize) throw CompileError(file, line, "more than 32 rows of pixels");
        if (s.size() != static_cast<size_t>(kArtSize))
            throw CompileError(file, line, "a row must have 32 pixels, this one has " + std::to_string(s.size()));
        const int y = kArtSize - 1 - rows;   // the first row is the top one
        for (int x = 0; x < kArtSize; ++x) {
            const char c = s[x];
            const size_t i = size_t(y) * kArtSize + x;
            if (c == '.') continue;
            const auto index = art_color_index(c);
            if (!index)
                throw CompileError(file, line, std::string("'") + c + "' in column " + std::to_string(x + 1) +
                                                   " is not a colour letter or '.'");
            ptr.and_mask[i] = 0;
            ptr.color[i] = colors[*index];
        }
        ++rows;
    }
    if (rows != kArtSize)
        throw CompileError(file, line, "the pointer has " + std::to_string(rows) + " rows of pixels, it needs 32");
    if (!hotspot_line) throw CompileError(file, line, "no 'hotspot X Y' line");
    return ptr;
}

}  // namespace pmrc
