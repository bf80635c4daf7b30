// The window list: a strip along the bottom of the desktop with one entry for every frame that
// was created with FCF_TASKLIST, and the work area that it leaves to frames.
#pragma once

#include <pm/pm.h>

#include "pm/base/geometry.h"

namespace pm::ctl {

// The window list of the current desktop; with `create`, made when there is none yet.
HWND window_list(bool create);

void window_list_add(HWND frame);
void window_list_remove(HWND frame);
// Something an entry shows changed: a title, which frame is active, a minimised state.
void window_list_refresh();
// Puts the strip back on top of the frames (it stays visible, as a task bar does).
void window_list_raise();
// Gives the list the keyboard focus (Ctrl+Esc), its selection on the entry of the frame in use.
void show_window_list();

// The desktop less the window list: where frames are placed and maximised.
Rect work_area();

}  // namespace pm::ctl
