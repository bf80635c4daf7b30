// Pointers from images in memory; see pointer_image.h.
#include "pm/win/pointer_image.h"

#include "pm/gpi/pointer.h"
#include "pm/win/internal.h"

namespace pm {

HPOINTER create_pointer(const res::ColorPointer& image) {
    System* sys = sys_for_call();
    if (!sys) return NULLHANDLE;
    std::unique_ptr<gpi::Pointer> ptr = gpi::Pointer::from_image(image, sys->scale());
    return ptr ? sys->add_pointer(std::move(ptr)) : NULLHANDLE;
}

}  // namespace pm
