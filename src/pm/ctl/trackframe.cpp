// Moving and sizing a frame: the modal loop behind WM_TRACKFRAME.
//
// The frame follows the pointer or the keys live (there is no outline to drag: each step is a
// WinSetWindowPos, so the client sees WM_SIZE as it goes). The loop takes the pointer capture and
// reads the thread's messages itself: pointer and key input drive the track and are consumed,
// everything else is dispatched as usual, so windows keep painting.
//
// Started by the mouse (a press on the title bar or the sizing border), the track ends when
// button 1 is released. In windows mode the first move of such a drag hands it to the user's
// window manager where it offers that (its own moves snap and keep to the screen as the user's
// other windows do); the frame then follows what the window manager does to its window. Started by the keyboard (Move or Size from the system menu, Alt+F7,
// Alt+F8: TF_SETPOINTERPOS in the flags), it ends with Enter or a mouse click. The arrow keys
// move by the keyboard step (Ctrl+arrow by one pixel) in both; Esc puts the frame back where it
// was. Keyboard sizing starts with no edge chosen: the first Left or Right arrow picks the left
// or right edge, the first Up or Down the top or bottom edge, as a first mouse move does.
#include <algorithm>

#include "pm/ctl/classes.h"
#include "pm/ctl/frame.h"
#include "pm/ctl/paint.h"
#include "pm/ctl/track.h"
#include "pm/win/host_windows.h"

namespace pm::ctl {

void query_track_info(HWND frame, ULONG flags, TRACKINFO& ti) {
    const FrameMetrics m = frame_metrics_of(frame);
    const LONG scale = std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_DEVICESCALE));
    ti.cxBorder = m.cx_border;
    ti.cyBorder = m.cy_border;
    ti.cxGrid = ti.cyGrid = 1;
    ti.cxKeyboard = ti.cyKeyboard = 8 * scale;
    ti.rclTrack = to_rectl(window_pos(frame));
    ti.rclBoundary = to_rectl(window_rect(HWND_DESKTOP));
    const Point min = min_track_size(m, query_frame_sys_values());
    ti.ptlMinTrackSize = {min.x, min.y};
    ti.ptlMaxTrackSize = {0x7FFF, 0x7FFF};
    ti.fs = flags;
}

namespace {

// A moved frame keeps its top edge inside the boundary and some of its width on it, so that its
// title bar can always be reached again.
Rect keep_reachable(const Rect& r, const Rect& bound, int32_t keep) {
    int32_t dx = 0, dy = 0;
    if (r.y1 > bound.y1) dy = bound.y1 - r.y1;
    if (r.y1 + dy < bound.y0 + keep) dy = bound.y0 + keep - r.y1;
    if (r.x1 < bound.x0 + keep) dx = bound.x0 + keep - r.x1;
    if (r.x0 > bound.x1 - keep) dx = bound.x1 - keep - r.x0;
    return r.offset(dx, dy);
}

void show_pointer(ULONG edges, bool keyboard) {
    LONG sptr = pointer_for_edges(edges);
    if (sptr == SPTR_ARROW && keyboard) sptr = SPTR_SIZE;
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, sptr, FALSE));
}

}  // namespace

TrackStep track_frame(const TrackSetup& setup, const TrackState& state, const TrackEvent& ev) {
    TrackStep out{state, {}, false};
    TrackState& st = out.state;
    bool stepped_by_key = false;
    const bool pick = setup.keyboard && !setup.moving;
    switch (ev.kind) {
    case TrackEvent::Kind::PointerMove: {
        const int32_t mx = st.have_pointer ? ev.pos.x - st.last.x : 0;
        const int32_t my = st.have_pointer ? ev.pos.y - st.last.y : 0;
        st.last = ev.pos;
        st.have_pointer = true;
        if (pick) {
            if (!(st.edges & (TF_LEFT | TF_RIGHT)) && mx) st.edges |= mx < 0 ? TF_LEFT : TF_RIGHT;
            if (!(st.edges & (TF_TOP | TF_BOTTOM)) && my) st.edges |= my < 0 ? TF_BOTTOM : TF_TOP;
        }
        st.dx += mx;
        st.dy += my;
        break;
    }
    case TrackEvent::Kind::Button1Up:
        if (!setup.keyboard) st.done = true;
        break;
    case TrackEvent::Kind::ButtonDown:
        if (setup.keyboard) st.done = true;
        break;
    case TrackEvent::Kind::OtherButton:
        break;
    case TrackEvent::Kind::Key: {
        const int32_t sx = ev.ctrl ? 1 : setup.key_cx, sy = ev.ctrl ? 1 : setup.key_cy;
        switch (ev.vk) {
        case VK_ESC:
            st.dx = st.dy = 0;
            st.accepted = false;
            st.done = true;
            break;
        case VK_ENTER:
        case VK_NEWLINE:
            st.done = true;
            break;
        case VK_LEFT:
        case VK_RIGHT:
            if (pick && !(st.edges & (TF_LEFT | TF_RIGHT))) st.edges |= ev.vk == VK_LEFT ? TF_LEFT : TF_RIGHT;
            else st.dx += ev.vk == VK_LEFT ? -sx : sx;
            stepped_by_key = true;
            break;
        case VK_UP:
        case VK_DOWN:
            if (pick && !(st.edges & (TF_TOP | TF_BOTTOM))) st.edges |= ev.vk == VK_UP ? TF_TOP : TF_BOTTOM;
            else st.dy += ev.vk == VK_UP ? sy : -sy;
            stepped_by_key = true;
            break;
        }
        break;
    }
    case TrackEvent::Kind::Other:
        out.dispatch = true;
        break;
    }
    Rect next = track_rect(setup.start, st.edges, st.dx, st.dy, setup.min_size, setup.max_size);
    if (setup.moving) next = keep_reachable(next, setup.bound, setup.keep);
    if (stepped_by_key) {
        // A key never pushes past a limit: the next key in the other direction moves at once.
        st.dx = (st.edges & TF_LEFT) ? next.x0 - setup.start.x0 : next.x1 - setup.start.x1;
        st.dy = (st.edges & TF_BOTTOM) ? next.y0 - setup.start.y0 : next.y1 - setup.start.y1;
    }
    out.rect = next;
    return out;
}

namespace {

// The track's view of a message of the loop.
TrackEvent track_event(const QMSG& q) {
    TrackEvent ev;
    switch (q.msg) {
    case WM_MOUSEMOVE: {
        POINTL p{SHORT(SHORT1FROMMP(q.mp1)), SHORT(SHORT2FROMMP(q.mp1))};
        WinMapWindowPoints(q.hwnd, HWND_DESKTOP, &p, 1);
        ev.kind = TrackEvent::Kind::PointerMove;
        ev.pos = {p.x, p.y};
        break;
    }
    case WM_BUTTON1UP: ev.kind = TrackEvent::Kind::Button1Up; break;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: ev.kind = TrackEvent::Kind::ButtonDown; break;
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK:
    case WM_BUTTON2UP:
    case WM_BUTTON3UP: ev.kind = TrackEvent::Kind::OtherButton; break;
    case WM_CHAR: {
        const USHORT fs = SHORT1FROMMP(q.mp1);
        ev.kind = TrackEvent::Kind::Key;
        if (!(fs & KC_KEYUP) && (fs & KC_VIRTUALKEY)) ev.vk = SHORT2FROMMP(q.mp2);
        ev.ctrl = (fs & KC_CTRL) != 0;
        break;
    }
    default: ev.kind = TrackEvent::Kind::Other; break;
    }
    return ev;
}

}  // namespace

BOOL run_track(HWND frame, ULONG flags) {
    const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    if (style & (WS_MINIMIZED | WS_MAXIMIZED)) return FALSE;
    TRACKINFO ti{};
    // Sent, not called, so that a subclass may narrow the limits.
    WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(flags), &ti);
    TrackSetup setup;
    setup.keyboard = (flags & TF_SETPOINTERPOS) != 0;
    setup.moving = (flags & TF_MOVE) == TF_MOVE;
    TrackState st;
    st.edges = flags & TF_MOVE;
    if (!setup.keyboard && !st.edges) return FALSE;

    const HAB hab = WinQueryAnchorBlock(frame);
    setup.start = to_rect(ti.rclTrack);
    setup.bound = to_rect(ti.rclBoundary);
    setup.min_size = {ti.ptlMinTrackSize.x, ti.ptlMinTrackSize.y};
    setup.max_size = {ti.ptlMaxTrackSize.x, ti.ptlMaxTrackSize.y};
    setup.keep = std::max<int32_t>(frame_metrics_of(frame).cy_title, 8);
    setup.key_cx = ti.cxKeyboard;
    setup.key_cy = ti.cyKeyboard;
    Rect current = setup.start;
    POINTL last{};
    WinQueryPointerPos(HWND_DESKTOP, &last);
    st.last = {last.x, last.y};
    // The pointer is not moved onto the frame when the keys start a track, so the first mouse
    // move only says where the pointer is.
    st.have_pointer = !setup.keyboard;

    const Point press = st.last;
    bool offered = setup.keyboard || !desktop_is_screen();  // a drag to hand over, not yet offered

    WinSetCapture(HWND_DESKTOP, frame);
    show_pointer(st.edges, setup.keyboard);
    while (!st.done) {
        QMSG q{};
        if (!WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) {
            // The program is ending: the track stops where it is and the quit goes on to the
            // program's own loop.
            WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
            break;
        }
        if (!WinIsWindow(hab, frame)) return FALSE;
        const TrackEvent ev = track_event(q);
        if (!offered && ev.kind == TrackEvent::Kind::PointerMove) {
            offered = true;
            if (hand_drag_to_screen(frame, st.edges, press)) break;
        }
        const TrackStep step = track_frame(setup, st, ev);
        if (step.dispatch) {
            WinDispatchMsg(hab, &q);
            continue;
        }
        st = step.state;
        if (ev.kind == TrackEvent::Kind::PointerMove || ev.kind == TrackEvent::Kind::Key)
            show_pointer(st.edges, setup.keyboard);
        if (step.rect != current) {
            current = step.rect;
            WinSetWindowPos(frame, NULLHANDLE, current.x0, current.y0, current.width(), current.height(),
                            SWP_MOVE | SWP_SIZE);
        }
    }
    if (WinQueryCapture(HWND_DESKTOP) == frame) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    return st.accepted && current != setup.start;
}

}  // namespace pm::ctl
