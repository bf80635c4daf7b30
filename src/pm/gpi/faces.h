// Where font files come from. Natively fontconfig finds them among the installed fonts
// (faces_fontconfig.cpp); in the browser there is no fontconfig, and a face is found by its
// family name among the few that the page embeds (faces_embedded.cpp). FontCache opens what these
// functions name with FreeType either way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pm/base/env_value.h"

namespace pm::gpi {

// What the finder needs of the environment, handed down from the program's settings (gpi reads
// no environment): where the kept answers go, and what the kept answer for the system face
// depends on besides fontconfig's own files.
struct FaceEnvironment {
    std::string cache_home;   // the user's cache directory, absolute: answers are kept in its pm/;
                              // "" keeps none
    std::string home;         // absolute, or "": where a user's own fonts and configuration would be
    std::string config_home;  // the user's configuration directory (fontconfig/ in it), or ""
    std::string data_home;    // the user's data directory (fonts/ in it), or ""
    std::vector<EnvValue> variables;  // what changes fontconfig's answers, each as it was set
};

// Makes the finder ready; false when no font can be had at all.
bool init_faces();

// Why the finder cannot look the installed fonts up at all (its library cannot be loaded), or ""
// when it can or has not had to try.
std::string finder_error();

// A face of exactly this family (case-insensitive), its bold weight when bold is set: its file
// and the index of the face in the file. False when there is none.
bool match_family(std::string_view family, bool bold, std::string& file, int32_t& index);

// The best sans face there is: the given family's regular face first. The answer is kept for the
// process, and between runs where env gives a cache directory.
bool match_any_sans(std::string_view family, const FaceEnvironment& env, std::string& file, int32_t& index);

// Every face that match_family finds again by its family and weight: upright faces of normal
// width, regular or bold, scalable, with a glyph for 'A' (an oblique or condensed face would be
// found under no name, so listing it would offer a font that shows as another). Families are
// named by their first name; the order is the finder's.
struct InstalledFace {
    std::string family;
    bool bold = false;
};
std::vector<InstalledFace> installed_faces();

}  // namespace pm::gpi
