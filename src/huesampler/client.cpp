/* The client window of the main frame: creates and tints the ten buttons, lays them out on
   every size change, keeps the shrink button enabled exactly while the client is big enough
   for another shrink step, and paints its background pale grey. Commands are in command.cpp,
   keys (the focus and the clipboard) in keys.cpp.

   All application state lives here, in static storage, for the life of the process. */
#include "buttons.h"
#include "hsapp.h"

HWND  hwndFrame;
HWND  ahwndButton[CBUTTONS];
LONG  cxClient;
LONG  cyClient;
LONG  cyLine;
LONG  cxButton;
LONG  cyButton;
ULONG rgbCurrent;
CHAR  szStatus[CCHSTATUS];

/* The maximum baseline extent of the client's current font, in pixels. */
static LONG QueryLineHeight(HWND hwnd)
{
    FONTMETRICS fm;
    HPS hps;

    fm.lMaxBaselineExt = 0;
    hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof(FONTMETRICS), &fm);
    WinReleasePS(hps);
    return fm.lMaxBaselineExt;
}

static void CreateButton(HWND hwnd, const BUTTONDEF* pbd)
{
    SIZEL sizl = ButtonCreateSize(pbd->fsSize, cyLine, cxButton, cyButton);

    const BUTTONSPEECH* pbs = &absButtonSpeech[pbd->id];

    ahwndButton[pbd->id] = WinCreateWindow(hwnd, WC_GRADBUTTON, pbd->pszText, pbd->flStyle,
                                           0, 0, sizl.cx, sizl.cy, hwnd, HWND_BOTTOM,
                                           pbd->id, NULL, NULL);
    /* Only what screen readers are told: nothing is drawn or sent. */
    WinSetAccessibleName(ahwndButton[pbd->id], pbs->pszName);
    WinSetAccessibleDescription(ahwndButton[pbd->id], pbs->pszDescription);
    if (pbd->id == IDB_STATUS)
        WinSetAccessibleRole(ahwndButton[pbd->id], ACCR_STATUSBAR);
}

static MRESULT ClientCreate(HWND hwnd)
{
    int i;

    hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
    cyLine = QueryLineHeight(hwnd);
    rgbCurrent = 0x00CCCCCC;
    /* Told when another program's clipboard text arrives (see PasteColor). */
    WinSetClipbrdViewer(WinQueryAnchorBlock(hwnd), hwnd);
    cxButton = WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER) + 4;
    cyButton = WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER) + 4;

    /* The status bar gets its real text as soon as it exists, before the rest are made. */
    for (i = 0; i < CBUTTONS; i++) {
        CreateButton(hwnd, &abdButton[i]);
        if (abdButton[i].id == IDB_STATUS) {
            FormatStatus(rgbCurrent, szStatus);
            WinSetWindowText(ahwndButton[IDB_STATUS], szStatus);
        }
    }

    for (i = 0; i < CBUTTONS; i++) {
        const BUTTONDEF* pbd = &abdButton[i];
        ULONG rgb;

        if (pbd->fsTint == BTN_NOTINT)
            continue;
        rgb = pbd->fsTint == BTN_CURRENTTINT ? rgbCurrent : pbd->rgbTint;
        WinSendMsg(ahwndButton[pbd->id], GBM_SETCOLOR, MPFROMLONG(rgb), MPVOID);
    }
    return 0;
}

static MRESULT ClientSize(HWND hwnd, MPARAM mp2)
{
    BUTTONPLACE abp[CBUTTONS];
    BOOL fFits;
    int i;

    cyLine = QueryLineHeight(hwnd);
    cxClient = SHORT1FROMMP(mp2);
    cyClient = SHORT2FROMMP(mp2);

    LayoutButtons(cxClient, cyClient, cyLine, cxButton, cyButton, abp);
    for (i = 0; i < CBUTTONS; i++)
        WinSetWindowPos(ahwndButton[abp[i].id], NULLHANDLE, abp[i].x, abp[i].y,
                        abp[i].cx, abp[i].cy, abp[i].fl);

    /* Tell the window system only of changes: enable when it fits, disable when not. */
    fFits = ShrinkFits(cxClient, cyClient, cyLine, cxButton, cyButton);
    if (!WinIsWindowEnabled(ahwndButton[IDB_SHRINK]) && fFits)
        WinEnableWindow(ahwndButton[IDB_SHRINK], TRUE);
    if (WinIsWindowEnabled(ahwndButton[IDB_SHRINK]) && !fFits)
        EnableButton(IDB_SHRINK, FALSE);
    return 0;
}

MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        return ClientCreate(hwnd);

    case WM_SIZE:
        return ClientSize(hwnd, mp2);

    case WM_COMMAND:
        return ClientCommand(hwnd, SHORT1FROMMP(mp1));

    case WM_CHAR:
        /* Keys the buttons leave; the others go on to the frame. */
        if (ClientChar(hwnd, mp1, mp2))
            return MRFROMLONG(TRUE);
        break;

    case WM_DRAWCLIPBOARD:
        ClipboardArrived(hwnd);
        return 0;

    case WM_DESTROY:
        WinSetClipbrdViewer(WinQueryAnchorBlock(hwnd), NULLHANDLE);
        break;

    case WM_ERASEBACKGROUND:
        /* Filled here, so the window system erases nothing itself. */
        WinFillRect((HPS)LONGFROMMP(mp1), (PRECTL)PVOIDFROMMP(mp2), CLR_PALEGRAY);
        return MRFROMLONG(FALSE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
