// Update regions, clipping and the paint cycle; composition is the compositor's (compositor.h).
//
// Implementation notes
// - Each top-level window (a child of the desktop) and the desktop have a surface of their own,
//   kept for the part of the window inside the desktop. Every other window draws on its
//   top-level window's surface. The compositor hands the host these surfaces in z-order when
//   the queue goes idle, so moving or raising a whole top-level window repaints nothing.
// - A window may draw on its visible pixels only: its rectangle, cut by every ancestor's, minus
//   the siblings above it and above each of its ancestors, minus its own children.
// - An update region holds only visible pixels: a part that is covered when it is invalidated is
//   invalidated again, by the move that uncovers it.
#include "pm/win/internal.h"

#include <algorithm>
#include <cmath>

#include "pm/gpi/font.h"
#include "pm/gpi/ps.h"

namespace pm {

Surface* surface_of(Window* w, Point* origin) {
    Window* top = top_level_of(w);
    if (!top || !top->surface) return nullptr;
    const Point o = origin_in(w, top);
    if (origin) *origin = {o.x + top->surface_origin.x, o.y + top->surface_origin.y};
    return top->surface.get();
}

namespace {

// Children of a parent with at least this many are found through its ChildIndex.
constexpr size_t kIndexedChildren = 32;
// A child larger than this many cells of the grid goes to the index's list of large ones.
constexpr int64_t kMaxCellsPerChild = 16;

void build_index(Window* p, ChildIndex& ix) {
    const std::vector<Window*>& c = p->children;
    const size_t n = c.size();
    ix.stale = false;
    ix.bounds = {};
    for (size_t i = 0; i < n; ++i) {
        c[i]->sibling_place = uint32_t(i);
        if (!c[i]->rect.empty()) ix.bounds = ix.bounds.unite(c[i]->rect);
    }
    ix.seen.assign(n, 0);
    ix.query = 0;
    ix.entries.clear();
    ix.large.clear();
    ix.cols = ix.rows = 0;
    ix.cell_start.assign(1, 0);
    if (ix.bounds.empty()) return;
    // About one cell per child, the cells as near square as the bounds allow.
    const int64_t bw = ix.bounds.width(), bh = ix.bounds.height();
    const double aspect = double(bw) / double(bh);
    const int64_t cols = std::clamp<int64_t>(std::llround(std::sqrt(double(n) * aspect)), 1, 1024);
    const int64_t rows = std::clamp<int64_t>((int64_t(n) + cols - 1) / cols, 1, 1024);
    ix.cell_w = (bw + cols - 1) / cols;
    ix.cell_h = (bh + rows - 1) / rows;
    ix.cols = int32_t((bw + ix.cell_w - 1) / ix.cell_w);
    ix.rows = int32_t((bh + ix.cell_h - 1) / ix.cell_h);
    const size_t cells = size_t(ix.cols) * size_t(ix.rows);
    std::vector<uint32_t> count(cells + 1, 0);
    auto span_of = [&](const Rect& r, int64_t& x0, int64_t& x1, int64_t& y0, int64_t& y1) {
        x0 = (int64_t(r.x0) - ix.bounds.x0) / ix.cell_w;
        x1 = (int64_t(r.x1) - 1 - ix.bounds.x0) / ix.cell_w;
        y0 = (int64_t(r.y0) - ix.bounds.y0) / ix.cell_h;
        y1 = (int64_t(r.y1) - 1 - ix.bounds.y0) / ix.cell_h;
    };
    std::vector<bool> is_large(n, false);
    for (size_t i = 0; i < n; ++i) {
        const Rect& r = c[i]->rect;
        if (r.empty()) continue;
        int64_t x0, x1, y0, y1;
        span_of(r, x0, x1, y0, y1);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerChild) {
            is_large[i] = true;
            ix.large.push_back(uint32_t(i));
            continue;
        }
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) ++count[size_t(y * ix.cols + x) + 1];
    }
    for (size_t k = 1; k <= cells; ++k) count[k] += count[k - 1];
    ix.cell_start = count;
    ix.entries.resize(count[cells]);
    // Children in z-order, so that each cell lists them topmost first.
    for (size_t i = 0; i < n; ++i) {
        const Rect& r = c[i]->rect;
        if (r.empty() || is_large[i]) continue;
        int64_t x0, x1, y0, y1;
        span_of(r, x0, x1, y0, y1);
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) ix.entries[count[size_t(y * ix.cols + x)]++] = uint32_t(i);
    }
}

// Subtracts from r every showing sibling above x (a child of p) that overlaps in_parent (p's
// coordinates), each at po, in z-order as a walk of the siblings would; false when p's index is
// not worth making now (just after a change), and the caller walks them.
bool subtract_siblings_above(Window* p, Window* x, const Rect& in_parent, Point po, Region& r) {
    if (!p->child_index) p->child_index = std::make_unique<ChildIndex>();
    ChildIndex& ix = *p->child_index;
    if (ix.stale) {
        // A change followed by one question (a window made and invalidated, one after another)
        // is answered by the walk; the index is made at the second.
        if (ix.walks) {
            --ix.walks;
            return false;
        }
        build_index(p, ix);
    }
    const std::vector<Window*>& c = p->children;
    const uint32_t limit = x->sibling_place;
    if (++ix.query == 0) {
        std::fill(ix.seen.begin(), ix.seen.end(), 0);
        ix.query = 1;
    }
    thread_local std::vector<uint32_t> found;
    found.clear();
    auto consider = [&](uint32_t i) {
        if (ix.seen[i] == ix.query) return;
        ix.seen[i] = ix.query;
        if (c[i]->rect.intersects(in_parent)) found.push_back(i);
    };
    for (uint32_t i : ix.large) {
        if (i >= limit) break;
        consider(i);
    }
    const Rect q = in_parent.intersect(ix.bounds);
    if (!q.empty() && ix.cols) {
        const int64_t x0 = (int64_t(q.x0) - ix.bounds.x0) / ix.cell_w, x1 = (int64_t(q.x1) - 1 - ix.bounds.x0) / ix.cell_w;
        const int64_t y0 = (int64_t(q.y0) - ix.bounds.y0) / ix.cell_h, y1 = (int64_t(q.y1) - 1 - ix.bounds.y0) / ix.cell_h;
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t cx = x0; cx <= x1; ++cx) {
                const size_t cell = size_t(y * ix.cols + cx);
                for (uint32_t k = ix.cell_start[cell]; k < ix.cell_start[cell + 1]; ++k) {
                    const uint32_t i = ix.entries[k];
                    if (i >= limit) break;
                    consider(i);
                }
            }
    }
    std::sort(found.begin(), found.end());
    for (uint32_t i : found)
        if (c[i]->visible_style()) r.subtract(c[i]->rect.offset(po.x, po.y));
    return true;
}

// The visible region of w, a showing window at origin o in top, its top-level window (or the
// desktop), cut to within (window coordinates) when given; surface coordinates.
Region visible_in(const System& sys, Window* w, Window* top, Point o, const Rect* within) {
    if (!top->surface || top->surface->empty()) return {};
    Rect area = Rect::from_size(o.x, o.y, w->width(), w->height());
    if (within) area = area.intersect(within->offset(o.x, o.y));
    // Each ancestor's origin in top is its child's less the child's place.
    Point ao = o;
    for (Window* x = w; x != top && x->parent; x = x->parent) {
        ao = {ao.x - x->rect.x0, ao.y - x->rect.y0};
        area = area.intersect(Rect::from_size(ao.x, ao.y, x->parent->width(), x->parent->height()));
    }
    if (area.empty()) return {};
    Region r(area);
    // Only windows that overlap the area can take pixels from it; most siblings do not.
    // Each sibling is tested in its parent's coordinates, where its rectangle is kept; among
    // many siblings, only those the parent's index places near the area are.
    Point po = o;
    for (Window* x = w; x != top && x->parent; x = x->parent) {
        po = {po.x - x->rect.x0, po.y - x->rect.y0};
        const Rect in_parent = area.offset(-po.x, -po.y);
        Window* p = x->parent;
        if (p->children.size() >= kIndexedChildren && subtract_siblings_above(p, x, in_parent, po, r)) continue;
        for (Window* s : p->children) {
            if (s == x) break;
            if (s->rect.intersects(in_parent) && s->visible_style()) r.subtract(s->rect.offset(po.x, po.y));
        }
    }
    if (w != sys.desktop()) {
        const Rect in_window = area.offset(-o.x, -o.y);
        for (Window* c : w->children)
            if (c->rect.intersects(in_window) && c->visible_style()) r.subtract(c->rect.offset(o.x, o.y));
    }
    r.offset(top->surface_origin.x, top->surface_origin.y);
    r.intersect(top->surface->bounds());
    return r;
}

// invalidate for a showing window at origin o in top: what it works out once for the window it
// starts at (showing, its top-level window, its origin) goes down to the descendants with it.
void invalidate_in(const System& sys, Window* w, Window* top, Point o, const Rect& r, bool descendants) {
    const Rect area = r.intersect(w->local_rect());
    if (area.empty()) return;
    // Owed already (a button pressed, released and focused by one click asks three times, a
    // window invalidated whole and then moved): the visible part of the area is inside the
    // update region, which it cannot grow.
    const bool owed = std::any_of(w->update.rects().begin(), w->update.rects().end(),
                                  [&](const Rect& u) { return u.contains(area); });
    if (!owed) {
        // Only the windows over the area take pixels from it: the region is worked out for the
        // area alone, not for the whole window and then cut.
        Region vis = visible_in(sys, w, top, o, &area);
        vis.offset(-(o.x + top->surface_origin.x), -(o.y + top->surface_origin.y));
        owe(w, vis);
    }
    if (!descendants) return;
    for (Window* c : w->children) {
        if (!c->visible_style()) continue;
        const Rect rc = area.offset(-c->rect.x0, -c->rect.y0);
        // The desktop's children are top-level windows, each drawing on a surface of its own,
        // covered parts too: their own top-level window and origin.
        if (w == sys.desktop())
            invalidate_in(sys, c, c, {}, rc, true);
        else
            invalidate_in(sys, c, top, {o.x + c->rect.x0, o.y + c->rect.y0}, rc, true);
    }
}

}  // namespace

Region visible_region(Window* w, const Rect* within) {
    System* sys = System::current();
    if (!sys || !w || !is_showing(w)) return {};
    Window* top = top_level_of(w);
    if (!top) return {};
    return visible_in(*sys, w, top, origin_in(w, top), within);
}

void invalidate(System& sys, Window* w, const Rect* r, bool descendants) {
    if (!w || !is_showing(w)) return;
    Window* top = top_level_of(w);
    if (!top) return;
    invalidate_in(sys, w, top, origin_in(w, top), r ? *r : w->local_rect(), descendants);
}

void invalidate_area(System& sys, Window* parent, const Rect& r) {
    if (!parent || parent == sys.desktop()) return;
    invalidate(sys, parent, &r, true);
}

// ---- the update regions and the counts of owing windows ----

struct UpdateRegionAccess {
    static Region& of(Window* w) { return w->update.m_region; }
};

void carry_owing(Window* from, int64_t n) {
    for (Window* x = from; x; x = x->parent) {
        const uint32_t before = x->owing;
        x->owing = uint32_t(int64_t(before) + n);
        // The parent's scan may have gone past x while it owed nothing.
        if (before == 0 && x->parent) x->parent->paint_scan = 0;
    }
}

void children_changed(Window* parent) {
    parent->paint_scan = 0;
    if (parent->child_index) {
        parent->child_index->stale = true;
        parent->child_index->walks = 1;
    }
}

namespace {

// After w's update region changed from empty (was_empty) or not: the counts up the tree follow.
void recount(Window* w, bool was_empty) {
    const bool empty = w->update.empty();
    if (empty != was_empty) carry_owing(w, empty ? -1 : 1);
}

}  // namespace

void owe(Window* w, const Region& r) {
    const bool was = w->update.empty();
    UpdateRegionAccess::of(w).add(r);
    recount(w, was);
}

void settle(Window* w, const Rect& r) {
    const bool was = w->update.empty();
    UpdateRegionAccess::of(w).subtract(r);
    recount(w, was);
}

void settle(Window* w, const Region& r) {
    const bool was = w->update.empty();
    UpdateRegionAccess::of(w).subtract(r);
    recount(w, was);
}

void settle_all(Window* w) {
    const bool was = w->update.empty();
    UpdateRegionAccess::of(w).clear();
    recount(w, was);
}

void validate(Window* w, const Rect* r, bool descendants) {
    if (!w) return;
    // Cut to the window first, so that moving the rectangle into a child's frame cannot overflow.
    const Rect area = r ? r->intersect(w->local_rect()) : Rect{};
    if (r)
        settle(w, area);
    else
        settle_all(w);
    if (!descendants) return;
    for (Window* c : w->children) {
        if (!c->owing) continue;  // nothing owed below it
        if (r) {
            Rect rc = area.offset(-c->rect.x0, -c->rect.y0);
            validate(c, &rc, true);
        } else {
            validate(c, nullptr, true);
        }
    }
}

namespace {

// The first window in the order of a walk from the desktop (a window before its children, the
// children topmost first) that owes a paint. Only subtrees that owe one are entered, and the
// children that owe nothing at the start of the list are passed over once, not at every search.
Window* find_paint(Window* w) {
    if (!w->owing) return nullptr;
    if (!w->visible_style()) {
        validate(w, nullptr, true);  // a hidden window owes nothing
        return nullptr;
    }
    if (!w->update.empty()) return w;
    const std::vector<Window*>& c = w->children;
    for (size_t i = std::min(w->paint_scan, c.size()); i < c.size(); ++i) {
        Window* k = c[i];
        if (k->owing)
            if (Window* p = find_paint(k)) return p;
        if (i == w->paint_scan && !k->owing) ++w->paint_scan;
    }
    return nullptr;
}

const gpi::Font* font_for(System& sys, Window* w) {
    if (std::optional<std::string> name = font_presparam(sys, w))
        if (const gpi::Font* f = sys.fonts().find(*name)) return f;
    return &sys.fonts().system_font();
}

HPS make_ps(System& sys, Window* w, Region clip, bool paint) {
    Point o;
    Surface* s = surface_of(w, &o);
    if (!s) {
        s = sys.desktop()->surface.get();
        clip.clear();
    }
    return sys.open_ps(s, o, std::move(clip), font_for(sys, w), w->hwnd, paint);
}

}  // namespace

Window* next_window_to_paint(System& sys) { return find_paint(sys.desktop()); }

void damage_surface_region(System& sys, Window* w, const Region& region) {
    Window* top = top_level_of(w);
    if (!top || region.empty()) return;
    const Rect b = region.bounds();
    const Point desk = origin_in_desktop(top);
    sys.compositor().damage_surface(top, b, b.offset(desk.x - top->surface_origin.x, desk.y - top->surface_origin.y));
}

bool update_surface(System& sys, Window* top) {
    if (!top->surface) {
        // A window that has not shown yet (the window list, a frame made hidden) takes no pixels
        // until it first does; its first showing paints it whole.
        if (!top->visible_style() && !(top->style & WS_MINIMIZED)) return false;
        top->surface = sys.take_spare_surface();
        top->surface->set_keep_block(true);
        sys.announce_soon();
    }
    const Rect desk = sys.desktop()->rect;
    // The part of the window inside the desktop, in window coordinates.
    const Rect keep = top->local_rect().intersect(desk.offset(-top->rect.x0, -top->rect.y0));
    const Rect have = Rect::from_size(-top->surface_origin.x, -top->surface_origin.y,
                                      top->surface->width(), top->surface->height());
    if (keep == have) return false;
    top->surface->resize(keep.width(), keep.height());
    top->surface_origin = {-keep.x0, -keep.y0};
    // Pixels are gone: open presentation spaces on this surface may draw nothing more, and the
    // whole window is drawn again.
    validate(top, nullptr, true);
    invalidate(sys, top, nullptr, true);
    sys.clip_open_ps(top);
    return true;
}

// ---- composition ------------------------------------------------------------------------

void System::announce() {
    m_announce = false;
    m_compositor.announce(*m_host, *m_desktop);
}

void System::present() {
    m_compositor.show_pointer(*m_host, m_input.pointer_shape, pointer(m_input.pointer_shape));
    damage_open_ps();
    m_compositor.present(*m_host, *m_desktop);
    if (m_bridge) [[unlikely]]
        publish_accessible();
}

void System::resize_desktop(int32_t width, int32_t height) {
    width = std::clamp(width, 1, kMaxSurfaceExtent);
    height = std::clamp(height, 1, kMaxSurfaceExtent);
    if (width == m_desktop->width() && height == m_desktop->height()) return;
    const USHORT ocx = USHORT(m_desktop->width()), ocy = USHORT(m_desktop->height());
    m_desktop->rect = {0, 0, width, height};
    if (!windows_mode()) m_desktop->surface->resize(width, height);
    clip_open_ps(m_desktop);
    m_compositor.resize(width, height);
    set_sys_value(SV_CXSCREEN, width);
    set_sys_value(SV_CYSCREEN, height);
    set_sys_value(SV_CXFULLSCREEN, width);
    set_sys_value(SV_CYFULLSCREEN, height - sys_value(SV_CYTITLEBAR));
    // Users see the desktop from its top-left corner: windows keep their distance from the top
    // edge, so that a frame stays where it was on the screen (and in reach) as the desktop
    // shrinks or grows. The window list keeps to the bottom and maximised frames fill the new
    // desktop by themselves.
    const int32_t dy = height - LONG(ocy);
    std::vector<HWND> tops;
    for (Window* t : m_desktop->children) tops.push_back(t->hwnd);
    for (HWND h : tops) {
        Window* t = window(h);
        if (!t) continue;
        if (dy && !t->is(ClassProperty::WindowList) && !(t->style & WS_MAXIMIZED)) {
            SWP swp{};
            swp.fl = SWP_MOVE;
            swp.x = t->rect.x0;
            swp.y = t->rect.y0 + dy;
            set_window_pos(*this, t, swp);
        }
        if ((t = window(h))) update_surface(*this, t);
    }
    invalidate(*this, m_desktop, nullptr, false);
    send(*this, m_desktop, WM_SIZE, MPFROM2SHORT(ocx, ocy), MPFROM2SHORT(width, height));
}

void System::clip_open_ps(Window* top) {
    if (m_ps.size() == 0) return;
    m_ps.for_each([&](uint32_t, const PsRecord& r) {
        Window* w = window(r.hwnd);
        if (w && top_level_of(w) == top) r.ps->reset(r.ps->origin(), Region{});
    });
}

}  // namespace pm

using namespace pm;

BOOL APIENTRY WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeDescendants) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd ? hwnd : HWND_DESKTOP) : nullptr;
    if (!w) return FALSE;
    if (prcl) {
        Rect r{prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop};
        invalidate(*sys, w, &r, fIncludeDescendants != FALSE);
    } else {
        invalidate(*sys, w, nullptr, fIncludeDescendants != FALSE);
    }
    return TRUE;
}

BOOL APIENTRY WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeDescendants) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd ? hwnd : HWND_DESKTOP) : nullptr;
    if (!w) return FALSE;
    if (prcl) {
        Rect r{prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop};
        validate(w, &r, fIncludeDescendants != FALSE);
    } else {
        validate(w, nullptr, fIncludeDescendants != FALSE);
    }
    return TRUE;
}

BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return FALSE;
    const Rect b = w->update.bounds();
    if (prcl) *prcl = {b.x0, b.y0, b.x1, b.y1};
    return w->update.empty() ? FALSE : TRUE;
}

HPS APIENTRY WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return NULLHANDLE;
    Point o;
    surface_of(w, &o);
    Region clip = visible_region(w);
    Region owed = w->update;
    owed.offset(o.x, o.y);
    clip.intersect(owed);
    const Rect b = w->update.bounds().intersect(w->local_rect());
    if (prclPaint) *prclPaint = {b.x0, b.y0, b.x1, b.y1};
    settle_all(w);
    return make_ps(*sys, w, std::move(clip), true);
}

BOOL APIENTRY WinEndPaint(HPS hps) {
    System* sys = sys_for_call();
    return sys && sys->remove_ps(hps) ? TRUE : FALSE;
}

HPS APIENTRY WinGetPS(HWND hwnd) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return NULLHANDLE;
    return make_ps(*sys, w, visible_region(w), false);
}

BOOL APIENTRY WinReleasePS(HPS hps) {
    System* sys = sys_for_call();
    return sys && sys->remove_ps(hps) ? TRUE : FALSE;
}

BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return FALSE;
    // Paints w and then its descendants now, each by a sent WM_PAINT.
    std::vector<HWND> todo{w->hwnd};
    while (!todo.empty()) {
        const HWND h = todo.back();
        todo.pop_back();
        Window* x = sys->window(h);
        if (!x || !is_showing(x)) continue;
        if (!x->update.empty()) {
            Region owed = x->update;
            send(*sys, x, WM_PAINT, 0, 0);
            x = sys->window(h);
            if (!x) continue;
            settle(x, owed);
        }
        for (auto it = x->children.rbegin(); it != x->children.rend(); ++it) todo.push_back((*it)->hwnd);
    }
    return TRUE;
}
