// The dialog manager: dialogs built from templates, their modal loop and default processing.
#pragma once

#include <cstdint>
#include <span>

#include <pm/pm.h>

namespace pm::ctl {

// WinLoadDlg on a template already in hand: builds the dialog from the template bytes, hidden
// unless the template's frame has WS_VISIBLE, and sends it WM_INITDLG. NULLHANDLE when the bytes
// are not a template, its outer item is not a frame, or an item cannot be made (a class that is
// not registered, say); nothing is left behind then.
HWND load_dialog(HWND parent, HWND owner, PFNWP proc, std::span<const uint8_t> tmpl, PVOID create_params);

// The dialog's first enabled, visible WS_TABSTOP item in template order, searched depth first;
// NULLHANDLE when there is none.
HWND first_tab_stop(HWND dialog);

}  // namespace pm::ctl
