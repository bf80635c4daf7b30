// The test program's own resource table: dialog templates and two pointers, served through the
// same lookup a program's pmrc table is (this file's program_resources() replaces the empty one).
#pragma once

#include <pm/pm.h>

#include "pm/res/dialog_template.h"

namespace ctltest {

inline constexpr ULONG kDlgTest = 300;        // hidden, no focus item named
inline constexpr ULONG kDlgFocusStatic = 302; // the same, with the focus on its first static
inline constexpr ULONG kDlgVisible = 303;     // the same, WS_VISIBLE
inline constexpr ULONG kIconRed = 100;        // a red square pointer
inline constexpr ULONG kIconBlue = 101;       // a blue square pointer

inline constexpr PCSZ kButton = "CtlTestButton";
inline constexpr ULONG TBS_DEFAULT = 0x0001;  // the test button answers DLGC_DEFAULT
// Item ids of the test dialog.
inline constexpr USHORT kIdText = 11, kIdIcon = 12, kIdCentred = 13, kIdOne = 21, kIdOff = 23;

const pm::res::DialogTemplate& test_dialog(ULONG id = kDlgTest);
// A push button for dialogs: takes the focus on a press, posts WM_COMMAND on release, answers
// WM_QUERYDLGCODE with DLGC_PUSHBUTTON (and DLGC_DEFAULT with TBS_DEFAULT).
void register_test_button(HAB hab);

}  // namespace ctltest
