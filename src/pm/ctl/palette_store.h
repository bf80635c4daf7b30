// The colour palette's colours and where they are kept between runs.
//
// The file is $XDG_CONFIG_HOME/pm/palette.ini (~/.config/pm/palette.ini when XDG_CONFIG_HOME is
// unset, empty or not an absolute path, as the base-directory rules say):
//
//   [colours]
//   0=#FFFFFF
//   1=#0000FF
//   ...
//
// one line per swatch, its index and its colour as #RRGGBB. Blank lines and lines starting with
// ';' or '#' are comments. Reading is all or nothing: a file with any other line (garbage, a line
// cut short, an index out of range or given twice, a colour that is not six hex digits) is
// ignored as a whole and the palette shows its defaults; swatches that a good file does not name
// keep their defaults. A missing or unreadable file is not an error either.
//
// Writing goes to a new file beside the target, made exclusively under an unpredictable name
// (mkstemp), flushed to the disk and renamed over the target only when complete, so a reader
// never sees half a file and a crash leaves the old one. The directory is made (mode 0700) when
// it is missing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pm::ctl {

// The 16 standard colours (colour indexes 0 to 15) in two rows of eight, then a row of eight
// greys from black to white.
inline constexpr int kPaletteColumns = 8;
inline constexpr int kPaletteRows = 3;
inline constexpr int kPaletteColours = kPaletteColumns * kPaletteRows;
using PaletteColours = std::array<uint32_t, kPaletteColours>;

PaletteColours default_palette_colours();

// "#RRGGBB" (upper-case hex) and back; the parse takes exactly '#' and six hex digits.
std::string colour_text(uint32_t rgb);
std::optional<uint32_t> parse_colour_text(std::string_view text);

// The file's text for these colours, and the colours of a file's text (nullopt when damaged).
std::string format_palette(const PaletteColours& colours);
std::optional<PaletteColours> parse_palette(std::string_view text, const PaletteColours& defaults);

// Where the file lives, from the environment; empty when neither XDG_CONFIG_HOME nor HOME
// gives an absolute directory.
std::string palette_file_path();

// The colours from path, or the defaults when it is missing or damaged.
PaletteColours load_palette(const std::string& path);
// Writes the colours to path atomically; false with error set (the reason, naming the file)
// when it cannot.
bool save_palette(const std::string& path, const PaletteColours& colours, std::string& error);

}  // namespace pm::ctl
