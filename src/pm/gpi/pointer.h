// Pointers (PM's icons and mouse pointers): an AND mask, an XOR mask and a colour image, drawn
// over whatever lies under them.
//
// Implementation notes
// - Each pixel is one of three kinds: AND 0 shows its colour; AND 1 with XOR 0 is transparent;
//   AND 1 with XOR 1 inverts the pixel under it (every channel c becomes 255 - c).
// - A pointer is scaled to the device by pixel replication: each image pixel becomes a
//   scale x scale block, the hot spot moves to the block's lower-left pixel.
// - Halftoned drawing (DP_HALFTONED, the disabled look) draws only the pixels whose position in
//   the scaled image (x + y, from its lower-left pixel) is even, so the lower-left pixel is always
//   drawn and the pattern moves with the pointer.
// - System pointers (SPTR_*) are drawn in code: black and white shapes 32 x 32 at scale 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <pm/pmdef.h>

#include "pm/base/geometry.h"
#include "pm/base/pointer_image.h"
#include "pm/base/surface.h"

namespace pm::res {
struct ColorPointer;
}

namespace pm::gpi {

class Pointer {
public:
    enum class Kind : uint8_t { Transparent, Color, Invert };

    // Null when the image is inconsistent (a side not in 1 to 256, masks or colours of the wrong
    // length, a hot spot outside the image) or scale is outside 1 to 8.
    static std::unique_ptr<Pointer> from_image(const res::ColorPointer& image, int32_t scale);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    Point hotspot() const { return m_hotspot; }

    Kind kind(int32_t x, int32_t y) const { return m_kind[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint32_t color(int32_t x, int32_t y) const { return m_color[size_t(y) * size_t(m_width) + size_t(x)]; }

    // Draws the pointer with its lower-left pixel at lower_left (surface coordinates), only on
    // pixels inside clip and the surface.
    void draw(Surface& surface, Point lower_left, const Region& clip, bool halftoned) const;

    // The pointer as a host shows it: inverting pixels become opaque black, since a host cursor
    // cannot invert what lies under it.
    PointerImage image() const;

    // A system pointer handed out to be shared (WinQuerySysPointer without fLoad): it is never
    // destroyed through WinDestroyPointer.
    bool shared() const { return m_shared; }
    void set_shared(bool shared) { m_shared = shared; }

private:
    Pointer() = default;

    int32_t m_width = 0;
    int32_t m_height = 0;
    Point m_hotspot;
    std::vector<Kind> m_kind;      // y * width + x, row 0 at the bottom
    std::vector<uint32_t> m_color;
    bool m_shared = false;
};

// SPTR_ARROW, SPTR_TEXT, SPTR_WAIT, SPTR_SIZE, SPTR_MOVE, SPTR_SIZENWSE, SPTR_SIZENESW,
// SPTR_SIZEWE, SPTR_SIZENS, SPTR_APPICON at 32 x 32 times scale; null for another id or a scale
// outside 1 to 8.
std::unique_ptr<Pointer> make_system_pointer(LONG sptr, int32_t scale);

}  // namespace pm::gpi
