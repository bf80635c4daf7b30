// Where font files come from. Natively fontconfig finds them among the installed fonts
// (faces_fontconfig.cpp); in the browser there is no fontconfig, and a face is found by its
// family name among the few that the page embeds (faces_embedded.cpp). FontCache opens what these
// functions name with FreeType either way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pm::gpi {

// Makes the finder ready; false when no font can be had at all.
bool init_faces();

// A face of exactly this family (case-insensitive), its bold weight when bold is set: its file
// and the index of the face in the file. False when there is none.
bool match_family(std::string_view family, bool bold, std::string& file, int32_t& index);

// The best sans face there is: the given family's regular face first.
bool match_any_sans(std::string_view family, std::string& file, int32_t& index);

}  // namespace pm::gpi
