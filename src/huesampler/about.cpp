/* The About dialog: built by the window system from template IDD_ABOUT and run modally by the
   About command. Its only item that acts is the shaded OK button, whose click (by mouse or
   space bar) arrives as WM_COMMAND with DID_OK; everything else, WM_INITDLG and the focus
   included, is the window system's standard dialog processing. The dialog has no title, so
   WM_INITDLG gives screen readers a name for it on its way there. */
#include "hsapp.h"

MRESULT EXPENTRY AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_INITDLG)
        WinSetAccessibleName(hwnd, "About HueSampler");
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK) {
        WinDismissDlg(hwnd, TRUE);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
