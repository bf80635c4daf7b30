// Presentation parameters: attributes (colours, fonts, anything with an id) set on a window and
// inherited by the windows it owns. A lookup walks from the window up its owner chain and stops
// at the first window that has one of the ids asked for. A change is announced with
// WM_PRESPARAMCHANGED to the window itself and to every window that inherits from it, that is
// every window whose owner chain reaches it before reaching a window with a value of its own.
#include <algorithm>
#include <cstring>

#include "pm/gpi/ps.h"
#include "pm/win/internal.h"

namespace pm {

namespace {

constexpr ULONG kMaxPresParamBytes = 4096;

PresParam* find_own(Window* w, ULONG id) {
    for (PresParam& p : w->presparams)
        if (p.id == id) return &p;
    return nullptr;
}

std::optional<uint32_t> index_to_rgb(System& sys, LONG index) {
    if (index >= 0 && index < 16) return gpi::default_color_table()[size_t(index)];
    if (index == CLR_WHITE) return 0xFFFFFFu;
    if (index == CLR_BLACK || index == CLR_DEFAULT) return 0x000000u;
    if (index >= SYSCLR_FIRST && index <= SYSCLR_LAST) return uint32_t(sys.sys_color(index));
    return std::nullopt;
}

// Windows that would see a change of id on w: w itself, then every window that inherits it.
std::vector<HWND> affected_by(System& sys, Window* w, ULONG id) {
    std::vector<HWND> out{w->hwnd};
    sys.for_each_window([&](uint32_t h, const Window& x) {
        if (&x == w || find_presparam(&x, id)) return;
        int guard = 0;
        for (Window* o = window_owner(sys, &x); o && guard < 1000; o = window_owner(sys, o), ++guard) {
            if (o == w) {
                out.push_back(h);
                return;
            }
            if (find_presparam(o, id)) return;
        }
    });
    return out;
}

void announce(System& sys, Window* w, ULONG id) {
    for (HWND h : affected_by(sys, w, id))
        if (Window* x = sys.window(h)) send(sys, x, WM_PRESPARAMCHANGED, MPFROMLONG(id), 0);
}

}  // namespace

const PresParam* find_presparam(const Window* w, ULONG id) {
    for (const PresParam& p : w->presparams)
        if (p.id == id) return &p;
    return nullptr;
}

void set_presparams_from_list(Window* w, const void* list) {
    // A PRESPARAMS list: a ULONG count of the bytes that follow, then PARAM entries of an id, a
    // byte count and the bytes. Every count is checked before it is used.
    const auto* base = static_cast<const BYTE*>(list);
    ULONG total;
    std::memcpy(&total, base, 4);
    total = std::min(total, kMaxPresParamBytes * 16);
    ULONG off = 0;
    while (off + 8 <= total) {
        ULONG id, cb;
        std::memcpy(&id, base + 4 + off, 4);
        std::memcpy(&cb, base + 4 + off + 4, 4);
        if (cb > kMaxPresParamBytes || cb > total - off - 8) break;
        const BYTE* v = base + 4 + off + 8;
        PresParam* p = find_own(w, id);
        if (!p) {
            w->presparams.push_back({id, {}});
            p = &w->presparams.back();
        }
        p->value.assign(v, v + cb);
        off += 8 + cb;
    }
}

std::optional<std::string> font_presparam(const System& sys, const Window* w) {
    int guard = 0;
    for (const Window* x = w; x && guard < 1000; x = window_owner(sys, x), ++guard) {
        if (const PresParam* p = find_presparam(x, PP_FONTNAMESIZE)) {
            const char* s = reinterpret_cast<const char*>(p->value.data());
            return std::string(s, strnlen(s, p->value.size()));
        }
    }
    return std::nullopt;
}

}  // namespace pm

using namespace pm;

BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || cbParam > 4096 || (cbParam && !pbParam)) return FALSE;
    PresParam* p = find_own(w, id);
    if (!p) {
        w->presparams.push_back({id, {}});
        p = &w->presparams.back();
    }
    const BYTE* b = static_cast<const BYTE*>(pbParam);
    p->value.assign(b, b + cbParam);
    announce(*sys, w, id);
    return TRUE;
}

BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return FALSE;
    auto& v = w->presparams;
    auto it = std::find_if(v.begin(), v.end(), [&](const PresParam& p) { return p.id == id; });
    if (it == v.end()) return FALSE;
    v.erase(it);
    announce(*sys, w, id);
    return TRUE;
}

ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                                 ULONG fs) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || (fs & ~ULONG(QPF_VALIDFLAGS)) || (cbBuf && !pbBuf)) return 0;
    int guard = 0;
    for (Window* x = w; x && guard < 1000; x = (fs & QPF_NOINHERIT) ? nullptr : window_owner(*sys, x), ++guard) {
        for (ULONG id : {id1, id2}) {
            if (!id) continue;
            const PresParam* p = find_presparam(x, id);
            if (!p) continue;
            const bool is_index = (id == id1 && (fs & QPF_ID1COLORINDEX)) || (id == id2 && id != id1 && (fs & QPF_ID2COLORINDEX));
            if (is_index) {
                // A colour index comes back as the RGB word it stands for.
                LONG index = 0;
                if (p->value.size() < 4) return 0;
                std::memcpy(&index, p->value.data(), 4);
                std::optional<uint32_t> rgb = index_to_rgb(*sys, index);
                if (!rgb) return 0;
                const ULONG n = std::min<ULONG>(4, cbBuf);
                std::memcpy(pbBuf, &*rgb, n);
                if (pulId) *pulId = id;
                return n;
            }
            const ULONG n = std::min<ULONG>(ULONG(p->value.size()), cbBuf);
            if (n) std::memcpy(pbBuf, p->value.data(), n);
            if (pulId) *pulId = id;
            return n;
        }
    }
    return 0;
}
