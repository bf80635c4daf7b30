/* The current colour on the clipboard: copied as "#RRGGBB", pasted from any text that
   ParseColorText reads. The clipboard copies the text given to WinSetClipbrdData at once, so
   the copy lives in a buffer of its own here; a pasted text is read while the clipboard is open,
   the only time its address is good. A clipboard that cannot be opened, written or read, and a
   text that is no colour, sound the alarm and change nothing.

   Another program's text is not waited for: when it is on its way, the paste is kept until
   WM_DRAWCLIPBOARD says it is in (the client is the clipboard's viewer), and more Ctrl+V
   meanwhile add nothing to it. */
#include "hsapp.h"

static BOOL fPasteWaiting;      /* a paste waits for another program's text */

void CopyColor(HWND hwnd)
{
    HAB hab = WinQueryAnchorBlock(hwnd);
    CHAR szColor[CCHCOLORTEXT];
    BOOL fDone;

    FormatColorText(rgbCurrent, szColor);
    if (!WinOpenClipbrd(hab)) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
    }
    fDone = WinEmptyClipbrd(hab) && WinSetClipbrdData(hab, (CLIPDATA)szColor, CF_TEXT, CFI_POINTER);
    /* The text reaches the desktop's clipboard as the clipboard closes. */
    if (!WinCloseClipbrd(hab))
        fDone = FALSE;
    if (!fDone)
        WinAlarm(HWND_DESKTOP, WA_ERROR);
}

void PasteColor(HWND hwnd)
{
    HAB hab = WinQueryAnchorBlock(hwnd);
    ULONG rgb = 0;
    ULONG fl = 0;
    PCSZ pszText;
    BOOL fColor, fComing;

    if (!WinOpenClipbrd(hab)) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
    }
    pszText = (PCSZ)WinQueryClipbrdData(hab, CF_TEXT);
    fComing = !pszText && WinQueryClipbrdFmtInfo(hab, CF_TEXT, &fl);
    fColor = ParseColorText(pszText, &rgb);
    WinCloseClipbrd(hab);
    fPasteWaiting = fComing;
    if (fComing)
        return;
    if (!fColor) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
    }
    ClientSetColor(hwnd, rgb);
}

void ClipboardArrived(HWND hwnd)
{
    if (!fPasteWaiting)
        return;
    fPasteWaiting = FALSE;
    PasteColor(hwnd);
}
