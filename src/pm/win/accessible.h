// The accessible tree of a System's windows (a11y/tree.h), and what assistive technologies may do
// to them. The tree is made from the windows as they are now; a bridge gets it as a snapshot and
// asks for actions by window handle, which are carried out on the System's own thread.
//
// Each visible window below the desktop is an object (hidden windows and their descendants are
// left out):
//
//   class, style                              role         name
//   WC_FRAME with FS_DLGBORDER                dialog       window text
//   WC_FRAME                                  frame        window text
//   WC_TITLEBAR                               title bar    window text
//   WC_BUTTON                                 push button  window text
//   WC_STATIC SS_TEXT                         label        window text (and its Text)
//   WC_STATIC SS_ICON, SS_SYSICON, SS_BITMAP  image        none (the text names a resource)
//   WC_STATIC, other styles                   filler       none
//   WC_MENU with MS_ACTIONBAR                 menu bar     window text
//   WC_MENU in a title bar (MS_TITLEBUTTON)   menu         "System menu"
//   WC_MENU                                   menu         window text
//   WC_WINDOWLIST                             list         window text
//   anything else (a program's classes)       panel        window text
//
// WinSetAccessibleRole and WinSetAccessibleName override the table. States: visible (always),
// showing (no ancestor hidden or minimised), enabled and sensitive (neither the window nor an
// ancestor disabled), focusable (push buttons), focused (the focus window), active (the active
// top-level window), iconified (a minimised frame), default (BS_DEFAULT, or ACCS_DEFAULT), and
// pressed and modal as the window's procedure says (WinSetAccessibleState).
#pragma once

#include <pm/pmwin.h>

#include "pm/a11y/tree.h"

namespace pm {

class System;

a11y::Tree accessible_tree(System& sys);

// The action "click" on a push button: exactly what the space bar does there (its press and
// its release, posted to the button as WM_CHAR), so the owner gets WM_COMMAND with the keyboard
// as its source. False, and nothing done, for a window that is gone, hidden, disabled (or in a
// disabled window) or not a push button.
bool accessible_click(System& sys, HWND hwnd);
// Gives the window the focus (WinSetFocus), when it can take it; false otherwise.
bool accessible_focus(System& sys, HWND hwnd);

}  // namespace pm
