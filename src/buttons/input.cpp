/* GradButton input: runs the press state machine (press.h) on the messages of mouse button 1,
 * the pointer, the space bar, the focus and the enabled state, and carries out its actions. */
#include "buttonp.h"

#include "press.h"

/* The inside test: the position in mp1 (signed 16-bit x and y in the button's coordinates,
 * negative ones included while the button holds the capture) against its rectangle. */
static BOOL PointerInside(HWND hwnd, MPARAM mp1)
{
    RECTL rcl;
    POINTL ptl;

    WinQueryWindowRect(hwnd, &rcl);
    ptl.x = (SHORT)SHORT1FROMMP(mp1);
    ptl.y = (SHORT)SHORT2FROMMP(mp1);
    return WinPtInRect(WinQueryAnchorBlock(hwnd), &rcl, &ptl) != FALSE;
}

/* The click notification: WM_COMMAND posted to the owner, mp1 the window id, mp2 the source. */
static void Notify(HWND hwnd, BOOL fPointer)
{
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    HWND hwndOwner = WinQueryWindow(hwnd, QW_OWNER);

    WinPostMsg(hwndOwner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, fPointer));
}

MRESULT ButtonInput(HWND hwnd, PButtonData pbd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    BYTE fbState = pbd ? pbd->fbState : 0;
    ULONG flStyle = 0;
    BOOL fEnabled = FALSE;
    BOOL fInside = FALSE;
    PRESSSTEP step;

    /* Ask the window system only what this message's row of the table reads. */
    switch (msg) {
    case WM_BUTTON1DOWN:
        flStyle = WinQueryWindowULong(hwnd, QWL_STYLE);
        break;
    case WM_MOUSEMOVE:
        if (fbState & GBF_TRACKING)
            fInside = PointerInside(hwnd, mp1);
        break;
    case WM_BUTTON1UP:
        fEnabled = WinIsWindowEnabled(hwnd);
        if (fEnabled)
            fInside = PointerInside(hwnd, mp1);
        break;
    case WM_CHAR:
        if (ButtonIsSpaceKey(mp1, mp2))
            fEnabled = WinIsWindowEnabled(hwnd);
        break;
    }

    step = ButtonPressStep(fbState, msg, mp1, mp2, flStyle, fEnabled, fInside);

    if (step.flActions & PA_FOCUS)
        WinSetFocus(HWND_DESKTOP, hwnd);
    if (step.flActions & PA_CAPTURE)
        WinSetCapture(HWND_DESKTOP, hwnd);
    if (step.flActions & PA_RELEASE)
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    if (pbd) {
        /* What screen readers are told follows what is drawn. */
        if (!(fbState & GBF_PRESSED) != !(step.fbState & GBF_PRESSED))
            WinSetAccessibleState(hwnd, (step.fbState & GBF_PRESSED) ? ACCS_PRESSED : 0, ACCS_PRESSED);
        pbd->fbState = step.fbState;
    }
    if (step.flActions & PA_NOTIFY)
        Notify(hwnd, step.fPointer);
    if (step.flActions & PA_REPAINT)
        WinInvalidateRect(hwnd, NULL, FALSE);
    return step.fDefault ? WinDefWindowProc(hwnd, msg, mp1, mp2) : 0;
}
