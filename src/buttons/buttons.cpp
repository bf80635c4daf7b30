/* GradButton: class registration and the window procedure's dispatch, with the handlers of the
 * instance record (creation, destruction, text, colours). Input is in input.cpp, painting in
 * paint.cpp.
 *
 * Every message first reads the record from window word QWL_USER. A message that needs the
 * record while the window has none (before WM_CREATE stored it, after WM_DESTROY released it, or
 * after a creation that failed) goes to default processing.
 */
#include "buttonp.h"

#include "basecolor.h"
#include "text.h"

BOOL APIENTRY RegisterShadedButtonClass(void)
{
    return WinRegisterClass(NULLHANDLE, WC_GRADBUTTON, ButtonClassProc, CS_SIZEREDRAW, 4);
}

/* Rule A: the button's own or inherited GBPP_BASECOLOR pair, else the system's button colour,
 * which is queried only when the pair is not found. */
static void ApplyRuleA(HWND hwnd, PButtonData pbd)
{
    ULONG clrUser = pbd->clrBase;
    BOOL fUser = WinQueryPresParam(hwnd, GBPP_BASECOLOR, GBPP_BASECOLORINDEX, NULL,
                                   sizeof clrUser, &clrUser, QPF_ID2COLORINDEX) != 0;
    ULONG clrSys = fUser ? 0 : (ULONG)WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);

    pbd->clrBase = BaseColorRuleA(fUser, clrUser, clrSys);
}

/* Looks up the background pair, own or inherited; TRUE and *pclr when found. *pclr starts as
 * the current base colour, as though the lookup wrote straight into it. */
static BOOL QueryBackColor(HWND hwnd, const ButtonData *pbd, PULONG pclr)
{
    *pclr = pbd->clrBase;
    return WinQueryPresParam(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, NULL,
                             sizeof *pclr, pclr, QPF_ID2COLORINDEX) != 0;
}

static MRESULT ButtonCreate(HWND hwnd, PCREATESTRUCT pcs)
{
    PButtonData pbd = (PButtonData)ButtonAlloc(sizeof(ButtonData));
    ULONG flStyle;

    if (!pbd)
        return (MRESULT)TRUE;  /* creation fails */
    pbd->fbState = 0;
    pbd->hptrIcon = NULLHANDLE;
    pbd->clrBase = 0;
    /* A window created without a text gets the empty one. */
    pbd->pszText = ButtonCopyText(pcs ? pcs->pszText : NULL, 0xFFFFFFFF);
    if (!pbd->pszText) {
        ButtonFree(pbd);
        return (MRESULT)TRUE;
    }
    flStyle = WinQueryWindowULong(hwnd, QWL_STYLE);
    if (flStyle & GBS_ICON)
        pbd->hptrIcon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ButtonIconId(pbd->pszText));
    /* Screen readers hear of a button that cannot be pushed as a label. */
    WinSetAccessibleRole(hwnd, (flStyle & GBS_NOPUSH) ? ACCR_LABEL : ACCR_PUSHBUTTON);
    WinSetWindowPtr(hwnd, QWL_USER, pbd);
    ApplyRuleA(hwnd, pbd);
    return 0;
}

static void ButtonDestroy(HWND hwnd, PButtonData pbd)
{
    /* The icon was loaded if the style had GBS_ICON at creation, and the button owns it whatever
     * the style word says now; a text button's handle is NULLHANDLE, which this leaves alone. */
    if (pbd->hptrIcon)
        WinDestroyPointer(pbd->hptrIcon);
    ButtonFree(pbd->pszText);
    ButtonFree(pbd);
    /* Whatever reaches the window after this finds no record and goes to default processing. */
    WinSetWindowPtr(hwnd, QWL_USER, NULL);
}

MRESULT EXPENTRY ButtonClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PButtonData pbd = (PButtonData)WinQueryWindowPtr(hwnd, QWL_USER);

    switch (msg) {
    case WM_CREATE:
        return ButtonCreate(hwnd, (PCREATESTRUCT)PVOIDFROMMP(mp2));

    case WM_DESTROY:
        if (!pbd)
            break;
        ButtonDestroy(hwnd, pbd);
        return 0;

    case WM_SETWINDOWPARAMS: {
        PWNDPARAMS pwp = (PWNDPARAMS)PVOIDFROMMP(mp1);

        if (!pbd || !pwp || !(pwp->fsStatus & WPM_TEXT))
            break;
        /* The icon of a GBS_ICON button stays the one loaded at creation. */
        if (!ButtonSetText(pbd, pwp))
            return (MRESULT)FALSE;
        WinInvalidateRect(hwnd, NULL, FALSE);
        return (MRESULT)TRUE;
    }

    case WM_QUERYWINDOWPARAMS:
        if (!pbd || !mp1)
            break;
        if (ButtonQueryParams(pbd, (PWNDPARAMS)PVOIDFROMMP(mp1)))
            return (MRESULT)TRUE;
        break;

    case WM_PAINT:
        if (!pbd)
            break;
        ButtonPaint(hwnd, pbd);
        return 0;

    case WM_SYSCOLORCHANGE:
        if (pbd) {
            ULONG clrBack;
            BOOL fBack = QueryBackColor(hwnd, pbd, &clrBack);
            ULONG clrSys = fBack ? (ULONG)WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0) : 0;

            pbd->clrBase = BaseColorSysChange(fBack, clrSys, pbd->clrBase);
        }
        break;  /* and on to default processing; the new colour shows at the next paint */

    case WM_PRESPARAMCHANGED:
        if (!pbd)
            break;
        /* No case repaints: the new colour shows at the next paint. */
        switch (BaseColorRule(LONGFROMMP(mp1))) {
        case BCR_A:
            ApplyRuleA(hwnd, pbd);
            return (MRESULT)TRUE;
        case BCR_B: {
            ULONG clrBack;
            BOOL fBack = QueryBackColor(hwnd, pbd, &clrBack);

            pbd->clrBase = BaseColorRuleB(fBack, clrBack, pbd->clrBase);
            return (MRESULT)TRUE;
        }
        }
        break;

    case GBM_SETCOLOR:
        if (!pbd)
            break;
        pbd->clrBase = LONGFROMMP(mp1);
        WinInvalidateRect(hwnd, NULL, FALSE);
        return (MRESULT)TRUE;

    case WM_BUTTON1DOWN:
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
    case WM_CHAR:
        if (!pbd)
            break;
        return ButtonInput(hwnd, pbd, msg, mp1, mp2);

    case WM_SETFOCUS:
    case WM_ENABLE:
    case WM_FOCUSCUE:
        /* These only repaint and need no record. */
        return ButtonInput(hwnd, pbd, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
