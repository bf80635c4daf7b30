// Frame geometry: where a frame's border, title row, frame controls and client lie for a set of
// creation flags, the frame rectangle of a client rectangle and back, which part of a sizing
// border a point is on, and where a new or maximised frame goes. Pure functions over numbers, so
// that every case can be tested without a window.
//
// A frame is, from the outside in: a border of (cx_border, cy_border) on every side (the sizing
// border, the dialog border or the thin border, whichever the flags name first), then a title
// row of cy_title at the top when the frame has any of title bar, system menu and min/max
// buttons, holding the system-menu button at its left, the min/max buttons at its right and the
// title bar between them, and below it the client. WinCalcFrameRect is inflating or deflating by
// exactly these amounts, so the two directions are exact inverses for every rectangle.
#pragma once

#include <cstdint>

#include <pm/pm.h>

#include "pm/base/geometry.h"

namespace pm::ctl {

// The system values a frame's look is made of, in pixels (already scaled).
struct FrameSysValues {
    int32_t cx_size_border = 0, cy_size_border = 0;
    int32_t cx_dlg_frame = 0, cy_dlg_frame = 0;
    int32_t cx_border = 0, cy_border = 0;
    int32_t cy_title = 0;
    int32_t cx_minmax_button = 0;
    int32_t cx_min_track = 0, cy_min_track = 0;
};
FrameSysValues query_frame_sys_values();

// The frame creation flags that change the frame's geometry.
inline constexpr ULONG kTitleRowFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON;

struct FrameMetrics {
    int32_t cx_border = 0, cy_border = 0;  // on each side
    int32_t cy_title = 0;                  // the title row; 0 without one
    int32_t cx_sysmenu = 0;                // the system-menu button; 0 without one
    int32_t cx_minmax = 0;                 // the min/max buttons together; 0 without them
};
FrameMetrics frame_metrics(ULONG fcf, const FrameSysValues& sv);

struct FrameLayout {
    Rect sysmenu, titlebar, minmax, client;  // frame coordinates; empty for a missing part
};
// Where each part of a cx by cy frame goes. Parts that do not fit shrink to nothing; they never
// get a negative size.
FrameLayout layout_frame(const FrameMetrics& m, ULONG fcf, int32_t cx, int32_t cy);

Rect client_from_frame(const FrameMetrics& m, const Rect& frame);
Rect frame_from_client(const FrameMetrics& m, const Rect& client);

// The smallest frame the user may track to: the system's minimum, and never smaller than the
// frame's own decorations.
Point min_track_size(const FrameMetrics& m, const FrameSysValues& sv);

// Which edges (TF_LEFT | TF_RIGHT | TF_TOP | TF_BOTTOM) a press at p on a cx by cy frame with a
// sizing border would move: 0 inside the border. Within `corner` pixels of a corner, along
// either edge, it is the two edges of that corner.
ULONG border_hit(const FrameMetrics& m, int32_t cx, int32_t cy, Point p, int32_t corner);
// The system pointer (SPTR_*) that shows which edges a press would move.
LONG pointer_for_edges(ULONG edges);

// A tracked rectangle after the pointer or the keys moved it by (dx, dy): the edges in `edges`
// follow the move (all four: a move), each moving edge stopping where the rectangle would get
// smaller than min_size or larger than max_size.
Rect track_rect(const Rect& start, ULONG edges, int32_t dx, int32_t dy, Point min_size, Point max_size);

// Frames placed by the shell cascade from the top-left of the work area, one title height apart,
// each 3/5 of the work area wide and high; the cascade starts over when the next one would leave
// the work area. `index` counts the frames placed before this one.
Rect shell_rect(const Rect& work, int32_t index, int32_t step);

// A maximised frame fills the work area with its border just outside it.
Rect maximized_rect(const FrameMetrics& m, const Rect& work);

// r moved, not sized, so that it lies inside `area`; where it cannot, its left and top edges win,
// so that a dialog's title and first items stay in sight.
Rect move_inside(const Rect& r, const Rect& area);

}  // namespace pm::ctl
