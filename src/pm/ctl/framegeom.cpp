// Frame geometry (see framegeom.h).
#include "pm/ctl/framegeom.h"

#include <algorithm>

namespace pm::ctl {

// Works out frame geometry as plain arithmetic, keeping no state and moving no window. The system
// values read here are combined with a frame's creation flags by frame_metrics, and the layout,
// client conversion, hit test and maximised rectangle all start from those metrics. Coordinates
// have y growing upward, so the title row lies at the high y end of a frame.
FrameSysValues query_frame_sys_values() {
    auto sv = [](LONG i) { return int32_t(WinQuerySysValue(HWND_DESKTOP, i)); };
    FrameSysValues v;
    v.cx_size_border = sv(SV_CXSIZEBORDER);
    v.cy_size_border = sv(SV_CYSIZEBORDER);
    v.cx_dlg_frame = sv(SV_CXDLGFRAME);
    v.cy_dlg_frame = sv(SV_CYDLGFRAME);
    v.cx_border = sv(SV_CXBORDER);
    v.cy_border = sv(SV_CYBORDER);
    v.cy_title = sv(SV_CYTITLEBAR);
    v.cx_minmax_button = sv(SV_CXMINMAXBUTTON);
    v.cx_min_track = sv(SV_CXMINTRACK);
    v.cy_min_track = sv(SV_CYMINTRACK);
    return v;
}

FrameMetrics frame_metrics(ULONG fcf, const FrameSysValues& sv) {
    FrameMetrics m;
    // One border applies even when several flags are set: sizing before dialog before thin, the
    // same precedence as style_for_flags.
    if (fcf & FCF_SIZEBORDER) {
        m.cx_border = sv.cx_size_border;
        m.cy_border = sv.cy_size_border;
    } else if (fcf & FCF_DLGBORDER) {
        m.cx_border = sv.cx_dlg_frame;
        m.cy_border = sv.cy_dlg_frame;
    } else if (fcf & FCF_BORDER) {
        m.cx_border = sv.cx_border;
        m.cy_border = sv.cy_border;
    }
    if (fcf & kTitleRowFlags) m.cy_title = sv.cy_title;
    // The system-menu button is square, as high as the title row.
    if (fcf & FCF_SYSMENU) m.cx_sysmenu = sv.cy_title;
    if (fcf & FCF_MINBUTTON) m.cx_minmax += sv.cx_minmax_button;
    if (fcf & FCF_MAXBUTTON) m.cx_minmax += sv.cx_minmax_button;
    return m;
}

namespace {

// A rectangle whose far edges are pulled in to its near ones where it would be inverted.
Rect clamped(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {x0, y0, std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

FrameLayout layout_frame(const FrameMetrics& m, ULONG fcf, int32_t cx, int32_t cy) {
    FrameLayout l;
    const int32_t left = m.cx_border, right = cx - m.cx_border;
    const int32_t top = cy - m.cy_border;
    // In a frame too low for its title row, the row is cut at the bottom border: height 20, border
    // 4 and title 24 give max(4, 16 - 24) = 4, which leaves the client empty.
    const int32_t row_bottom = std::max(m.cy_border, top - m.cy_title);
    if (m.cy_title > 0) {
        int32_t x = left;
        if (fcf & FCF_SYSMENU) {
            l.sysmenu = clamped(x, row_bottom, std::min(x + m.cx_sysmenu, right), top);
            x = l.sysmenu.x1;
        }
        int32_t xr = right;
        if (m.cx_minmax > 0) {
            // The system-menu button takes its width first, then the min/max buttons, and the
            // title bar gets the rest. With borders of 4, a button of 20 and min/max of 40, width
            // 200 gives 4-24, 156-196 and a title bar of 24-156; at width 50 min/max shrinks to
            // 24-46 and the title bar is empty.
            const int32_t x0 = std::max(x, right - m.cx_minmax);
            l.minmax = clamped(x0, row_bottom, right, top);
            xr = l.minmax.x0;
        }
        if (fcf & FCF_TITLEBAR) l.titlebar = clamped(x, row_bottom, xr, top);
    }
    l.client = clamped(left, m.cy_border, right, row_bottom);
    return l;
}

// Unlike layout_frame this does not clamp, so it exactly undoes frame_from_client, but a frame
// smaller than its borders and title gives an inverted rectangle.
Rect client_from_frame(const FrameMetrics& m, const Rect& f) {
    return {f.x0 + m.cx_border, f.y0 + m.cy_border, f.x1 - m.cx_border, f.y1 - m.cy_border - m.cy_title};
}

Rect frame_from_client(const FrameMetrics& m, const Rect& c) {
    return {c.x0 - m.cx_border, c.y0 - m.cy_border, c.x1 + m.cx_border, c.y1 + m.cy_border + m.cy_title};
}

Point min_track_size(const FrameMetrics& m, const FrameSysValues& sv) {
    // Room for the buttons and a little of the title between them.
    const int32_t cx = 2 * m.cx_border + m.cx_sysmenu + m.cx_minmax + (m.cy_title > 0 ? m.cy_title : 0);
    const int32_t cy = 2 * m.cy_border + m.cy_title;
    return {std::max(sv.cx_min_track, cx), std::max(sv.cy_min_track, cy)};
}

// The point is relative to the frame's lower left corner. Corner zones run along the border only:
// with border 4 and corner 24, (10, 2) gives left and bottom, (100, 2) in a 200 wide frame gives
// bottom, and (10, 10) gives 0.
ULONG border_hit(const FrameMetrics& m, int32_t cx, int32_t cy, Point p, int32_t corner) {
    if (p.x < 0 || p.y < 0 || p.x >= cx || p.y >= cy) return 0;
    const bool l = p.x < m.cx_border, r = p.x >= cx - m.cx_border;
    const bool b = p.y < m.cy_border, t = p.y >= cy - m.cy_border;
    if (!(l || r || b || t)) return 0;
    ULONG fl = 0;
    if (l || ((b || t) && p.x < corner)) fl |= TF_LEFT;
    if (r || ((b || t) && p.x >= cx - corner)) fl |= TF_RIGHT;
    if (b || ((l || r) && p.y < corner)) fl |= TF_BOTTOM;
    if (t || ((l || r) && p.y >= cy - corner)) fl |= TF_TOP;
    // On a frame narrower or lower than two corners, the nearer edge wins.
    if ((fl & (TF_LEFT | TF_RIGHT)) == (TF_LEFT | TF_RIGHT)) fl &= p.x < cx / 2 ? ~ULONG(TF_RIGHT) : ~ULONG(TF_LEFT);
    if ((fl & (TF_TOP | TF_BOTTOM)) == (TF_TOP | TF_BOTTOM)) fl &= p.y < cy / 2 ? ~ULONG(TF_TOP) : ~ULONG(TF_BOTTOM);
    return fl;
}

LONG pointer_for_edges(ULONG edges) {
    const bool h = edges & (TF_LEFT | TF_RIGHT), v = edges & (TF_TOP | TF_BOTTOM);
    // TF_MOVE is all four edge bits together, so the whole mask is compared, and before the corner
    // test, which it would also pass.
    if ((edges & TF_MOVE) == TF_MOVE) return SPTR_MOVE;
    if (h && v) {
        const bool nwse = (edges & TF_LEFT) ? (edges & TF_TOP) != 0 : (edges & TF_BOTTOM) != 0;
        return nwse ? SPTR_SIZENWSE : SPTR_SIZENESW;
    }
    if (h) return SPTR_SIZEWE;
    if (v) return SPTR_SIZENS;
    return SPTR_ARROW;
}

// The edge opposite a dragged one stays put, and the limits are measured from it: dragging the
// left edge of 100-300 by 250 with a minimum width of 80 stops at 220. min_size must not exceed
// max_size, as std::clamp requires.
Rect track_rect(const Rect& s, ULONG edges, int32_t dx, int32_t dy, Point min_size, Point max_size) {
    if ((edges & TF_MOVE) == TF_MOVE) return s.offset(dx, dy);
    Rect r = s;
    if (edges & TF_LEFT) r.x0 = std::clamp(s.x0 + dx, s.x1 - max_size.x, s.x1 - min_size.x);
    if (edges & TF_RIGHT) r.x1 = std::clamp(s.x1 + dx, s.x0 + min_size.x, s.x0 + max_size.x);
    if (edges & TF_BOTTOM) r.y0 = std::clamp(s.y0 + dy, s.y1 - max_size.y, s.y1 - min_size.y);
    if (edges & TF_TOP) r.y1 = std::clamp(s.y1 + dy, s.y0 + min_size.y, s.y0 + max_size.y);
    return r;
}

Rect shell_rect(const Rect& work, int32_t index, int32_t step) {
    const int32_t cx = work.width() * 3 / 5, cy = work.height() * 3 / 5;
    step = std::max(step, 1);
    // Offsets step, 2 step ... places * step all keep the frame inside the work area.
    const int32_t room = std::max(0, std::min(work.width() - cx, work.height() - cy));
    const int32_t places = room / step;
    // In a 1000 by 600 work area the frame is 600 by 360, so room is 240 and a step of 30 gives 8
    // places: index 0 is offset 30, index 7 is 240, and index 8 starts again at 30.
    const int32_t offset = places > 0 ? step * (1 + std::max(index, 0) % places) : 0;
    const int32_t x0 = work.x0 + offset, y1 = work.y1 - offset;
    return {x0, y1 - cy, x0 + cx, y1};
}

Rect maximized_rect(const FrameMetrics& m, const Rect& work) {
    return {work.x0 - m.cx_border, work.y0 - m.cy_border, work.x1 + m.cx_border, work.y1 + m.cy_border};
}

// Keeps the size and only shifts. The left and top edges are tested last, so they win when the
// rectangle is larger than the area, keeping the title row in view.
Rect move_inside(const Rect& r, const Rect& area) {
    int32_t dx = 0, dy = 0;
    if (r.x1 > area.x1) dx = area.x1 - r.x1;
    if (r.x0 + dx < area.x0) dx = area.x0 - r.x0;
    if (r.y0 < area.y0) dy = area.y0 - r.y0;
    if (r.y1 + dy > area.y1) dy = area.y1 - r.y1;
    return r.offset(dx, dy);
}

}  // namespace pm::ctl
