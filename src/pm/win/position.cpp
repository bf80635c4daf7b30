// Geometry: moving, sizing, reordering, showing and hiding windows (WinSetWindowPos and its
// messages), coordinate mapping, and the rectangle helpers.
#include <algorithm>

#include "pm/win/internal.h"

namespace pm {

namespace {

// Takes a 64-bit sum so that two LONGs can be added without wrapping: 2147483647 + 10 comes back
// as 2147483647.
LONG saturate(int64_t v) { return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

constexpr LONG kFar = kMaxWindowPosition;  // positions beyond this are clamped

// Moves w within its siblings' z-order; true when its place changed.
bool reorder(System& sys, Window* w, HWND behind) {
    if (!w->parent) return false;
    auto& c = w->parent->children;
    auto it = std::find(c.begin(), c.end(), w);
    const ptrdiff_t before = it - c.begin();
    Window* b = behind == HWND_TOP || behind == HWND_BOTTOM ? nullptr : sys.window(behind);
    if (behind != HWND_TOP && behind != HWND_BOTTOM && (!b || b->parent != w->parent || b == w)) return false;
    c.erase(it);
    if (behind == HWND_TOP)
        c.insert(c.begin(), w);
    else if (behind == HWND_BOTTOM)
        c.push_back(w);
    else
        c.insert(std::find(c.begin(), c.end(), b) + 1, w);
    children_changed(w->parent);
    return (std::find(c.begin(), c.end(), w) - c.begin()) != before;
}

}  // namespace

bool set_window_pos(System& sys, Window* w, SWP swp) {
    if (!w || w == sys.desktop() || w == sys.object_window()) return false;
    const HWND hwnd = w->hwnd;
    // A frame gets to see, and change, what is about to happen to it; minimising, maximising
    // and restoring are its business.
    if ((w->cls->style & CS_FRAME) && !(swp.fl & SWP_NOADJUST)) {
        swp.hwnd = hwnd;
        send(sys, w, WM_ADJUSTWINDOWPOS, &swp, 0);
        w = sys.window(hwnd);
        if (!w) return false;
    }
    const ULONG fl = swp.fl;
    const Rect old = w->rect;
    const bool old_showing = is_showing(w);
    const bool top = is_top_level(w);
    const Point old_desk = origin_in_desktop(w);

    Rect nr = old;
    if (fl & SWP_MOVE)
        nr = Rect::from_size(std::clamp(swp.x, -kFar, kFar), std::clamp(swp.y, -kFar, kFar), old.width(),
                             old.height());
    if (fl & SWP_SIZE) {
        nr.x1 = nr.x0 + std::clamp<LONG>(swp.cx, 0, kMaxWindowExtent);
        nr.y1 = nr.y0 + std::clamp<LONG>(swp.cy, 0, kMaxWindowExtent);
    }
    const bool moved = nr.x0 != old.x0 || nr.y0 != old.y0;
    const bool sized = nr.width() != old.width() || nr.height() != old.height();
    const bool show = (fl & SWP_SHOW) && !w->visible_style();
    const bool hide = (fl & SWP_HIDE) && w->visible_style();

    if (hide) release_input_in(sys, w, true);
    w = sys.window(hwnd);
    if (!w) return false;
    w->rect = nr;
    if (nr != old && w->parent) children_changed(w->parent);
    const bool zorder = (fl & SWP_ZORDER) && reorder(sys, w, swp.hwndInsertBehind);
    if (show) w->style |= WS_VISIBLE;
    if (hide) w->style &= ~WS_VISIBLE;
    const bool showing = is_showing(w);

    if (top) {
        const bool lost = update_surface(sys, w);
        if (old_showing && (moved || sized || hide || zorder))
            sys.damage(Rect::from_size(old_desk.x, old_desk.y, old.width(), old.height()));
        if (showing) {
            if ((show || sized) && !lost) invalidate(sys, w, nullptr, true);
            if (moved || sized || show || zorder) sys.damage(nr);
        }
    } else {
        if (old_showing && (moved || sized || hide || zorder)) invalidate_area(sys, w->parent, old);
        if (showing) {
            if (moved || show || zorder) {
                invalidate(sys, w, nullptr, true);
            } else if (sized) {
                if (w->cls->style & CS_SIZEREDRAW) {
                    invalidate(sys, w, nullptr, true);
                } else {
                    Region fresh(w->local_rect());
                    fresh.subtract(Rect{0, 0, old.width(), old.height()});
                    for (const Rect& r : fresh.rects()) invalidate(sys, w, &r, true);
                }
            }
        }
    }

    if (show || hide) send(sys, w, WM_SHOW, MPFROMLONG(show ? TRUE : FALSE), 0);
    if ((w = sys.window(hwnd)) && sized)
        send(sys, w, WM_SIZE, MPFROM2SHORT(old.width(), old.height()), MPFROM2SHORT(nr.width(), nr.height()));
    if ((w = sys.window(hwnd)) && moved) send(sys, w, WM_MOVE, 0, 0);
    if ((w = sys.window(hwnd)) && (fl & SWP_ACTIVATE) && is_showing(w)) set_active(sys, top_level_of(w));
    return true;
}

}  // namespace pm

using namespace pm;

BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return FALSE;
    SWP swp{};
    swp.fl = fl;
    swp.x = x;
    swp.y = y;
    swp.cx = cx;
    swp.cy = cy;
    swp.hwndInsertBehind = hwndInsertBehind;
    swp.hwnd = hwnd;
    return set_window_pos(*sys, w, swp) ? TRUE : FALSE;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || !pswp) return FALSE;
    *pswp = SWP{};
    pswp->x = w->rect.x0;
    pswp->y = w->rect.y0;
    pswp->cx = w->width();
    pswp->cy = w->height();
    pswp->hwnd = w->hwnd;
    pswp->fl = (w->visible_style() ? SWP_SHOW : SWP_HIDE) | ((w->style & WS_MINIMIZED) ? SWP_MINIMIZE : 0) |
               ((w->style & WS_MAXIMIZED) ? SWP_MAXIMIZE : 0);
    // Names the sibling directly in front, the same meaning the field has when setting: with A, B,
    // C, B reports A and A reports HWND_TOP.
    pswp->hwndInsertBehind = HWND_TOP;
    if (w->parent) {
        auto& c = w->parent->children;
        auto it = std::find(c.begin(), c.end(), w);
        if (it != c.begin() && it != c.end()) pswp->hwndInsertBehind = (*(it - 1))->hwnd;
    }
    return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || !prclDest) return FALSE;
    *prclDest = {0, 0, w->width(), w->height()};
    return TRUE;
}

BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
    System* sys = sys_for_call();
    // A null array is accepted when the count is 0.
    if (!sys || cwpt < 0 || (cwpt && !prgptl)) return FALSE;
    Window* from = sys->window(hwndFrom ? hwndFrom : HWND_DESKTOP);
    Window* to = sys->window(hwndTo ? hwndTo : HWND_DESKTOP);
    if (!from || !to) return FALSE;
    // Points go through desktop coordinates: with origins (100, 50) and (30, 20), the point (5, 5)
    // becomes (75, 35). Only the final result is clamped, not the steps between.
    const Point a = origin_in_desktop(from), b = origin_in_desktop(to);
    for (LONG i = 0; i < cwpt; ++i) {
        prgptl[i].x = saturate(int64_t(prgptl[i].x) + a.x - b.x);
        prgptl[i].y = saturate(int64_t(prgptl[i].y) + a.y - b.y);
    }
    return TRUE;
}

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
    // The zeros go unused, because neither SWP_MOVE, SWP_SIZE nor SWP_ZORDER is set.
    return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    return w && is_showing(w) ? TRUE : FALSE;
}

BOOL APIENTRY WinIsWindowShowing(HWND hwnd) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    // Asks for at least one visible pixel as well, so a child fully covered by siblings above it
    // is visible but not showing.
    return w && is_showing(w) && !visible_region(w).empty() ? TRUE : FALSE;
}

HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || !pptl) return NULLHANDLE;
    const Point o = origin_in_desktop(w);
    const Point p{saturate(int64_t(pptl->x) + o.x), saturate(int64_t(pptl->y) + o.y)};
    // The search is given only the desktop point, so a hit that does not belong to w is turned
    // down by WinIsChild.
    Window* hit = window_from_point(*sys, p);
    if (!hit || !WinIsChild(hit->hwnd, w->hwnd)) return NULLHANDLE;
    if (!fChildren)
        while (hit->parent && hit->parent != w) hit = hit->parent;
    return hit->hwnd;
}

// ---- rectangles: pure helpers; right and top are excluded ------------------------------------

BOOL APIENTRY WinPtInRect(HAB, PRECTL prcl, PPOINTL pptl) {
    if (!prcl || !pptl) return FALSE;
    // With edges 0 and 10, 0 is inside and 10 is not, so adjoining rectangles share no point.
    return pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom && pptl->y < prcl->yTop
               ? TRUE
               : FALSE;
}

BOOL APIENTRY WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
    if (!prcl) return FALSE;
    *prcl = {xLeft, yBottom, xRight, yTop};
    return TRUE;
}

BOOL APIENTRY WinSetRectEmpty(HAB, PRECTL prcl) {
    if (!prcl) return FALSE;
    *prcl = {0, 0, 0, 0};
    return TRUE;
}

BOOL APIENTRY WinIsRectEmpty(HAB, const RECTL* prcl) {
    // A null pointer and inverted edges count as empty too.
    return !prcl || prcl->xLeft >= prcl->xRight || prcl->yBottom >= prcl->yTop ? TRUE : FALSE;
}

BOOL APIENTRY WinCopyRect(HAB, PRECTL prclDst, const RECTL* prclSrc) {
    if (!prclDst || !prclSrc) return FALSE;
    *prclDst = *prclSrc;
    return TRUE;
}

BOOL APIENTRY WinEqualRect(HAB, const RECTL* a, const RECTL* b) {
    if (!a || !b) return FALSE;
    // Compares edges exactly: two empty rectangles at different places are not equal.
    return a->xLeft == b->xLeft && a->yBottom == b->yBottom && a->xRight == b->xRight && a->yTop == b->yTop;
}

BOOL APIENTRY WinOffsetRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
    if (!prcl) return FALSE;
    // Each edge is clamped by itself, so a rectangle pushed against the limit gets narrower
    // instead of wrapping.
    prcl->xLeft = saturate(int64_t(prcl->xLeft) + cx);
    prcl->xRight = saturate(int64_t(prcl->xRight) + cx);
    prcl->yBottom = saturate(int64_t(prcl->yBottom) + cy);
    prcl->yTop = saturate(int64_t(prcl->yTop) + cy);
    return TRUE;
}

BOOL APIENTRY WinInflateRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
    if (!prcl) return FALSE;
    // Negative amounts shrink and may cross the edges: 0 to 10 with cx -6 gives 6 and 4, which
    // WinIsRectEmpty reports as empty.
    prcl->xLeft = saturate(int64_t(prcl->xLeft) - cx);
    prcl->xRight = saturate(int64_t(prcl->xRight) + cx);
    prcl->yBottom = saturate(int64_t(prcl->yBottom) - cy);
    prcl->yTop = saturate(int64_t(prcl->yTop) + cy);
    return TRUE;
}

BOOL APIENTRY WinIntersectRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
    if (!prclDst || !a || !b) return FALSE;
    // The result is complete before the destination is written, so prclDst may be a or b. It is
    // written even when the intersection is empty and FALSE is returned.
    const Rect r = Rect{a->xLeft, a->yBottom, a->xRight, a->yTop}.intersect({b->xLeft, b->yBottom, b->xRight, b->yTop});
    *prclDst = {r.x0, r.y0, r.x1, r.y1};
    return r.empty() ? FALSE : TRUE;
}

BOOL APIENTRY WinUnionRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
    if (!prclDst || !a || !b) return FALSE;
    const Rect r = Rect{a->xLeft, a->yBottom, a->xRight, a->yTop}.unite({b->xLeft, b->yBottom, b->xRight, b->yTop});
    *prclDst = {r.x0, r.y0, r.x1, r.y1};
    // Unlike WinIntersectRect, the return value does not tell whether the result is empty.
    return TRUE;
}
