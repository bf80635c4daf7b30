// Moving and sizing a frame: the modal loop behind WM_TRACKFRAME.
//
// The frame follows the pointer or the keys live (there is no outline to drag: each step is a
// WinSetWindowPos, so the client sees WM_SIZE as it goes). The loop takes the pointer capture and
// reads the thread's messages itself: pointer and key input drive the track and are consumed,
// everything else is dispatched as usual, so windows keep painting.
//
// Started by the mouse (a press on the title bar or the sizing border), the track ends when
// button 1 is released. Started by the keyboard (Move or Size from the system menu, Alt+F7,
// Alt+F8: TF_SETPOINTERPOS in the flags), it ends with Enter or a mouse click. The arrow keys
// move by the keyboard step (Ctrl+arrow by one pixel) in both; Esc puts the frame back where it
// was. Keyboard sizing starts with no edge chosen: the first Left or Right arrow picks the left
// or right edge, the first Up or Down the top or bottom edge, as a first mouse move does.
#include <algorithm>

#include "pm/ctl/classes.h"
#include "pm/ctl/frame.h"
#include "pm/ctl/paint.h"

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

BOOL track_frame(HWND frame, ULONG flags) {
    const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    if (style & (WS_MINIMIZED | WS_MAXIMIZED)) return FALSE;
    TRACKINFO ti{};
    // Sent, not called, so that a subclass may narrow the limits.
    WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(flags), &ti);
    const bool keyboard = (flags & TF_SETPOINTERPOS) != 0;
    const bool moving = (flags & TF_MOVE) == TF_MOVE;
    ULONG edges = flags & TF_MOVE;
    if (!keyboard && !edges) return FALSE;

    const HAB hab = WinQueryAnchorBlock(frame);
    const Rect start = to_rect(ti.rclTrack), bound = to_rect(ti.rclBoundary);
    const Point min_size{ti.ptlMinTrackSize.x, ti.ptlMinTrackSize.y};
    const Point max_size{ti.ptlMaxTrackSize.x, ti.ptlMaxTrackSize.y};
    const int32_t keep = std::max<int32_t>(frame_metrics_of(frame).cy_title, 8);
    Rect current = start;
    int32_t dx = 0, dy = 0;
    POINTL last{};
    WinQueryPointerPos(HWND_DESKTOP, &last);
    // The pointer is not moved onto the frame when the keys start a track, so the first mouse
    // move only says where the pointer is.
    bool have_pointer = !keyboard;

    WinSetCapture(HWND_DESKTOP, frame);
    show_pointer(edges, keyboard);
    bool accepted = true;
    for (bool done = false; !done;) {
        QMSG q{};
        if (!WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) {
            // The program is ending: the track stops where it is and the quit goes on to the
            // program's own loop.
            WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
            break;
        }
        if (!WinIsWindow(hab, frame)) return FALSE;
        bool stepped_by_key = false;
        switch (q.msg) {
        case WM_MOUSEMOVE: {
            POINTL p{SHORT(SHORT1FROMMP(q.mp1)), SHORT(SHORT2FROMMP(q.mp1))};
            WinMapWindowPoints(q.hwnd, HWND_DESKTOP, &p, 1);
            const int32_t mx = have_pointer ? p.x - last.x : 0, my = have_pointer ? p.y - last.y : 0;
            last = p;
            have_pointer = true;
            if (keyboard && !moving) {
                if (!(edges & (TF_LEFT | TF_RIGHT)) && mx) edges |= mx < 0 ? TF_LEFT : TF_RIGHT;
                if (!(edges & (TF_TOP | TF_BOTTOM)) && my) edges |= my < 0 ? TF_BOTTOM : TF_TOP;
            }
            dx += mx;
            dy += my;
            show_pointer(edges, keyboard);
            break;
        }
        case WM_BUTTON1UP:
            if (!keyboard) done = true;
            break;
        case WM_BUTTON1DOWN:
        case WM_BUTTON2DOWN:
        case WM_BUTTON3DOWN:
            if (keyboard) done = true;
            break;
        case WM_BUTTON1DBLCLK:
        case WM_BUTTON2DBLCLK:
        case WM_BUTTON3DBLCLK:
        case WM_BUTTON2UP:
        case WM_BUTTON3UP:
            break;
        case WM_CHAR: {
            const USHORT fs = SHORT1FROMMP(q.mp1);
            if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) break;
            const USHORT vk = SHORT2FROMMP(q.mp2);
            const int32_t sx = (fs & KC_CTRL) ? 1 : ti.cxKeyboard, sy = (fs & KC_CTRL) ? 1 : ti.cyKeyboard;
            const bool pick = keyboard && !moving;
            switch (vk) {
            case VK_ESC:
                dx = dy = 0;
                accepted = false;
                done = true;
                break;
            case VK_ENTER:
            case VK_NEWLINE:
                done = true;
                break;
            case VK_LEFT:
            case VK_RIGHT:
                if (pick && !(edges & (TF_LEFT | TF_RIGHT))) edges |= vk == VK_LEFT ? TF_LEFT : TF_RIGHT;
                else dx += vk == VK_LEFT ? -sx : sx;
                stepped_by_key = true;
                break;
            case VK_UP:
            case VK_DOWN:
                if (pick && !(edges & (TF_TOP | TF_BOTTOM))) edges |= vk == VK_UP ? TF_TOP : TF_BOTTOM;
                else dy += vk == VK_UP ? sy : -sy;
                stepped_by_key = true;
                break;
            }
            show_pointer(edges, keyboard);
            break;
        }
        default:
            WinDispatchMsg(hab, &q);
            continue;
        }
        Rect next = track_rect(start, edges, dx, dy, min_size, max_size);
        if (moving) next = keep_reachable(next, bound, keep);
        if (stepped_by_key) {
            // A key never pushes past a limit: the next key in the other direction moves at once.
            dx = (edges & TF_LEFT) ? next.x0 - start.x0 : next.x1 - start.x1;
            dy = (edges & TF_BOTTOM) ? next.y0 - start.y0 : next.y1 - start.y1;
        }
        if (next != current) {
            current = next;
            WinSetWindowPos(frame, NULLHANDLE, current.x0, current.y0, current.width(), current.height(),
                            SWP_MOVE | SWP_SIZE);
        }
    }
    if (WinQueryCapture(HWND_DESKTOP) == frame) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    return accepted && current != start;
}

}  // namespace pm::ctl
