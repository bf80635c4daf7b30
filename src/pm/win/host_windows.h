// What the window system's own classes ask about the screen they are shown on, for windows
// mode (a native window of the host's for each top-level window; see pm/host/host.h).
#pragma once

#include <pm/pmdef.h>

#include "pm/base/geometry.h"

namespace pm {

// The pointer resource that is the program's icon, as a shell takes it: the host puts it on the
// program's native windows so that task bars and window switchers show it.
inline constexpr ULONG kProgramIconId = 1;

// True in windows mode: the PM desktop is the user's screen, the window list's place is taken by
// the user's own task bar, and the desktop itself is never drawn.
bool desktop_is_screen();
// Windows mode: hands a pointer drag of a frame (moving it: edges TF_MOVE; sizing it: the TF_
// edges), begun with button 1 pressed at press (desktop coordinates), to the user's window
// manager, where it offers that; false when the window system must track the drag itself.
bool hand_drag_to_screen(HWND frame, ULONG edges, Point press);
// Windows mode: a window manager runs on the user's screen (it keeps minimised frames within
// reach); always true in desktop mode, where the window system is the window manager.
bool screen_has_window_manager();
// Windows mode: the frame's minimum tracking size changed (or is first known); the native window
// takes it as the smallest size a window manager may give it.
void set_screen_min_size(HWND frame, Point size);
// Where a maximised frame goes: the screen less the user's panels in windows mode, the whole
// desktop otherwise (desktop coordinates).
Rect screen_work_area();
// Windows mode: the rectangle the user's window manager gives a frame it holds maximised
// (desktop coordinates), which the frame maximises into; empty when it holds it so in none.
Rect screen_maximized_rect(HWND frame);
// The frame left its maximised state by itself (restored, moved or sized inside): what the
// window manager gave it no longer holds.
void forget_screen_maximized(HWND frame);

}  // namespace pm
