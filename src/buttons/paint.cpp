/* GradButton painting: the whole button, every time, in this order: the pale grey background
 * and the gradient rows (shade.h), the outline (outline.h) and the label (label.h). Everything is
 * computed from the unclipped window rectangle, so a paint of part of the button gives the same
 * pixels there as a paint of all of it. The paint allocates nothing and keeps nothing.
 *
 * The background is filled only beside the rounded ends, not under the whole window, a band of
 * rows at a time just before those rows: the pixels come out the same as from a fill of the
 * whole rectangle followed by the rows (whatever background falls under a row is drawn over by
 * it), but almost every pixel is written once, and the background and the rows of a band touch
 * the same rows of the surface together.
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

/* A band of rows whose background is filled as one rectangle on each side before its rows are
 * drawn: at most BAND_ROWS rows, and on each side at most BAND_SLACK pixels of the rectangle
 * fall where the band's rows then draw over them. Near the middle of a rounded end the rows'
 * ends move a column or less a row, so a band takes some ten rows; near the top and bottom,
 * where they move faster, a few. A pixel is written twice only where the slack allows. */
#define BAND_ROWS 32
#define BAND_SLACK 64

typedef struct _BAND {
    LONG yFirst;                /* the band's first row */
    LONG cRows;                 /* rows in the band, row 0 counted */
    LONG cDraw;                 /* of those, rows to draw (all but row 0) */
    LONG xLeft, xRight;         /* the background: [0, xLeft) and [xRight, cx) */
    LONG lSumLeft, lSumRight;   /* the sums of the rows' own xLeft and xRight */
    LONG axStart[BAND_ROWS];
    LONG axEnd[BAND_ROWS];
    LONG aclr[BAND_ROWS];
} BAND;

static void BandStart(BAND *pband, LONG y, LONG xLeft, LONG xRight)
{
    pband->yFirst = y;
    pband->cRows = 1;
    pband->cDraw = 0;
    pband->xLeft = pband->lSumLeft = xLeft;
    pband->xRight = pband->lSumRight = xRight;
}

/* Whether a row with this background joins the band within its slack; if so it is counted in. */
static BOOL BandTake(BAND *pband, LONG xLeft, LONG xRight)
{
    LONG c = pband->cRows + 1;
    LONG xLeftBand = xLeft > pband->xLeft ? xLeft : pband->xLeft;
    LONG xRightBand = xRight < pband->xRight ? xRight : pband->xRight;

    if (pband->cDraw == BAND_ROWS || xLeftBand * c - (pband->lSumLeft + xLeft) > BAND_SLACK ||
        (pband->lSumRight + xRight) - xRightBand * c > BAND_SLACK)
        return FALSE;
    pband->cRows = c;
    pband->xLeft = xLeftBand;
    pband->xRight = xRightBand;
    pband->lSumLeft += xLeft;
    pband->lSumRight += xRight;
    return TRUE;
}

static void DrawRow(HPS hps, LONG y, LONG xStart, LONG xEnd, LONG clr)
{
    POINTL ptl;

    GpiSetColor(hps, clr);
    ptl.x = xStart;
    ptl.y = y;
    GpiMove(hps, &ptl);
    ptl.x = xEnd;
    GpiLine(hps, &ptl);
}

/* The band's background, then its rows over it. */
static void BandDraw(HPS hps, const BAND *pband, LONG cx, LONG clrBackground)
{
    LONG yTop = pband->yFirst + pband->cRows;
    LONG yRow = yTop - pband->cDraw;
    LONG i;

    FillBand(hps, 0, pband->xLeft, pband->yFirst, yTop, clrBackground);
    FillBand(hps, pband->xRight, cx, pband->yFirst, yTop, clrBackground);
    for (i = 0; i < pband->cDraw; i++)
        DrawRow(hps, yRow + i, pband->axStart[i], pband->axEnd[i], pband->aclr[i]);
}

/* The gradient rows and the pale grey beside them, in one pass up the button, a band at a time.
 * Row 0 is left to the bottom edge of the outline; its background starts the first band.
 * clrBackground is an RGB word, or -1 for a background that cannot be drawn. */
static void DrawBody(HPS hps, LONG cx, LONG cy, ULONG flStyle, ULONG clrBase, BOOL fPressed, LONG clrBackground)
{
    /* Without a rounded end the rows and the bottom edge cover everything. */
    BOOL fRound = (flStyle & (GBS_ROUNDLEFT | GBS_ROUNDRIGHT)) != 0;
    BOOL fBackground = fRound && clrBackground >= 0;
    ROWCOLORWALK walk;
    BAND band;
    LONG y, s = 0, xLeft, xRight;

    ButtonRowBackground(cx, cy, 0, flStyle, &xLeft, &xRight);
    BandStart(&band, 0, xLeft, xRight);
    ButtonRowColorStart(&walk, clrBase, cy, 1, fPressed);
    for (y = 1; y < cy; y++) {
        LONG xStart, xEnd;
        LONG clr = (LONG)ButtonRowColorNext(&walk);

        /* The half-chord is walked up from the row below: no square root per row. */
        if (fRound)
            s = ButtonHalfChordFrom(cy, y, s);
        ButtonRowSpanOf(cx, cy, s, flStyle, &xStart, &xEnd);
        if (!fBackground) {
            DrawRow(hps, y, xStart, xEnd, clr);
            continue;
        }
        ButtonSpanBackground(cx, xStart, xEnd, &xLeft, &xRight);
        if (!BandTake(&band, xLeft, xRight)) {
            BandDraw(hps, &band, cx, clrBackground);
            BandStart(&band, y, xLeft, xRight);
        }
        band.axStart[band.cDraw] = xStart;
        band.axEnd[band.cDraw] = xEnd;
        band.aclr[band.cDraw] = clr;
        band.cDraw++;
    }
    if (fBackground)
        BandDraw(hps, &band, cx, clrBackground);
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
