// The font finder of a desktop: fontconfig, among the fonts installed on the machine.
//
// Reading fontconfig's configuration (some fifty XML files on a desktop) is the longest part of a
// program's start, longer than connecting to the display and making the window. The system face is
// therefore found ahead, on a thread of its own that the program starts before its host
// (find_sans_ahead), and the rest of the start goes on meanwhile; the first call that needs
// fontconfig waits for that thread. The face is found with one FcFontMatch against the font
// caches, and its answer is kept: the configuration is read once per process, so the same question
// has the same answer for as long as the process lives.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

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

bool find_sans(std::string_view family, std::string& file, int32_t& index);

// The thread that finds the system face ahead, and what it and later questions found.
struct Ahead {
    std::mutex mutex;
    std::thread worker;
    std::future<SansFace> pending;
    std::optional<SansFace> known;
    ~Ahead() {
        if (worker.joinable()) worker.join();
    }
};

Ahead& ahead() {
    static Ahead a;
    return a;
}

// Waits for the face being found ahead, if any; under a.mutex.
void settle(Ahead& a) {
    if (a.pending.valid()) a.known = a.pending.get();
    if (a.worker.joinable()) a.worker.join();
}

}  // namespace

void find_sans_ahead(std::string_view family) {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    if (a.pending.valid() || a.known) return;
    // The finder runs beside the program, never on the processor the program runs on now. On
    // that one, a scheduler lets a thread that just started finish its time slice (milliseconds)
    // before it hands the processor back to the program woken by its display's answer, so that
    // finding ahead would make the start slower, not faster. With one processor, nothing is
    // gained: the face is found when it is asked for.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int here = sched_getcpu();
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || here < 0 || !CPU_ISSET(here, &cpus) || CPU_COUNT(&cpus) < 2)
        return;
    CPU_CLR(here, &cpus);
    std::packaged_task<SansFace()> task([f = std::string(family)] {
        SansFace face;
        face.family = f;
        face.found = FcInit() && find_sans(face.family, face.file, face.index);
        return face;
    });
    std::future<SansFace> pending = task.get_future();
    try {
        a.worker = std::thread(std::move(task));
    } catch (const std::system_error&) {
        return;  // no thread to be had: the face is found when it is asked for
    }
    pthread_setaffinity_np(a.worker.native_handle(), sizeof cpus, &cpus);
    a.pending = std::move(pending);
}

bool init_faces() {
    {
        Ahead& a = ahead();
        std::lock_guard lock(a.mutex);
        settle(a);
    }
    return FcInit();
}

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

bool match_any_sans(std::string_view family, std::string& file, int32_t& index) {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    settle(a);
    if (!a.known || a.known->family != family) {
        a.known.emplace();
        a.known->family = family;
    } else if (a.known->found) {
        file = a.known->file;
        index = a.known->index;
        return true;
    }
    SansFace& face = *a.known;
    face.found = find_sans(family, face.file, face.index);
    if (face.found) {
        file = face.file;
        index = face.index;
    }
    return face.found;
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

std::vector<InstalledFace> installed_faces() {
    std::vector<InstalledFace> out;
    if (!init_faces()) return out;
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
