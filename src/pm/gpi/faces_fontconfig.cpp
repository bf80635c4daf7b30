// The font finder of a desktop: fontconfig, among the fonts installed on the machine.
//
// Reading fontconfig's configuration (some fifty XML files on a desktop, about 5 ms) is the
// longest part of a program's start, and it is on the start's path: nothing the program shows can
// be laid out before it has its font. (Read on a thread of its own while the host connects to its
// display, it could gain no more than that connection, half a millisecond, and it lost more than
// that to the thread on a busy machine.) The configuration is read once per process; the system
// face is then one FcFontMatch against the font caches, no list of the fonts, and its answer is
// kept, since the configuration does not change under a running process.
//
// It is kept between runs as well (face_cache.h): a start whose configuration and font
// directories are as they were opens the system face by the path fontconfig gave last time and
// reads no configuration at all. Fontconfig is loaded (libfontconfig.so.1, on first use: such a
// start maps none of it) and set up when something asks it for more (a face by another name, the
// list of installed faces), or when the kept answer no longer holds.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>

#include <fontconfig/fontconfig.h>

#include "pm/base/shared_library.h"
#include "pm/gpi/face_cache.h"
#include "pm/gpi/faces.h"

namespace pm::gpi {

namespace {

// Fontconfig's functions, from the library loaded on first use (shared_library.h): a start whose
// kept answer holds maps none of it (nor expat, which it brings).
struct Fontconfig {
    decltype(&::FcCharSetHasChar) FcCharSetHasChar;
    decltype(&::FcConfigGetConfigFiles) FcConfigGetConfigFiles;
    decltype(&::FcConfigGetFontDirs) FcConfigGetFontDirs;
    decltype(&::FcConfigSubstitute) FcConfigSubstitute;
    decltype(&::FcDefaultSubstitute) FcDefaultSubstitute;
    decltype(&::FcFontList) FcFontList;
    decltype(&::FcFontMatch) FcFontMatch;
    decltype(&::FcFontSetDestroy) FcFontSetDestroy;
    decltype(&::FcInit) FcInit;
    decltype(&::FcObjectSetBuild) FcObjectSetBuild;
    decltype(&::FcObjectSetDestroy) FcObjectSetDestroy;
    decltype(&::FcPatternAddBool) FcPatternAddBool;
    decltype(&::FcPatternAddInteger) FcPatternAddInteger;
    decltype(&::FcPatternAddString) FcPatternAddString;
    decltype(&::FcPatternCreate) FcPatternCreate;
    decltype(&::FcPatternDestroy) FcPatternDestroy;
    decltype(&::FcPatternGetBool) FcPatternGetBool;
    decltype(&::FcPatternGetCharSet) FcPatternGetCharSet;
    decltype(&::FcPatternGetInteger) FcPatternGetInteger;
    decltype(&::FcPatternGetString) FcPatternGetString;
    decltype(&::FcStrListDone) FcStrListDone;
    decltype(&::FcStrListNext) FcStrListNext;
};

SharedLibrary& fontconfig_library() {
    static SharedLibrary lib("libfontconfig.so.1");
    return lib;
}

// The loaded functions, or null when the library cannot be had (why: fontconfig_library().error()).
const Fontconfig* load_fontconfig() {
    static const Fontconfig* loaded = [] () -> const Fontconfig* {
        static Fontconfig api;
        SharedLibrary& lib = fontconfig_library();
        const bool all = lib.load() &&
           lib.bind(api.FcCharSetHasChar, "FcCharSetHasChar") &&
           lib.bind(api.FcConfigGetConfigFiles, "FcConfigGetConfigFiles") &&
           lib.bind(api.FcConfigGetFontDirs, "FcConfigGetFontDirs") &&
           lib.bind(api.FcConfigSubstitute, "FcConfigSubstitute") &&
           lib.bind(api.FcDefaultSubstitute, "FcDefaultSubstitute") &&
           lib.bind(api.FcFontList, "FcFontList") &&
           lib.bind(api.FcFontMatch, "FcFontMatch") &&
           lib.bind(api.FcFontSetDestroy, "FcFontSetDestroy") &&
           lib.bind(api.FcInit, "FcInit") &&
           lib.bind(api.FcObjectSetBuild, "FcObjectSetBuild") &&
           lib.bind(api.FcObjectSetDestroy, "FcObjectSetDestroy") &&
           lib.bind(api.FcPatternAddBool, "FcPatternAddBool") &&
           lib.bind(api.FcPatternAddInteger, "FcPatternAddInteger") &&
           lib.bind(api.FcPatternAddString, "FcPatternAddString") &&
           lib.bind(api.FcPatternCreate, "FcPatternCreate") &&
           lib.bind(api.FcPatternDestroy, "FcPatternDestroy") &&
           lib.bind(api.FcPatternGetBool, "FcPatternGetBool") &&
           lib.bind(api.FcPatternGetCharSet, "FcPatternGetCharSet") &&
           lib.bind(api.FcPatternGetInteger, "FcPatternGetInteger") &&
           lib.bind(api.FcPatternGetString, "FcPatternGetString") &&
           lib.bind(api.FcStrListDone, "FcStrListDone") &&
           lib.bind(api.FcStrListNext, "FcStrListNext");
        return all ? &api : nullptr;
    }();
    return loaded;
}

// Fontconfig loaded and its configuration read (once per process), or null.
const Fontconfig* ready() {
    const Fontconfig* fc = load_fontconfig();
    return fc && fc->FcInit() ? fc : nullptr;
}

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

// Fontconfig is loaded and set up by the first question that needs it (FcInit, once per process).
bool init_faces() { return true; }

std::string finder_error() {
    const std::string& why = fontconfig_library().error();
    return why.empty() ? why : why + ": install fontconfig (Debian package libfontconfig1)";
}

// A face that fontconfig has for exactly this family (and weight, when bold), or nothing.
bool match_family(std::string_view family, bool bold, std::string& file, int32_t& index) {
    const Fontconfig* fc = ready();
    if (!fc) return false;
    FcPattern* pattern = fc->FcPatternCreate();
    if (!pattern) return false;
    const std::string name(family);
    fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    fc->FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc->FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    fc->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc->FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc->FcFontMatch(nullptr, pattern, &result);
    fc->FcPatternDestroy(pattern);
    if (!match) return false;
    bool same_family = false;
    FcChar8* got = nullptr;
    for (int i = 0; fc->FcPatternGetString(match, FC_FAMILY, i, &got) == FcResultMatch; ++i)
        if (iequals(reinterpret_cast<const char*>(got), family)) same_family = true;
    int weight = FC_WEIGHT_REGULAR;
    fc->FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcChar8* path = nullptr;
    int face_index = 0;
    const bool ok = same_family && (!bold || weight >= FC_WEIGHT_BOLD) &&
                    fc->FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        fc->FcPatternGetInteger(match, FC_INDEX, 0, &face_index);
        file = reinterpret_cast<const char*>(path);
        index = face_index;
    }
    fc->FcPatternDestroy(match);
    return ok;
}

namespace {

// The best sans face fontconfig has at all (the given family first).
bool find_sans(std::string_view family, std::string& file, int32_t& index) {
    if (match_family(family, false, file, index)) return true;
    const Fontconfig* fc = ready();
    if (!fc) return false;
    FcPattern* pattern = fc->FcPatternCreate();
    if (!pattern) return false;
    fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    fc->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    fc->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc->FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc->FcFontMatch(nullptr, pattern, &result);
    fc->FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    int face_index = 0;
    const bool ok = fc->FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        fc->FcPatternGetInteger(match, FC_INDEX, 0, &face_index);
        file = reinterpret_cast<const char*>(path);
        index = face_index;
    }
    fc->FcPatternDestroy(match);
    return ok;
}

// Everything fontconfig's answer depended on, as the kept answer records it: the configuration
// files it read and their directories (a file added to conf.d changes that directory), the font
// directories, where a user's own configuration and fonts would be, and the variables that move
// them or change the languages matches prefer.
FaceCacheWatch what_answers_depend_on(const FaceEnvironment& env) {
    FaceCacheWatch w;
    const Fontconfig* fc = ready();
    if (!fc) return w;
    std::set<std::string> paths;
    auto add_list = [&](FcStrList* list, bool with_dir) {
        if (!list) return;
        while (FcChar8* s = fc->FcStrListNext(list)) {
            std::string p(reinterpret_cast<const char*>(s));
            if (p.empty() || p[0] != '/') continue;
            if (with_dir) paths.insert(p.substr(0, std::max<size_t>(1, p.rfind('/'))));
            paths.insert(std::move(p));
        }
        fc->FcStrListDone(list);
    };
    add_list(fc->FcConfigGetConfigFiles(nullptr), true);
    add_list(fc->FcConfigGetFontDirs(nullptr), false);
    // Only absolute directories count (the settings give no other).
    auto absolute = [](const std::string& dir) { return !dir.empty() && dir[0] == '/'; };
    if (const std::string& c = env.config_home; absolute(c)) {
        paths.insert(c + "/fontconfig");
        paths.insert(c + "/fontconfig/fonts.conf");
        paths.insert(c + "/fontconfig/conf.d");
    }
    if (const std::string& d = env.data_home; absolute(d)) paths.insert(d + "/fonts");
    if (const std::string& home = env.home; absolute(home)) {
        paths.insert(home + "/.fonts");
        paths.insert(home + "/.fonts.conf");
        paths.insert(home + "/.fonts.conf.d");
    }
    w.paths.assign(paths.begin(), paths.end());
    w.env = env.variables;
    return w;
}

}  // namespace

bool match_any_sans(std::string_view family, const FaceEnvironment& env, std::string& file, int32_t& index) {
    Known& k = known();
    std::lock_guard lock(k.mutex);
    if (!k.face || k.face->family != family || !k.face->found) {
        k.face.emplace();
        k.face->family = family;
        const std::string cache = face_cache_path(env.cache_home);
        if (std::optional<CachedFace> kept = load_face_cache(cache, family, env.variables)) {
            k.face->found = true;
            k.face->file = kept->file;
            k.face->index = kept->index;
        } else {
            k.face->found = ready() && find_sans(family, k.face->file, k.face->index);
            // Kept for the next start; one that cannot be written only costs that start the
            // configuration again.
            std::string error;
            if (k.face->found && !cache.empty())
                save_face_cache(cache, {std::string(family), k.face->file, k.face->index}, what_answers_depend_on(env),
                                error);
        }
    }
    if (!k.face->found) return false;
    file = k.face->file;
    index = k.face->index;
    return true;
}

std::vector<InstalledFace> installed_faces() {
    std::vector<InstalledFace> out;
    const Fontconfig* fc = ready();
    if (!fc) return out;
    FcPattern* pattern = fc->FcPatternCreate();
    FcObjectSet* objects = fc->FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SCALABLE, FC_CHARSET, nullptr);
    FcFontSet* set = pattern && objects ? fc->FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* family = nullptr;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
        FcBool scalable = FcFalse;
        FcCharSet* chars = nullptr;
        if (fc->FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        fc->FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        fc->FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        fc->FcPatternGetInteger(p, FC_WIDTH, 0, &width);
        fc->FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
        if (!scalable || slant != FC_SLANT_ROMAN || width != FC_WIDTH_NORMAL) continue;
        if (fc->FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) != FcResultMatch || !fc->FcCharSetHasChar(chars, 'A')) continue;
        const bool regular = weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_MEDIUM;
        const bool bold = weight == FC_WEIGHT_BOLD;
        if (regular || bold) out.push_back({reinterpret_cast<const char*>(family), bold});
    }
    if (set) fc->FcFontSetDestroy(set);
    if (objects) fc->FcObjectSetDestroy(objects);
    if (pattern) fc->FcPatternDestroy(pattern);
    return out;
}

}  // namespace pm::gpi
