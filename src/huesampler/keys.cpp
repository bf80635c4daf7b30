/* The client's keys: the ones its buttons leave to default processing travel up to it, their
   owner. Tab and Shift+Tab, and the arrow keys, move the focus among the enabled buttons in
   reading order, wrapping; the status bar is no stop. Ctrl+C and Ctrl+Insert copy the current
   colour, Ctrl+V and Shift+Insert paste one. Every other key goes on to default processing, and
   so to the frame. A button that the client disables while it has the focus hands the focus on
   to the next stop first. */
#include "hsapp.h"

const USHORT aidFocusOrder[CFOCUSSTOPS] = {
    IDB_REDDOWN, IDB_REDUP, IDB_GREENDOWN, IDB_GREENUP, IDB_BLUEDOWN, IDB_BLUEUP,
    IDB_SHRINK, IDB_GROW, IDB_ABOUT,
};

ULONG ClientKeyAction(USHORT fs, USHORT ch, USHORT vk)
{
    BOOL fShift = (fs & KC_SHIFT) != 0;
    BOOL fCtrl = (fs & KC_CTRL) != 0;
    BOOL fAlt = (fs & KC_ALT) != 0;

    if (fAlt)
        return KA_NONE;
    if (fs & KC_VIRTUALKEY) {
        switch (vk) {
        case VK_TAB:
            if (!fCtrl)
                return fShift ? KA_PREV : KA_NEXT;
            break;
        case VK_BACKTAB:
            if (!fCtrl)
                return KA_PREV;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            if (!fCtrl && !fShift)
                return KA_NEXT;
            break;
        case VK_LEFT:
        case VK_UP:
            if (!fCtrl && !fShift)
                return KA_PREV;
            break;
        case VK_INSERT:
            if (fCtrl && !fShift)
                return KA_COPY;
            if (fShift && !fCtrl)
                return KA_PASTE;
            break;
        }
    }
    /* A key-up carries the character of its key-down without KC_CHAR. */
    if (fCtrl && !fShift && (fs & (KC_CHAR | KC_KEYUP))) {
        if (ch == 'c' || ch == 'C')
            return KA_COPY;
        if (ch == 'v' || ch == 'V')
            return KA_PASTE;
    }
    return KA_NONE;
}

LONG FocusStep(LONG idFrom, LONG lDir, const BOOL afEnabled[CBUTTONS])
{
    LONG iAt = -1;
    LONG i, k;

    for (i = 0; i < CFOCUSSTOPS; i++)
        if (aidFocusOrder[i] == idFrom)
            iAt = i;
    for (k = 1; k <= CFOCUSSTOPS; k++) {
        if (iAt < 0)
            i = lDir > 0 ? k - 1 : CFOCUSSTOPS - k;
        else
            i = ((iAt + lDir * k) % CFOCUSSTOPS + CFOCUSSTOPS) % CFOCUSSTOPS;
        if (afEnabled[aidFocusOrder[i]])
            return aidFocusOrder[i];
    }
    return -1;
}

/* The id of a window among the client's buttons, or -1. */
static LONG ButtonId(HWND hwndButton)
{
    LONG id;

    for (id = 0; id < CBUTTONS; id++)
        if (hwndButton && ahwndButton[id] == hwndButton)
            return id;
    return -1;
}

static void MoveFocus(LONG idFrom, LONG lDir)
{
    BOOL afEnabled[CBUTTONS];
    LONG id;

    for (id = 0; id < CBUTTONS; id++)
        afEnabled[id] = WinIsWindowEnabled(ahwndButton[id]);
    id = FocusStep(idFrom, lDir, afEnabled);
    if (id >= 0)
        WinSetFocus(HWND_DESKTOP, ahwndButton[id]);
}

BOOL ClientChar(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    USHORT fs = SHORT1FROMMP(mp1);
    ULONG ulAction = ClientKeyAction(fs, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));

    if (ulAction == KA_NONE)
        return FALSE;
    if (fs & KC_KEYUP)
        return TRUE;
    switch (ulAction) {
    case KA_NEXT:
    case KA_PREV:
        MoveFocus(ButtonId(WinQueryFocus(HWND_DESKTOP)), ulAction == KA_NEXT ? 1 : -1);
        break;
    case KA_COPY:
        CopyColor(hwnd);
        break;
    case KA_PASTE:
        PasteColor(hwnd);
        break;
    }
    return TRUE;
}

void EnableButton(USHORT id, BOOL fEnable)
{
    HWND hwndButton = ahwndButton[id];

    if (!WinIsWindowEnabled(hwndButton) == !fEnable)
        return;
    /* The next stop is looked for while this one still counts as enabled, but is skipped by
       starting after it. */
    if (!fEnable && WinQueryFocus(HWND_DESKTOP) == hwndButton) {
        BOOL afEnabled[CBUTTONS];
        LONG i, idNext;

        for (i = 0; i < CBUTTONS; i++)
            afEnabled[i] = i != id && WinIsWindowEnabled(ahwndButton[i]);
        idNext = FocusStep(id, 1, afEnabled);
        if (idNext >= 0)
            WinSetFocus(HWND_DESKTOP, ahwndButton[idNext]);
    }
    WinEnableWindow(hwndButton, fEnable);
}
