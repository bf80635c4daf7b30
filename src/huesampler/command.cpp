/* The client's commands: every click on one of its buttons arrives here with the button's id.

   Shrink and grow move the frame so that the client loses or gains a twentieth of its size on
   each side and keeps its centre; the six step buttons step one component of the current
   colour and keep the buttons of their pair enabled in line with the limits; About runs the
   modal About dialog. Every command but About ends in the same tail: the status text is
   written again, the frame is set around the working rectangle (its own rectangle when the
   command was no size step), and the current colour is posted to the About button, which is
   thus always painted in it. Posting, not sending, lets the button repaint in its turn. */
#include "buttons.h"
#include "hsapp.h"

static void StepColor(USHORT idCmd)
{
    COLORSTEP cs;

    if (!ColorStep(rgbCurrent, idCmd, &cs))
        return;
    rgbCurrent = cs.rgbNew;
    if (cs.fLimit)
        EnableButton(cs.idSelf, FALSE);
    if (!WinIsWindowEnabled(ahwndButton[cs.idOther]))
        WinEnableWindow(ahwndButton[cs.idOther], TRUE);
}

/* The working rectangle: the client in desktop coordinates. */
static void WorkingRect(HWND hwnd, PRECTL prcl)
{
    WinQueryWindowRect(hwnd, prcl);
    WinMapWindowPoints(hwnd, HWND_DESKTOP, (PPOINTL)prcl, 2);
}

/* The tail of every command but About. */
static void CommandTail(PRECTL prcl)
{
    FormatStatus(rgbCurrent, szStatus);
    WinSetWindowText(ahwndButton[IDB_STATUS], szStatus);

    /* The frame's parent is the desktop, so the desktop coordinates serve as they are. */
    WinCalcFrameRect(hwndFrame, prcl, FALSE);
    WinSetWindowPos(hwndFrame, NULLHANDLE, prcl->xLeft, prcl->yBottom,
                    prcl->xRight - prcl->xLeft, prcl->yTop - prcl->yBottom, SWP_SIZE | SWP_MOVE);

    WinPostMsg(ahwndButton[IDB_ABOUT], GBM_SETCOLOR, MPFROMLONG(rgbCurrent), MPVOID);
}

MRESULT ClientCommand(HWND hwnd, USHORT idCmd)
{
    RECTL rcl;

    WorkingRect(hwnd, &rcl);

    switch (idCmd) {
    case IDB_SHRINK:
    case IDB_GROW:
        SizeStep(&rcl, idCmd, cxClient, cyClient);
        break;

    case IDB_REDDOWN:
    case IDB_REDUP:
    case IDB_GREENDOWN:
    case IDB_GREENUP:
    case IDB_BLUEDOWN:
    case IDB_BLUEUP:
        StepColor(idCmd);
        break;

    case IDB_ABOUT:
        WinDlgBox(HWND_DESKTOP, hwnd, AboutDlgProc, NULLHANDLE, IDD_ABOUT, NULL);
        return 0;
    }

    CommandTail(&rcl);
    return 0;
}

void ClientSetColor(HWND hwnd, ULONG rgb)
{
    RECTL rcl;
    BOOL afWant[CBUTTONS];
    USHORT id;

    /* Stepping by the buttons leaves a down button disabled exactly at 0 and an up button
       exactly at 255. Enabling goes first, so that the focus of a button about to be disabled
       has an enabled stop to go on to. */
    rgbCurrent = rgb & 0x00FFFFFF;
    for (id = IDB_REDDOWN; id <= IDB_BLUEUP; id++)
        afWant[id] = StepEnabled(rgbCurrent, id);
    for (id = IDB_REDDOWN; id <= IDB_BLUEUP; id++)
        if (afWant[id])
            EnableButton(id, TRUE);
    for (id = IDB_REDDOWN; id <= IDB_BLUEUP; id++)
        if (!afWant[id])
            EnableButton(id, FALSE);

    WorkingRect(hwnd, &rcl);
    CommandTail(&rcl);
}
