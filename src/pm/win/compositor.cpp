// The compositor: damage on the desktop and on each top-level surface, and the scene it hands
// the host.
//
// Implementation notes
// - A region of damage is kept to a few rectangles: past kMaxRects it becomes its bounds, so
//   that a burst of small paints costs a present no more than one large one. A surface's own
//   damage is a plain list, appended to on every paint without merging (the same cap holds).
// - The scene lists the desktop first and then the desktop's children from the bottom of the
//   z-order to the top (the window tree keeps them topmost first).
#include "pm/win/compositor.h"

#include <pm/pmwin.h>

#include "pm/gpi/pointer.h"
#include "pm/win/system.h"
#include "pm/win/window.h"

namespace pm {

namespace {

constexpr size_t kMaxRects = 32;

void add_capped(Region& region, const Rect& r) {
    region.add(r);
    if (region.rects().size() > kMaxRects) {
        const Rect b = region.bounds();
        region.clear();
        region.add(b);
    }
}

SurfaceKind kind_of(const Window& w) {
    if (!w.cls) return SurfaceKind::Other;
    if (w.cls->name == WC_FRAME) return (w.style & FS_DLGBORDER) ? SurfaceKind::Dialog : SurfaceKind::Frame;
    if (w.cls->name == WC_MENU) return SurfaceKind::Menu;
    return SurfaceKind::Other;
}

// The top-level window that holds w's owner: a dialog owned by a frame's client belongs with
// that frame's native window. 0 when w has no owner or its owner is gone.
uint32_t owner_top(const Window& w) {
    System* sys = System::current();
    Window* o = sys ? sys->window(w.owner) : nullptr;
    while (o && o->parent && o->parent != sys->desktop()) o = o->parent;
    return o && o->parent ? o->hwnd : 0;
}

}  // namespace

void Compositor::resize(int32_t width, int32_t height) {
    m_desktop = {0, 0, width, height};
    m_damage.clear();
    damage(m_desktop);
}

void Compositor::damage(const Rect& desktop_rect) {
    const Rect r = desktop_rect.intersect(m_desktop);
    if (r.empty()) return;
    add_capped(m_damage, r);
}

void Compositor::damage_surface(const Window* top, const Rect& surface_rect, const Rect& desktop_rect) {
    const Rect d = desktop_rect.intersect(m_desktop);
    if (d.empty()) return;
    add_capped(m_damage, d);
    // Paints come in runs on one surface: the last entry is almost always the one.
    SurfaceDamage* sd = !m_surfaces.empty() && m_surfaces.back().hwnd == top->hwnd ? &m_surfaces.back() : nullptr;
    for (size_t i = 0; !sd && i < m_surfaces.size(); ++i)
        if (m_surfaces[i].hwnd == top->hwnd) sd = &m_surfaces[i];
    if (!sd) sd = &m_surfaces.emplace_back(SurfaceDamage{top->hwnd, {}});
    if (surface_rect.empty()) return;
    if (sd->rects.size() >= kMaxRects) {
        Rect b = surface_rect;
        for (const Rect& r : sd->rects) b = b.unite(r);
        sd->rects.assign(1, b);
    } else {
        sd->rects.push_back(surface_rect);
    }
}

void Compositor::present(Host& host, const Window& desktop) {
    if (m_damage.empty()) return;
    // What the host is handed stays put while it presents, whatever it asks of the client.
    m_presenting.swap(m_surfaces);
    m_surfaces.clear();
    auto surface_damage = [&](HWND hwnd) -> std::span<const Rect> {
        for (const SurfaceDamage& x : m_presenting)
            if (x.hwnd == hwnd) return x.rects;
        return {};
    };
    auto entry = [&](const Window& w, SurfaceKind kind) {
        SceneSurface s;
        s.id = w.hwnd;
        s.rect = w.rect;  // a child of the desktop: its rectangle is in desktop coordinates
        s.surface = w.surface.get();
        s.surface_origin = w.surface_origin;
        s.damage = surface_damage(w.hwnd);
        s.visible = w.visible_style();
        s.kind = kind;
        s.owner = owner_top(w);
        s.title = w.text;
        s.minimized = (w.style & WS_MINIMIZED) != 0;
        s.maximized = (w.style & WS_MAXIMIZED) != 0;
        return s;
    };
    m_scene.width = m_desktop.width();
    m_scene.height = m_desktop.height();
    m_scene.surfaces.clear();
    m_scene.surfaces.push_back(entry(desktop, SurfaceKind::Desktop));
    for (auto it = desktop.children.rbegin(); it != desktop.children.rend(); ++it)
        m_scene.surfaces.push_back(entry(**it, kind_of(**it)));
    m_scene.damage.assign(m_damage.rects().begin(), m_damage.rects().end());
    m_damage.clear();
    host.present(m_scene);
    m_presenting.clear();
}

void Compositor::show_pointer(Host& host, HPOINTER hptr, const gpi::Pointer* shape) {
    if (hptr == m_shown_pointer) return;
    m_shown_pointer = hptr;
    if (!shape) {
        host.set_pointer(hptr, nullptr);
        return;
    }
    const PointerImage image = shape->image();
    host.set_pointer(hptr, &image);
}

}  // namespace pm
