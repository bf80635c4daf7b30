// What the PM drawing calls share (gpi_api.cpp, draw.cpp, pointer.cpp): finding the
// presentation space of a call, with its font, through the calling thread's System, which owns
// the handle table of presentation spaces.
#pragma once

#include "pm/gpi/font.h"
#include "pm/gpi/ps.h"
#include "pm/win/system.h"

namespace pm {

// The PS behind hps, with a font (the system font when it has none); null when the thread has no
// System or hps is not a live presentation space.
inline gpi::PresentationSpace* ps_for_call(HPS hps, System** sys_out = nullptr) {
    System* sys = System::current();
    if (!sys) return nullptr;
    gpi::PresentationSpace* ps = sys->ps(hps);
    if (!ps) return nullptr;
    if (!ps->font()) ps->set_font(&sys->fonts().system_font());
    if (sys_out) *sys_out = sys;
    return ps;
}

}  // namespace pm
