// The font finder of a desktop: fontconfig, among the fonts installed on the machine.
//
// Reading fontconfig's configuration (some fifty XML files on a desktop) is the longest part of a
// program's start, longer than connecting to the display and making the window. The system face is
// therefore found ahead, on a thread of its own that the program starts before its host
// (find_sans_ahead), and the rest of the start goes on meanwhile; init_faces waits for its answer.
// The face is found with one FcFontMatch against the font caches, and the answer is kept: the
// configuration does not change under a running process, so the same question has the same answer
// for as long as it lives.
//
// Once it has the answer, the thread lets fontconfig go (FcFini): a program needs no other face to
// start, and the configuration's rules and the font caches' maps (some 300 KiB) would otherwise
// stay for the whole life of the process. Fontconfig is made ready again, once, by the first call
// that needs more of it (a face asked for by name, the list of installed faces).
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <exception>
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

// A face that fontconfig has for exactly this family (and weight, when bold), or nothing.
bool match_family_now(std::string_view family, bool bold, std::string& file, int32_t& index) {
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

// The best sans face fontconfig has at all (the given family first).
bool find_sans_now(std::string_view family, std::string& file, int32_t& index) {
    if (match_family_now(family, false, file, index)) return true;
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

struct SansFace {
    std::string family;  // as asked for
    bool found = false;
    std::string file;
    int32_t index = 0;
};

// The thread that finds the system face ahead, its answer, and the face kept.
struct Ahead {
    std::mutex mutex;
    std::thread worker;
    std::future<SansFace> answer;
    std::optional<SansFace> known;
    ~Ahead() {
        if (worker.joinable()) worker.join();
    }
};

Ahead& ahead() {
    static Ahead a;
    return a;
}

// Under a.mutex: takes the answer found ahead, waiting for it if need be.
void settle(Ahead& a) {
    if (a.answer.valid()) a.known = a.answer.get();
}

// Under a.mutex: fontconfig ready for any question, once the thread is done with it.
bool ready(Ahead& a) {
    settle(a);
    if (a.worker.joinable()) a.worker.join();
    return FcInit();
}

}  // namespace

void find_sans_ahead(std::string_view family) {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    if (a.answer.valid() || a.worker.joinable() || a.known) return;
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
    std::promise<SansFace> promise;
    std::future<SansFace> answer = promise.get_future();
    // The thread takes no signals: a host reads the program's signals from a descriptor once it
    // has blocked them, and one delivered to this thread, which never blocked them, would end the
    // process instead. A new thread starts with the mask of the one that makes it.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    try {
        a.worker = std::thread([promise = std::move(promise), f = std::string(family)]() mutable {
            try {
                SansFace face;
                face.family = f;
                face.found = FcInit() && find_sans_now(face.family, face.file, face.index);
                promise.set_value(std::move(face));
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
            FcFini();
#ifdef __GLIBC__
            // What fontconfig held sits in this thread's own heap, among the few blocks it keeps for
            // the process; its pages go back to the system, not merely to the heap.
            malloc_trim(0);
#endif
        });
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return;  // no thread to be had: the face is found when it is asked for
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_setaffinity_np(a.worker.native_handle(), sizeof cpus, &cpus);
    a.answer = std::move(answer);
}

bool init_faces() {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    settle(a);
    if (a.known && a.known->found) return true;  // what a start needs is at hand
    return ready(a);
}

bool match_family(std::string_view family, bool bold, std::string& file, int32_t& index) {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    return ready(a) && match_family_now(family, bold, file, index);
}

bool match_any_sans(std::string_view family, std::string& file, int32_t& index) {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    settle(a);
    if (a.known && a.known->family == family && a.known->found) {
        file = a.known->file;
        index = a.known->index;
        return true;
    }
    a.known.emplace();
    a.known->family = family;
    SansFace& face = *a.known;
    face.found = ready(a) && find_sans_now(family, face.file, face.index);
    if (face.found) {
        file = face.file;
        index = face.index;
    }
    return face.found;
}

std::vector<InstalledFace> installed_faces() {
    std::vector<InstalledFace> out;
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    if (!ready(a)) return out;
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
