// The pointer calls: loading colour pointers from the program's resources, the system pointers,
// drawing a pointer into a presentation space, and the mouse pointer's shape.
//
// Implementation notes
// - WinQuerySysPointer without fLoad hands out one shared pointer per SPTR_ id and anchor block,
//   made on first use and marked shared, so WinDestroyPointer refuses it; with fLoad it makes a
//   private copy that the caller destroys.
// - WinLoadPointer decodes a resource once per anchor block and hands out a copy of that
//   pointer on every load, each the caller's to destroy.
// - WinDrawPointer honours DP_HALFTONED; DP_INVERTED draws as DP_NORMAL.
#include <algorithm>
#include <map>

#include "pm/gpi/pointer.h"
#include "pm/res/color_pointer.h"
#include "pm/res/resources.h"
#include "pm/win/gpi_call.h"

using pm::System;
using pm::gpi::Pointer;

namespace {

bool is_desktop(System& sys, HWND hwnd) { return hwnd && sys.window(hwnd) == sys.desktop(); }

}  // namespace

HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres) {
    System* sys = System::current();
    if (!sys || !is_desktop(*sys, hwndDesktop) || hmod != NULLHANDLE) return NULLHANDLE;
    const std::unique_ptr<Pointer>* decoded = sys->resource_pointer(idres);
    if (!decoded) {
        const std::optional<std::span<const uint8_t>> data = pm::res::find_resource(RT_POINTER, idres);
        if (!data) return NULLHANDLE;
        const std::optional<pm::res::ColorPointer> image = pm::res::decode_color_pointer(*data);
        sys->set_resource_pointer(idres, image ? Pointer::from_image(*image, sys->scale()) : nullptr);
        decoded = sys->resource_pointer(idres);
    }
    return *decoded ? sys->add_pointer(std::make_unique<Pointer>(**decoded)) : NULLHANDLE;
}

BOOL APIENTRY WinDestroyPointer(HPOINTER hptr) {
    System* sys = System::current();
    if (!sys) return FALSE;
    const Pointer* ptr = sys->pointer(hptr);
    if (!ptr || ptr->shared()) return FALSE;
    return sys->destroy_pointer(hptr);
}

BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs) {
    System* sys = nullptr;
    pm::gpi::PresentationSpace* ps = pm::ps_for_call(hps, &sys);
    if (!ps) return FALSE;
    const Pointer* ptr = sys->pointer(hptr);
    if (!ptr || !ps->surface()) return FALSE;
    // No surface reaches 2^30 pixels, so holding the corner there changes nothing visible.
    constexpr int64_t kLimit = int64_t(1) << 30;
    const pm::Point corner{int32_t(std::clamp<int64_t>(int64_t(x) + ps->origin().x, -kLimit, kLimit)),
                           int32_t(std::clamp<int64_t>(int64_t(y) + ps->origin().y, -kLimit, kLimit))};
    ptr->draw(*ps->surface(), corner, ps->clip(), (fs & DP_HALFTONED) != 0);
    return TRUE;
}

HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad) {
    System* sys = System::current();
    if (!sys || !is_desktop(*sys, hwndDesktop)) return NULLHANDLE;
    if (fLoad) {
        std::unique_ptr<Pointer> ptr = pm::gpi::make_system_pointer(iptr, sys->scale());
        return ptr ? sys->add_pointer(std::move(ptr)) : NULLHANDLE;
    }
    // One shared pointer per id and world, made on first use; WinDestroyPointer refuses shared
    // pointers, so a handle kept here stays good for the life of the System.
    if (const HPOINTER shared = sys->shared_system_pointer(iptr)) return shared;
    std::unique_ptr<Pointer> ptr = pm::gpi::make_system_pointer(iptr, sys->scale());
    if (!ptr) return NULLHANDLE;
    ptr->set_shared(true);
    const HPOINTER h = sys->add_pointer(std::move(ptr));
    if (h) sys->set_shared_system_pointer(iptr, h);
    return h;
}

// NULLHANDLE hides the mouse pointer.
BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew) {
    System* sys = System::current();
    if (!sys || !is_desktop(*sys, hwndDesktop)) return FALSE;
    if (hptrNew != NULLHANDLE && !sys->pointer(hptrNew)) return FALSE;
    sys->input().pointer_shape = hptrNew;
    return TRUE;
}

HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop) {
    System* sys = System::current();
    if (!sys || !is_desktop(*sys, hwndDesktop)) return NULLHANDLE;
    const HPOINTER shape = sys->input().pointer_shape;
    return sys->pointer(shape) ? shape : NULLHANDLE;
}
