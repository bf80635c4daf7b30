// The system menu of a frame: the FID_SYSMENU title button and its popup of Restore, Move, Size,
// Minimize, Maximize, Close and Window list.
#pragma once

#include <pm/pm.h>

namespace pm::ctl {

// Creates the frame's FID_SYSMENU window with its popup; NULLHANDLE on failure.
HWND create_system_menu(HWND frame);
// Enables and disables the popup's items as the frame's state allows (WM_INITMENU).
void init_system_menu(HWND frame, HWND popup);
// Opens the popup from the keyboard, its first enabled item selected.
void open_system_menu(HWND frame);

}  // namespace pm::ctl
