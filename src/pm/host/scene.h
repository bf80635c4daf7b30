// The scene: what the compositor hands a host at each present. It lists the top-level surfaces
// (the desktop first, then every child of the desktop from the bottom of the z-order to the top)
// with where they lie on the desktop and what changed on them, and the desktop rectangles whose
// composed pixels changed.
//
// A host that shows one desktop (headless, an emulator-style window) flattens the scene with
// DesktopImage; a host that gives each top-level window a native window of its own maps the
// surfaces to windows by id and copies each surface's damaged rectangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pm/base/geometry.h"
#include "pm/base/surface.h"

namespace pm {

// What a top-level window is to the user, for a host that makes native windows of them.
enum class SurfaceKind : uint8_t {
    Desktop,  // the desktop itself: the bottom of the scene, never a window of its own
    Frame,    // a frame window: title bar, border, a place in the task bar
    Dialog,   // a frame with a dialog border, modal or not
    Menu,     // a pop-up menu: no decoration, no task-bar entry, above its owner
    Other,    // any other window the program made a child of the desktop
};

struct SceneSurface {
    uint32_t id = 0;               // the window's handle: stable while the window lives
    Rect rect;                     // the window's rectangle in desktop coordinates
    const Surface* surface = nullptr;
    // Where window coordinate (0, 0) lies on the surface. The surface keeps only the part of the
    // window inside the desktop, so the origin is (0, 0) unless the window reaches past the
    // desktop's left or bottom edge.
    Point surface_origin;
    // Rectangles of the surface (surface coordinates) drawn since the last present.
    std::span<const Rect> damage;
    bool visible = false;
    SurfaceKind kind = SurfaceKind::Other;
    // The top-level window that holds the window's owner (a dialog's frame, a menu's frame), 0
    // for none.
    uint32_t owner = 0;
    std::string_view title;        // the window text
    bool minimized = false;
    bool maximized = false;
    // The smallest size the window may be given from outside (a frame's minimum tracking size,
    // never more than the size it has now); (0, 0) for no limit.
    Point min_size;

    // The desktop rectangle that the surface's pixels cover.
    Rect shown() const {
        return surface ? surface->bounds().offset(rect.x0 - surface_origin.x, rect.y0 - surface_origin.y) : Rect{};
    }
};

struct Scene {
    int32_t width = 0;   // the desktop
    int32_t height = 0;
    std::vector<SceneSurface> surfaces;  // desktop first, then bottom to top
    // Desktop rectangles whose composed pixels changed since the last present: drawing, and
    // windows moved, sized, shown, hidden, raised or destroyed.
    std::vector<Rect> damage;
};

// Rows of 32-bit XRGB pixels (0x00RRGGBB) that someone else owns: a host's own image, the
// framebuffer of a host window. Rows lie `pitch` bytes apart. Bottom-up rows are in PM's order
// (the first row in memory is y = 0); top-down ones in a screen's (the first row in memory is the
// top one, y = height - 1). Swapped rows hold each pixel with its four bytes the other way round,
// as a display that reads pixels most significant byte first (an X server on a big-endian
// machine) takes XRGB. Rows read at once are read by the display right after they are written
// (an X server's shared image, which the put that follows copies): they are written through the
// cache, where the reader finds them.
struct PixelRows {
    uint8_t* base = nullptr;
    ptrdiff_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool top_down = false;
    bool swapped = false;
    bool read_at_once = false;

    static PixelRows of(Surface& s) {
        return {reinterpret_cast<uint8_t*>(s.data()), ptrdiff_t(s.stride()) * 4, s.width(), s.height(), false};
    }
    Rect bounds() const { return {0, 0, width, height}; }
    // Row y in PM's order, y = 0 the bottom one.
    uint32_t* row(int32_t y) const {
        return reinterpret_cast<uint32_t*>(base + ptrdiff_t(top_down ? height - 1 - y : y) * pitch);
    }
};

// Copies the pixels of src inside r (src coordinates) to dst at r moved by (dx, dy), cut to both:
// one read and one write of each. This is how pixels leave the window system, so a large area
// is written past the caches (the host shows it, nothing reads it back soon, and the surfaces the
// next paint draws on stay cached), unless dst is read at once.
void copy_rows(const Surface& src, const Rect& r, int32_t dx, int32_t dy, const PixelRows& dst);

// Composes r (desktop coordinates) of the scene into dst, the desktop's pixels: each pixel is
// copied once, from the topmost visible surface that holds it, or from the desktop where none
// does. Top-level surfaces are opaque. A host whose image takes our pixels as they are (XRGB, in
// either row order) composes straight into it.
void compose_scene(const Scene& scene, const Rect& r, const PixelRows& dst);

// The scene flattened into one desktop surface of our own, for a host that has no image to
// compose into (the headless host's desktop is this image) or whose image needs its pixels
// converted.
class DesktopImage {
public:
    const Surface& surface() const { return m_image; }
    // The same, for a host that lends it (Host::desktop_image).
    Surface& image() { return m_image; }
    // Brings the image in line with the scene: resizes it to the desktop, then composes the
    // scene's damaged rectangles. A resize loses nothing the scene does not repaint: the
    // compositor damages the whole desktop when it changes size.
    void apply(const Scene& scene);
    // Composes r (desktop coordinates) from the scene.
    void compose(const Scene& scene, const Rect& r);

private:
    Surface m_image;
};

}  // namespace pm
