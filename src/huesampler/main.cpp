/* HueSampler: a frame window whose client holds ten shaded buttons that step a colour, shrink
   and grow the window, and open an About dialog.

   main brings the window system up for the one thread, creates the main window, runs the
   message loop until WM_QUIT (posted by the standard processing of the frame's close
   request), and tears down in reverse order. When the window system cannot start, cannot
   make the queue or cannot make the frame, it has already said why; main then releases what
   it had and ends with 1. Before all that, the command line: --help and --version answer and
   end, anything else is refused with status 2. */
#include "hsapp.h"

int main(int argc, char *argv[])
{
    int rc;
    HAB hab;
    HMQ hmq;
    HWND hwndMain, hwndClient = NULLHANDLE;
    QMSG qmsg;

    rc = HandleCommandLine(argc, argv);
    if (rc >= 0)
        return rc;

    hab = WinInitialize(0);
    if (hab == NULLHANDLE)
        return 1;
    hmq = WinCreateMsgQueue(hab, 0);
    if (hmq == NULLHANDLE) {
        WinTerminate(hab);
        return 1;
    }

    hwndMain = CreateHueSamplerWindow(hab, &hwndClient);
    if (hwndMain == NULLHANDLE) {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        return 1;
    }

    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);

    WinDestroyWindow(hwndMain);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
