// The font finder of a desktop: fontconfig, among the fonts installed on the machine.
//
// Reading fontconfig's configuration (some fifty XML files on a desktop, about 5 ms) is the
// longest part of a program's start, and it is on the start's path: nothing the program shows can
// be laid out before it has its font. (Read on a thread of its own while the host connects to its
// display, it could gain no more than that connection, half a millisecond, and it lost more than
// that to the thread on a busy machine.) The configuration is read once per process; the system
// face is then one FcFontMatch against the font caches, no list of the fonts, and its answer is
// kept, since the configuration does not change under a running process.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

#include <fontconfig/fontconfig.h>

#include "pm/gpi/faces.h"

namespace pm::gpi {

namespace {

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct SansFace {
    std::string family;  // as asked for
    bool found = false;
    std::string file;
    int32_t index = 0;
};

// The sans face asked for last, and what was found for it.
struct Known {
    std::mutex mutex;
    std::optional<SansFace> face;
};

Known& known() {
    static Known k;
    return k;
}

}  // namespace

bool init_faces() { return FcInit(); }

// A face that fontconfig has for exactly this family (and weight, when bold), or nothing.
bool match_family(std::string_view family, bool bold, std::string& file, int32_t& index) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    const std::string name(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool same_family = false;
    FcChar8* got = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &got) == FcResultMatch; ++i)
        if (iequals(reinterpret_cast<const char*>(got), family)) same_family = true;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcChar8* path = nullptr;
    int face_index = 0;
    const bool ok = same_family && (!bold || weight >= FC_WEIGHT_BOLD) &&
                    FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        FcPatternGetInteger(match, FC_INDEX, 0, &face_index);
        file = reinterpret_cast<const char*>(path);
        index = face_index;
    }
    FcPatternDestroy(match);
    return ok;
}

namespace {

// The best sans face fontconfig has at all (the given family first).
bool find_sans(std::string_view family, std::string& file, int32_t& index) {
    if (match_family(family, false, file, index)) return true;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    int face_index = 0;
    const bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        FcPatternGetInteger(match, FC_INDEX, 0, &face_index);
        file = reinterpret_cast<const char*>(path);
        index = face_index;
    }
    FcPatternDestroy(match);
    return ok;
}

}  // namespace

bool match_any_sans(std::string_view family, std::string& file, int32_t& index) {
    Known& k = known();
    std::lock_guard lock(k.mutex);
    if (!k.face || k.face->family != family || !k.face->found) {
        k.face.emplace();
        k.face->family = family;
        k.face->found = FcInit() && find_sans(family, k.face->file, k.face->index);
    }
    if (!k.face->found) return false;
    file = k.face->file;
    index = k.face->index;
    return true;
}

std::vector<InstalledFace> installed_faces() {
    std::vector<InstalledFace> out;
    if (!FcInit()) return out;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SCALABLE, FC_CHARSET, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* family = nullptr;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
        FcBool scalable = FcFalse;
        FcCharSet* chars = nullptr;
        if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        FcPatternGetInteger(p, FC_WIDTH, 0, &width);
        FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
        if (!scalable || slant != FC_SLANT_ROMAN || width != FC_WIDTH_NORMAL) continue;
        if (FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, 'A')) continue;
        const bool regular = weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_MEDIUM;
        const bool bold = weight == FC_WEIGHT_BOLD;
        if (regular || bold) out.push_back({reinterpret_cast<const char*>(family), bold});
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return out;
}

}  // namespace pm::gpi
