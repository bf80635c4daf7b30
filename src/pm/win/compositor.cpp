// The compositor: damage on the desktop and on each top-level surface, and the scene it hands
// the host.
//
// Implementation notes
// - A region of damage is kept to a few rectangles: past kMaxRects it becomes its bounds, so
//   that a burst of small paints costs a present no more than one large one. A surface's own
//   damage is a plain list, appended to on every paint without merging (the same cap holds).
// - The scene lists the desktop first and then the desktop's children from the bottom of the
//   z-order to the top (the window tree keeps them topmost first).
// - Views of the host's image. After a present the image shows every pixel of the scene, so a
//   top-level surface that nothing covers can become a view of its part of the image for
//   nothing: the pixels are already there. It stays one while that holds and the window keeps
//   its place and size (a view at the wrong place no longer starts where the window's pixels
//   show); otherwise, at the next present and before anything is composed, it takes its pixels
//   back into storage of its own. Views never overlap, so a view's paints never reach another's
//   pixels, and composing skips the copy of a view onto itself.
#include "pm/win/compositor.h"

#include <algorithm>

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
    if (w.is(ClassProperty::Frame)) return w.is_dialog() ? SurfaceKind::Dialog : SurfaceKind::Frame;
    if (w.is(ClassProperty::Menu)) return SurfaceKind::Menu;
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

bool Compositor::may_view(size_t i) const {
    const SceneSurface& s = m_scene.surfaces[i];
    if (!s.visible || !s.surface || s.surface->empty()) return false;
    const Rect shown = s.shown();
    if (!Rect{0, 0, m_scene.width, m_scene.height}.contains(shown)) return false;
    for (size_t j = i + 1; j < m_scene.surfaces.size(); ++j) {
        const SceneSurface& t = m_scene.surfaces[j];
        if (t.visible && t.surface && !t.surface->empty() && t.shown().intersects(shown)) return false;
    }
    return true;
}

void Compositor::make_scene(const Window& desktop, bool with_damage) {
    auto surface_damage = [&](HWND hwnd) -> std::span<const Rect> {
        if (!with_damage) return {};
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
        // A frame the program made smaller than its smallest tracking size keeps that size:
        // the limit never asks a window manager to make it larger.
        if (w.screen_min_size.x > 0 || w.screen_min_size.y > 0)
            s.min_size = {std::min(w.screen_min_size.x, w.rect.width()), std::min(w.screen_min_size.y, w.rect.height())};
        return s;
    };
    m_scene.width = m_desktop.width();
    m_scene.height = m_desktop.height();
    m_scene.surfaces.clear();
    m_tops.clear();
    m_scene.surfaces.push_back(entry(desktop, SurfaceKind::Desktop));
    m_tops.push_back(nullptr);  // the desktop's own surface is never a view
    for (auto it = desktop.children.rbegin(); it != desktop.children.rend(); ++it) {
        m_scene.surfaces.push_back(entry(**it, kind_of(**it)));
        m_tops.push_back((*it)->surface.get());
    }
    m_scene.damage.clear();
    if (with_damage) m_scene.damage.assign(m_damage.rects().begin(), m_damage.rects().end());
}

void Compositor::announce(Host& host, const Window& desktop) {
    make_scene(desktop, false);
    host.announce(m_scene);
}

void Compositor::present(Host& host, const Window& desktop) {
    if (m_damage.empty()) return;
    // What the host is handed stays put while it presents, whatever it asks of the client.
    m_presenting.swap(m_surfaces);
    m_surfaces.clear();
    make_scene(desktop, true);
    m_damage.clear();

    // Views that no longer hold take their pixels back before anything is composed over them,
    // all of them when the image is about to change size.
    Surface* image = host.desktop_image();
    const bool same_size = image && image->width() == m_scene.width && image->height() == m_scene.height;
    for (size_t i = 1; i < m_tops.size(); ++i) {
        Surface* s = m_tops[i];
        if (!s || !s->is_view()) continue;
        const Rect shown = m_scene.surfaces[i].shown();
        const bool in_place = same_size && may_view(i) && s->width() == shown.width() &&
                              s->height() == shown.height() && s->data() == image->row(shown.y0) + shown.x0;
        if (!in_place) s->own();
    }
    host.present(m_scene);
    // The image shows the whole scene now: whatever nothing covers may be drawn there directly.
    image = host.desktop_image();
    if (image && image->width() == m_scene.width && image->height() == m_scene.height)
        for (size_t i = 1; i < m_tops.size(); ++i) {
            Surface* s = m_tops[i];
            if (s && !s->is_view() && may_view(i)) s->view_of(*image, m_scene.surfaces[i].shown());
        }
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
