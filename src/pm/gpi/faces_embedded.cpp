// The font finder of the browser, where there is no fontconfig: the page writes the faces it
// embeds into the program's file system (under /fonts) before the program starts, and a face is
// found by its family name among them. The page ships DejaVu Sans, cut to the characters the
// window system can show; a face asked for by another name falls back to it, as it does natively
// when the name is not installed.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "pm/gpi/faces.h"

namespace pm::gpi {

namespace {

struct EmbeddedFace {
    std::string_view family;
    bool bold;
    const char* file;
};

// The faces the page embeds (web/huesampler.html loads the same files).
constexpr EmbeddedFace kFaces[] = {
    {"DejaVu Sans", false, "/fonts/DejaVuSans.ttf"},
};

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool present(const char* file) {
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

bool init_faces() {
    return std::any_of(std::begin(kFaces), std::end(kFaces), [](const EmbeddedFace& f) { return present(f.file); });
}

// The faces are the page's own: there is no library to miss.
std::string finder_error() { return {}; }

bool match_family(std::string_view family, bool bold, std::string& file, int32_t& index) {
    for (const EmbeddedFace& f : kFaces)
        if (f.bold == bold && iequals(f.family, family) && present(f.file)) {
            file = f.file;
            index = 0;
            return true;
        }
    return false;
}

std::vector<InstalledFace> installed_faces() {
    std::vector<InstalledFace> out;
    for (const EmbeddedFace& f : kFaces)
        if (present(f.file)) out.push_back({std::string(f.family), f.bold});
    return out;
}

bool match_any_sans(std::string_view family, const FaceEnvironment&, std::string& file, int32_t& index) {
    if (match_family(family, false, file, index)) return true;
    for (const EmbeddedFace& f : kFaces)
        if (!f.bold && present(f.file)) {
            file = f.file;
            index = 0;
            return true;
        }
    return false;
}

}  // namespace pm::gpi
