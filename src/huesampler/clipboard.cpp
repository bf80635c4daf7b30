/* The current colour on the clipboard: copied as "#RRGGBB", pasted from any text that
   ParseColorText reads. The clipboard copies the text given to WinSetClipbrdData at once, so
   the copy lives in a buffer of its own here; a pasted text is read while the clipboard is open,
   the only time its address is good. A clipboard that cannot be opened, written or read, and a
   text that is no colour, sound the alarm and change nothing. */
#include "hsapp.h"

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
    BOOL fColor;

    if (!WinOpenClipbrd(hab)) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
    }
    fColor = ParseColorText((PCSZ)WinQueryClipbrdData(hab, CF_TEXT), &rgb);
    WinCloseClipbrd(hab);
    if (!fColor) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
    }
    ClientSetColor(hwnd, rgb);
}
