// The compositor: what the host shows. It keeps which pixels changed since the last present, on
// the composed desktop and on each top-level surface, and at each present hands the host a scene
// (pm/host/scene.h) of the desktop and its top-level windows in z-order. It owns nothing of the
// windows: the window manager draws into their surfaces and tells the compositor what changed.
//
// A host that keeps an image of the desktop in our pixel format (Host::desktop_image) has the
// pixels of a top-level window drawn straight into it while every pixel of that window shows:
// its surface is then a view of its part of the image, and presenting copies nothing of it.
#pragma once

#include <cstdint>
#include <vector>

#include <pm/pmdef.h>

#include "pm/base/geometry.h"
#include "pm/host/host.h"
#include "pm/host/scene.h"

namespace pm {

struct Window;

namespace gpi {
class Pointer;
}

class Compositor {
public:
    // The desktop is width x height now; all of it is to be shown again.
    void resize(int32_t width, int32_t height);
    // A desktop rectangle whose composed pixels changed (a window moved, sized, shown, hidden,
    // raised or destroyed).
    void damage(const Rect& desktop_rect);
    // Pixels of top's surface changed: surface_rect in the surface's coordinates, desktop_rect
    // the same pixels on the desktop.
    void damage_surface(const Window* top, const Rect& surface_rect, const Rect& desktop_rect);
    bool has_damage() const { return !m_damage.empty(); }

    // Hands the host the scene of desktop and its top-level windows when anything changed, and
    // forgets the damage. The scene is valid only during the host's present().
    void present(Host& host, const Window& desktop);
    // Hands the host the scene without its damage, before the windows in it are painted
    // (Host::announce); the damage stays for the next present.
    void announce(Host& host, const Window& desktop);

    // Shows the pointer shape hptr (null: none) when it is not the one shown.
    void show_pointer(Host& host, HPOINTER hptr, const gpi::Pointer* shape);

private:
    // Whether top-level surface i of m_scene may be a view of the host's image: it is shown,
    // lies inside the desktop, and no visible surface above it overlaps it.
    bool may_view(size_t i) const;
    // m_scene and m_tops made from desktop and its children; with their damage when asked.
    void make_scene(const Window& desktop, bool with_damage);

    struct SurfaceDamage {
        HWND hwnd;
        // Surface coordinates. Rectangles may overlap: a host copies some pixels twice rather
        // than the window manager merging on every paint.
        std::vector<Rect> rects;
    };

    Rect m_desktop;
    Region m_damage;                       // desktop coordinates
    std::vector<SurfaceDamage> m_surfaces; // top-level surfaces drawn on since the last present
    std::vector<SurfaceDamage> m_presenting;  // what the scene being presented points at
    Scene m_scene;                         // kept for its storage
    std::vector<Surface*> m_tops;          // the surfaces of m_scene, to be made views or not
    HPOINTER m_shown_pointer = NULLHANDLE;
};

}  // namespace pm
