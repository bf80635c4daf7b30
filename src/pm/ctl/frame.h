// The frame window (WC_FRAME): its instance record and what the other classes ask of it.
#pragma once

#include <memory>

#include <pm/pm.h>

#include "pm/base/geometry.h"
#include "pm/ctl/framegeom.h"
#include "pm/win/class_api.h"

namespace pm::ctl {

// A dialog is a frame whose procedure is the dialog procedure (subclassed); this is what the
// dialog manager keeps for it.
struct DialogState {
    bool modal = false;       // WinProcessDlg's loop is running for it
    bool dismissed = false;   // WinDismissDlg was called
    ULONG result = 0;         // what WinDismissDlg was given
};

struct FrameData : ClassData {
    ULONG flags = 0;               // FCF_* the frame was built with
    bool hilite = false;           // title bar drawn active
    HWND focus = NULLHANDLE;       // where the focus was when the frame last lost activation
    Rect restore;                  // the normal rectangle, kept while maximised
    bool restore_to_max = false;   // minimised from the maximised state: restoring maximises
    HPOINTER icon = NULLHANDLE;    // FCF_ICON
    std::unique_ptr<DialogState> dialog;
};

// The record of one of the window system's frames; null for anything else.
FrameData* frame_data(HWND hwnd);
FrameMetrics frame_metrics_of(HWND frame);

// Places the frame controls and the client of a cx by cy frame.
void format_frame(HWND frame, int32_t cx, int32_t cy);

// The frame's creation flags that this window system cannot honour: scroll bars, a system-modal
// frame, a menu bar or accelerator table (there are no such resources), an icon whose pointer
// resource is missing. 0 when every flag can be honoured.
ULONG unsupported_frame_flags(ULONG fcf, HMODULE hmod, ULONG id_resources);

// The window the focus goes to when the frame is activated: the window that had it when the frame
// was deactivated, else the client, else a dialog's first tab stop, else the frame.
HWND focus_target(HWND frame);

// A press on the frame or one of its controls brings the focus back to the frame when a menu or
// the window list had taken it.
void claim_focus(HWND frame);

// Activates the next visible, enabled frame below `after` in the z-order; the window list when
// there is none.
void activate_next_frame(HWND after);

// Runs the modal move or size loop of WM_TRACKFRAME (its step: track_frame, track.h); TRUE when
// the frame was moved or sized.
BOOL run_track(HWND frame, ULONG flags);
void query_track_info(HWND frame, ULONG flags, TRACKINFO& ti);

}  // namespace pm::ctl
