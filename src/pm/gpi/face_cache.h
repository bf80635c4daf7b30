// What fontconfig answered for the system face, kept between runs so that a program can open its
// font by path without reading fontconfig's configuration first (some fifty XML files, most of a
// small program's start-up).
//
// The file holds the answer and what it depended on: each configuration file fontconfig read and
// the directory it lies in, each font directory, the places a user's own configuration or fonts
// would be if they came, and the environment variables that point fontconfig elsewhere, each with
// its modification time (or its absence). An answer is used only while every one of them is as it
// was: a font installed or removed changes its directory, an edited configuration its file, a new
// one the directory it is put in. Anything else in the file (another version, a line that does
// not parse, a face file that is gone) is a miss, and the caller asks fontconfig again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pm/base/env_value.h"
#include "pm/gpi/font_measures.h"

namespace pm::gpi {

struct CachedFace {
    std::string family;  // as asked for
    std::string file;    // absolute
    int32_t index = 0;
};

// What an answer depends on: paths whose modification time (or absence) is recorded, and
// environment variables whose value (or absence) is, as the settings read them.
struct FaceCacheWatch {
    std::vector<std::string> paths;
    std::vector<EnvValue> env;
};

// The cache file of this user in cache_home, the user's cache directory ($XDG_CACHE_HOME, or
// ~/.cache): cache_home/pm/faces; empty when cache_home is.
std::string face_cache_path(const std::string& cache_home);

// The answer kept at path for family, when everything it depended on is as it was: each variable
// it recorded has the value env gives it now (a variable env does not name is unset).
std::optional<CachedFace> load_face_cache(const std::string& path, std::string_view family,
                                          const std::vector<EnvValue>& env);

// Keeps face at path (its directory made, for the user alone, as needed) with the present state of
// what watch names; false with the reason when it cannot be written (the caller goes on without).
bool save_face_cache(const std::string& path, const CachedFace& face, const FaceCacheWatch& watch,
                     std::string& error);

// The measures of a font (font_measures.h) are kept beside the face (in .../pm/measures), each for
// a font file, face index, pixel size and a tag naming how the glyphs were loaded (the FreeType
// version and hinting), and used while the font file has the modification time and size it had.
struct FontMeasuresKey {
    std::string tag;   // no spaces
    std::string file;  // absolute
    int32_t index = 0;
    int32_t pixels = 0;
};

// cache_home/pm/measures; empty when cache_home is.
std::string measures_cache_path(const std::string& cache_home);
std::optional<FontMeasures> load_font_measures(const std::string& path, const FontMeasuresKey& key);
// Keeps m for key at path beside the measures of other fonts (the most recent few).
bool save_font_measures(const std::string& path, const FontMeasuresKey& key, const FontMeasures& m,
                        std::string& error);

}  // namespace pm::gpi
