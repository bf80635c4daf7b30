// What the PM calls of this directory share: finding the presentation space, font and colours
// of a call through the calling thread's System.
#pragma once

#include "../win/system.h"
#include "font.h"
#include "ps.h"

namespace pm::gpi {

// The PS behind hps, with a font (the system font when it has none); null when the thread has no
// System or hps is not a live presentation space.
inline PresentationSpace* ps_for_call(HPS hps, System** sys_out = nullptr) {
    System* sys = System::current();
    if (!sys) return nullptr;
    PresentationSpace* ps = sys->ps(hps);
    if (!ps) return nullptr;
    if (!ps->font()) ps->set_font(&sys->fonts().system_font());
    if (sys_out) *sys_out = sys;
    return ps;
}

}  // namespace pm::gpi
