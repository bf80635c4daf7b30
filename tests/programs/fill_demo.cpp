// A tiny PM program for the headless host's tests: one top-level window filled with one colour,
// with a child filled with another.
#include <pm/pm.h>

// Both windows share this procedure and the window ID picks the colour: 1 is dark blue, any other
// yellow. WinBeginPaint and WinEndPaint must enclose the drawing, as they validate the update
// region; otherwise WM_PAINT would keep coming.
static MRESULT EXPENTRY FillProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinQueryWindowRect(hwnd, &rcl);
        WinFillRect(hps, &rcl, WinQueryWindowUShort(hwnd, QWS_ID) == 1 ? CLR_DARKBLUE : CLR_YELLOW);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main() {
    HAB hab = WinInitialize(0);
    if (!hab) return 1;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Fill", FillProc, 0, 0);
    HWND top = WinCreateWindow(HWND_DESKTOP, "Fill", "Fill \"demo\"", WS_VISIBLE, 10, 20, 100, 50, NULLHANDLE,
                               HWND_TOP, 1, nullptr, nullptr);
    WinCreateWindow(top, "Fill", "inner", WS_VISIBLE, 5, 5, 20, 10, top, HWND_TOP, 2, nullptr, nullptr);
    QMSG qmsg;
    int messages = 0;
    // WinGetMsg returns FALSE on WM_QUIT, which ends the loop.
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
        ++messages;
    }
    // Takes the inner window with it, while the queue still exists.
    WinDestroyWindow(top);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // Exit code 4 means the loop ended without one message dispatched.
    return messages > 0 ? 0 : 4;
}
