// Flattening a scene into one desktop surface.
#include "pm/host/scene.h"

namespace pm {

void DesktopImage::apply(const Scene& scene) {
    if (m_image.width() != scene.width || m_image.height() != scene.height) m_image.resize(scene.width, scene.height);
    for (const Rect& r : scene.damage) compose(scene, r);
}

void DesktopImage::compose(const Scene& scene, const Rect& r0) {
    const Rect r = r0.intersect(m_image.bounds());
    if (r.empty() || scene.surfaces.empty()) return;
    // Each pixel of r is copied once, from the topmost surface that holds it; the desktop (the
    // first surface) fills what none of them covers.
    Region need(r);
    for (size_t i = scene.surfaces.size(); i-- > 1;) {
        if (need.empty()) return;
        const SceneSurface& t = scene.surfaces[i];
        if (!t.visible || !t.surface || t.surface->empty()) continue;
        const int32_t dx = t.rect.x0 - t.surface_origin.x;
        const int32_t dy = t.rect.y0 - t.surface_origin.y;
        const Rect shown = t.surface->bounds().offset(dx, dy);
        if (!shown.intersects(r)) continue;
        for (const Rect& n : need.rects()) m_image.blit(*t.surface, n.intersect(shown).offset(-dx, -dy), dx, dy);
        need.subtract(shown);
    }
    const SceneSurface& desk = scene.surfaces.front();
    if (desk.surface)
        for (const Rect& n : need.rects()) m_image.blit(*desk.surface, n, 0, 0);
}

}  // namespace pm
