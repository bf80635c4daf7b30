/* GradButton painting: the whole button, every time, in this order: the pale grey background
 * and the gradient rows (shade.h), the outline (outline.h) and the label (label.h). Everything is
 * computed from the unclipped window rectangle, so a paint of part of the button gives the same
 * pixels there as a paint of all of it. The paint allocates nothing and keeps nothing.
 *
 * The background is filled only where the rows and the bottom edge leave it showing (beside
 * the rounded ends), not under the whole window: the pixels come out the same as from a fill of
 * the whole rectangle followed by the rows, but almost every pixel is written once, and the
 * background of a run of rows is filled right after those rows, so that the two touch each row
 * of the surface together.
 */
#include "buttonp.h"

#include <string.h>

#include "label.h"
#include "look.h"
#include "outline.h"
#include "shade.h"

/* Fills the rows yBottom to yTop - 1 between xLeft and xRight with the background, if any. */
static void FillBand(HPS hps, LONG xLeft, LONG xRight, LONG yBottom, LONG yTop, LONG clrBackground)
{
    if (xLeft < xRight) {
        RECTL rcl = {xLeft, yBottom, xRight, yTop};
        WinFillRect(hps, &rcl, clrBackground);
    }
}

/* The gradient rows and the pale grey beside them, in one pass up the button. The background
 * of a run of rows that leave it the same columns is filled as one rectangle on each side when
 * the run ends, a row or so after its pixels were drawn, while they are still in the cache.
 * Row 0 is left to the bottom edge of the outline. clrBackground is an RGB word, or -1 for a
 * background that cannot be drawn. */
static void DrawBody(HPS hps, LONG cx, LONG cy, ULONG flStyle, ULONG clrBase, BOOL fPressed, LONG clrBackground)
{
    /* Without a rounded end the rows and the bottom edge cover everything. */
    BOOL fRound = (flStyle & (GBS_ROUNDLEFT | GBS_ROUNDRIGHT)) != 0;
    BOOL fBackground = fRound && clrBackground >= 0;
    ROWCOLORWALK walk;
    LONG y, s = 0;
    LONG yRun = 0, xLeftRun, xRightRun;

    ButtonRowBackground(cx, cy, 0, flStyle, &xLeftRun, &xRightRun);
    ButtonRowColorStart(&walk, clrBase, cy, 1, fPressed);
    for (y = 1; y < cy; y++) {
        POINTL ptl;
        LONG xStart, xEnd;
        LONG clr = (LONG)ButtonRowColorNext(&walk);

        /* The half-chord is walked up from the row below: no square root per row. */
        if (fRound)
            s = ButtonHalfChordFrom(cy, y, s);
        ButtonRowSpanOf(cx, cy, s, flStyle, &xStart, &xEnd);
        if (fBackground) {
            LONG xLeft, xRight;

            ButtonSpanBackground(cx, xStart, xEnd, &xLeft, &xRight);
            if (xLeft != xLeftRun || xRight != xRightRun) {
                FillBand(hps, 0, xLeftRun, yRun, y, clrBackground);
                FillBand(hps, xRightRun, cx, yRun, y, clrBackground);
                yRun = y;
                xLeftRun = xLeft;
                xRightRun = xRight;
            }
        }
        GpiSetColor(hps, clr);
        ptl.x = xStart;
        ptl.y = y;
        GpiMove(hps, &ptl);
        ptl.x = xEnd;
        GpiLine(hps, &ptl);
    }
    if (fBackground) {
        FillBand(hps, 0, xLeftRun, yRun, cy, clrBackground);
        FillBand(hps, xRightRun, cx, yRun, cy, clrBackground);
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
    LONG cx, cy, clrBackground;
    BOOL fPressed = (pbd->fbState & GBF_PRESSED) != 0;

    WinQueryWindowRect(hwnd, &rcl);
    cx = rcl.xRight;
    cy = rcl.yTop;
    flStyle = WinQueryWindowULong(hwnd, QWL_STYLE);
    hps = WinBeginPaint(hwnd, NULLHANDLE, NULL);

    /* The background is a colour of the default mode, looked up before the switch: from here on
     * every colour is an RGB word. */
    clrBackground = GpiQueryRGBColor(hps, 0, CLR_GBBACKGROUND);
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, NULL);

    DrawBody(hps, cx, cy, flStyle, pbd->clrBase, fPressed, clrBackground == GPI_ALTERROR ? -1 : clrBackground);
    DrawOutline(hps, cx, cy, flStyle, fPressed);
    DrawLabel(hwnd, hps, pbd, cx, cy, flStyle, fPressed);
    if (ButtonShowsFocusCue(hwnd))
        ButtonPaintFocusCue(hwnd, hps, pbd, cx, cy, flStyle, fPressed);

    WinEndPaint(hps);
}
