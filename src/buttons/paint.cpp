/* GradButton painting: the whole button, every time, in this order: the pale grey background,
 * the gradient rows (shade.h), the outline (outline.h) and the label (label.h). Everything is
 * computed from the unclipped window rectangle, so a paint of part of the button gives the same
 * pixels there as a paint of all of it. The paint allocates nothing and keeps nothing.
 *
 * The background is filled only where the rows and the bottom edge leave it showing (beside
 * the rounded ends), not under the whole window: the pixels come out the same as from a fill of
 * the whole rectangle followed by the rows, but almost every pixel is written once.
 */
#include "buttonp.h"

#include <string.h>

#include "label.h"
#include "look.h"
#include "outline.h"
#include "shade.h"

/* Fills the rows yBottom to yTop - 1 between xLeft and xRight with the background, if any. */
static void FillBand(HPS hps, LONG xLeft, LONG xRight, LONG yBottom, LONG yTop)
{
    if (xLeft < xRight) {
        RECTL rcl = {xLeft, yBottom, xRight, yTop};
        WinFillRect(hps, &rcl, CLR_GBBACKGROUND);
    }
}

/* The pale grey beside the rows, made in the default colour mode. The rows of a run that leaves
 * the same columns to the background are filled together, as one rectangle on each side. */
static void FillBackground(HPS hps, LONG cx, LONG cy, ULONG flStyle)
{
    LONG y, yNext, s = 0;

    if (!(flStyle & (GBS_ROUNDLEFT | GBS_ROUNDRIGHT)))
        return;  /* the rows and the bottom edge cover everything */
    for (y = 0; y < cy; y = yNext) {
        LONG xLeft, xRight;

        yNext = ButtonBackgroundRun(cx, cy, y, flStyle, &s, &xLeft, &xRight);
        FillBand(hps, 0, xLeft, y, yNext);
        FillBand(hps, xRight, cx, y, yNext);
    }
}

static void DrawRows(HPS hps, LONG cx, LONG cy, ULONG flStyle, ULONG clrBase, BOOL fPressed)
{
    LONG y, s = 0;
    BOOL fRound = (flStyle & (GBS_ROUNDLEFT | GBS_ROUNDRIGHT)) != 0;

    for (y = 1; y < cy; y++) {
        POINTL ptl;
        LONG xStart, xEnd;

        /* The half-chord is walked up from the row below: no square root per row. */
        if (fRound)
            s = ButtonHalfChordFrom(cy, y, s);
        ButtonRowSpanOf(cx, cy, s, flStyle, &xStart, &xEnd);
        GpiSetColor(hps, (LONG)ButtonRowColor(clrBase, cy, y, fPressed));
        ptl.x = xStart;
        ptl.y = y;
        GpiMove(hps, &ptl);
        ptl.x = xEnd;
        GpiLine(hps, &ptl);
    }
}

static void DrawOutline(HPS hps, LONG cx, LONG cy, ULONG flStyle, BOOL fPressed)
{
    OUTLINESTROKE astroke[OUTLINE_MAXSTROKES];
    ULONG c = ButtonOutline(cx, cy, flStyle, fPressed, astroke);
    ULONG i;

    for (i = 0; i < c; i++) {
        POUTLINESTROKE p = &astroke[i];

        switch (p->ulKind) {
        case OS_MOVE:
            GpiMove(hps, &p->ptl);
            break;
        case OS_LINE:
            GpiLine(hps, &p->ptl);
            break;
        case OS_COLOR:
            GpiSetColor(hps, p->lValue);
            break;
        case OS_ARCPARAMS: {
            ARCPARAMS arcp = {p->lValue, p->lValue, 0, 0};
            GpiSetArcParams(hps, &arcp);
            break;
        }
        case OS_ARC:
            GpiPartialArc(hps, &p->ptl, MAKEFIXED(1, 0), p->fxStart, p->fxSweep);
            break;
        }
    }
}

static void DrawLabel(HWND hwnd, HPS hps, const ButtonData *pbd, LONG cx, LONG cy,
                      ULONG flStyle, BOOL fPressed)
{
    POINTL ptlLabel = ButtonLabelPoint(cx, cy, flStyle, fPressed);

    if (flStyle & GBS_ICON) {
        LONG cxPointer = WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER);
        LONG cyPointer = WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER);
        POINTL ptl = ButtonIconCorner(ptlLabel, cxPointer, cyPointer);
        BOOL fEnabled = WinIsWindowEnabled(hwnd);

        /* No colour is set: the icon brings its own. */
        WinDrawPointer(hps, ptl.x, ptl.y, pbd->hptrIcon, fEnabled ? DP_NORMAL : DP_HALFTONED);
    } else {
        LONG cch = (LONG)strlen(pbd->pszText);
        POINTL aptlBox[TXTBOX_COUNT];
        POINTL ptl;
        BOOL fEnabled;

        /* An empty text is measured and drawn too, and shows nothing. */
        memset(aptlBox, 0, sizeof aptlBox);
        GpiQueryTextBox(hps, cch, pbd->pszText, TXTBOX_COUNT, aptlBox);
        ptl = ButtonTextOrigin(ptlLabel, aptlBox);
        fEnabled = WinIsWindowEnabled(hwnd);
        GpiSetColor(hps, fEnabled ? CLR_GBTEXT : CLR_GBTEXTDISABLED);
        GpiCharStringAt(hps, &ptl, cch, pbd->pszText);
    }
}

void ButtonPaint(HWND hwnd, const ButtonData *pbd)
{
    RECTL rcl;
    ULONG flStyle;
    HPS hps;
    LONG cx, cy;
    BOOL fPressed = (pbd->fbState & GBF_PRESSED) != 0;

    WinQueryWindowRect(hwnd, &rcl);
    cx = rcl.xRight;
    cy = rcl.yTop;
    flStyle = WinQueryWindowULong(hwnd, QWL_STYLE);
    hps = WinBeginPaint(hwnd, NULLHANDLE, NULL);

    FillBackground(hps, cx, cy, flStyle);
    /* From here on every colour is an RGB word. */
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, NULL);

    DrawRows(hps, cx, cy, flStyle, pbd->clrBase, fPressed);
    DrawOutline(hps, cx, cy, flStyle, fPressed);
    DrawLabel(hwnd, hps, pbd, cx, cy, flStyle, fPressed);
    if (ButtonShowsFocusCue(hwnd))
        ButtonPaintFocusCue(hwnd, hps, pbd, cx, cy, flStyle, fPressed);

    WinEndPaint(hps);
}
