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
// ';' or '#' are comments. Reading keeps every good line: a bad one (garbage, a line cut short, a
// line outside the [colours] section, an index out of range or given again, a colour that is not
// six hex digits) is ignored, and said once on stderr; swatches the file does not name keep their
// defaults. A missing file is not an error. A file that could not be read whole (bad lines, too
// large, not a regular file, unreadable) is never written over without a copy: it is renamed to
// palette.ini.bak first.
//
// Programs that share the file each write only the swatches they changed (keep_palette_changes),
// under a lock, over what the file holds at that moment.
//
// Writing goes through OutputFile (pm/base/output_file.h): an unnamed temporary where the file
// system allows, else one made exclusively under an unpredictable name, flushed to the disk and
// renamed over the target only when complete, with SIGHUP, SIGINT, SIGQUIT and SIGTERM held while
// a temporary has a name; a reader never sees half a file, and neither a crash nor a kill leaves
// a temporary or loses the old file. The directory is made (mode 0700) when it is missing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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

// What a file's text gives: its colours over the defaults, which swatches it named, and how many
// of its lines were bad.
struct ParsedPalette {
    PaletteColours colours{};
    std::array<bool, kPaletteColours> named{};
    int bad_lines = 0;
};

// The file's text for these colours, and the colours of a file's text.
std::string format_palette(const PaletteColours& colours);
ParsedPalette parse_palette(std::string_view text, const PaletteColours& defaults);

// A palette file as read: missing, read whole, or there but not all of it usable.
struct PaletteFile {
    ParsedPalette parsed;
    bool exists = false;
    bool whole = true;  // every line good, and the file read to its end
};
PaletteFile read_palette_file(const std::string& path);

// Where the file of the calling thread's world lives: pm/palette.ini in the user's configuration
// directory that the composition root handed down from the settings when it made the world
// (set_palette_config_home); empty when it gave none (the colours are then the defaults, and
// are not kept). Worlds are made one to a thread.
std::string palette_file_path();
// config_home: the user's configuration directory, absolute ($XDG_CONFIG_HOME, else ~/.config);
// "" or a relative one for none.
void set_palette_config_home(const std::string& config_home);

// The colours from path over the defaults (see above): a damaged file is said once on stderr.
PaletteColours load_palette(const std::string& path);
// Keeps the changed swatches (index, colour) in the file at path. Programs share the file, so
// under an exclusive lock (flock on path.lock, beside it) the file is read again and each changed
// swatch set over what it holds now: another program's changes to other swatches stay, and the
// last writer of a swatch wins. The result is written whole, atomically; merged gets it. False
// with error set (the reason, naming the file) when it cannot.
using PaletteChange = std::pair<int, uint32_t>;
bool keep_palette_changes(const std::string& path, std::span<const PaletteChange> changes, PaletteColours& merged,
                          std::string& error);
// Every swatch changed to colours.
bool save_palette(const std::string& path, const PaletteColours& colours, std::string& error);

}  // namespace pm::ctl
