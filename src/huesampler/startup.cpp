/* Start-up of the main window: the two classes the program needs, then the frame and its
   client. The client's WM_CREATE runs inside WinCreateStdWindow and creates GradButton
   windows, so GradButton is registered first. */
#include "buttons.h"
#include "hsapp.h"

/* One name registers the client class and names it at frame creation, so the two agree. */
static const CHAR szClientClass[] = "HueSampler";

/* Title bar, system menu, sizing border, minimise and maximise buttons, a position chosen by
   the shell and a window-list entry: no menu bar, no frame icon, no accelerators, so the
   frame loads no resources of its own. */
#define FCF_HUESAMPLER (FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | \
                        FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST)
static_assert(FCF_HUESAMPLER == 0x00000C3B, "the frame creation flags are 0x00000C3B");
static ULONG flFrameFlags = FCF_HUESAMPLER;

HWND CreateHueSamplerWindow(HAB hab, PHWND phwndClient)
{
    RegisterShadedButtonClass();
    WinRegisterClass(hab, szClientClass, ClientWndProc, CS_SIZEREDRAW, 0);
    return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrameFlags, szClientClass, NULL, 0,
                              NULLHANDLE, 0, phwndClient);
}
