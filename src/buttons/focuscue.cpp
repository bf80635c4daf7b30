/* The focus cue of a GradButton; see focuscue.h. */
#include "focuscue.h"

#include <string.h>

#include "buttonp.h"
#include "label.h"

// Works out which pixels of a dotted rectangle to draw over a finished button, and draws them.
// ButtonPaintFocusCue first asks for the rectangle and gives up if there is no room, then measures
// the label's box, then walks the sides and tests each pixel against both. The cue's sides are
// inclusive while the label's right and top are exclusive, so the two are compared differently.
// Nothing is kept between paints; the caller asks ButtonShowsFocusCue first.
BOOL ButtonFocusCueFrame(LONG cx, LONG cy, ULONG flStyle, PRECTL prcl)
{
    LONG R = cx - 1;
    LONG T = cy - 1;
    LONG r = cy / 2;

    prcl->xLeft = (flStyle & GBS_ROUNDLEFT) ? r : 2;
    prcl->xRight = (flStyle & GBS_ROUNDRIGHT) ? R - r : R - 2;
    prcl->yBottom = 2;
    prcl->yTop = T - 2;
    // Sides may coincide: cy = 5 gives rows 2 to 2 and passes, cy = 4 gives 2 to 1 and fails. With
    // both ends rounded and cy = 20, cx = 21 gives columns 10 to 10, but cx = 20 gives 10 to 9.
    return prcl->xLeft <= prcl->xRight && prcl->yBottom <= prcl->yTop;
}

static LONG Min(LONG a, LONG b) { return a < b ? a : b; }
static LONG Max(LONG a, LONG b) { return a > b ? a : b; }

RECTL ButtonTextBoxRect(POINTL ptlOrigin, const POINTL aptlBox[TXTBOX_COUNT])
{
    RECTL rcl;
    // The 0 is the reference point itself, so the box covers the advance from its start even when
    // the glyphs begin further right.
    LONG xLow = Min(0, Min(aptlBox[TXTBOX_TOPLEFT].x, aptlBox[TXTBOX_BOTTOMLEFT].x));
    LONG xHigh = Max(aptlBox[TXTBOX_CONCAT].x,
                     Max(aptlBox[TXTBOX_TOPRIGHT].x, aptlBox[TXTBOX_BOTTOMRIGHT].x));
    LONG yLow = Min(aptlBox[TXTBOX_BOTTOMLEFT].y, aptlBox[TXTBOX_BOTTOMRIGHT].y);
    LONG yHigh = Max(aptlBox[TXTBOX_TOPLEFT].y, aptlBox[TXTBOX_TOPRIGHT].y);

    rcl.xLeft = ptlOrigin.x + xLow;
    rcl.xRight = ptlOrigin.x + xHigh;
    rcl.yBottom = ptlOrigin.y + yLow;
    rcl.yTop = ptlOrigin.y + yHigh;
    return rcl;
}

BOOL ButtonFocusCueDot(const RECTL *prclCue, const RECTL *prclLabel, LONG x, LONG y)
{
    BOOL fSide;

    if (x < prclCue->xLeft || x > prclCue->xRight || y < prclCue->yBottom || y > prclCue->yTop)
        return FALSE;
    fSide = x == prclCue->xLeft || x == prclCue->xRight || y == prclCue->yBottom ||
            y == prclCue->yTop;
    if (!fSide || ((x + y) & 1))
        return FALSE;
    return !(x >= prclLabel->xLeft && x < prclLabel->xRight && y >= prclLabel->yBottom &&
             y < prclLabel->yTop);
}

BOOL ButtonShowsFocusCue(HWND hwnd)
{
    /* Asked in this order so that a paint without the cue asks one thing only. */
    return WinQueryFocusCue(HWND_DESKTOP) && WinQueryFocus(HWND_DESKTOP) == hwnd;
}

/* The label's box as the paint places the label. */
static RECTL LabelBox(HPS hps, const ButtonData *pbd, LONG cx, LONG cy, ULONG flStyle,
                      BOOL fPressed)
{
    // These are the same placement calls as in DrawLabel; if either side changes alone, the gap no
    // longer matches the label.
    POINTL ptlLabel = ButtonLabelPoint(cx, cy, flStyle, fPressed);
    RECTL rcl;

    if (flStyle & GBS_ICON) {
        LONG cxPointer = WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER);
        LONG cyPointer = WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER);
        POINTL ptl = ButtonIconCorner(ptlLabel, cxPointer, cyPointer);

        rcl.xLeft = ptl.x;
        rcl.yBottom = ptl.y;
        rcl.xRight = ptl.x + cxPointer;
        rcl.yTop = ptl.y + cyPointer;
    } else {
        LONG cch = (LONG)strlen(pbd->pszText);
        POINTL aptlBox[TXTBOX_COUNT];

        // If the query fills in nothing, the zeros give an empty box, which leaves out no dots.
        memset(aptlBox, 0, sizeof aptlBox);
        GpiQueryTextBox(hps, cch, pbd->pszText, TXTBOX_COUNT, aptlBox);
        rcl = ButtonTextBoxRect(ButtonTextOrigin(ptlLabel, aptlBox), aptlBox);
    }
    return rcl;
}

void ButtonPaintFocusCue(HWND hwnd, HPS hps, const ButtonData *pbd, LONG cx, LONG cy, ULONG flStyle,
                         BOOL fPressed)
{
    RECTL rclCue, rclLabel;
    LONG x, y;

    if (!ButtonFocusCueFrame(cx, cy, flStyle, &rclCue))
        return;
    rclLabel = LabelBox(hps, pbd, cx, cy, flStyle, fPressed);
    // The colours are RGB words, so hps must already be in RGB mode, as ButtonPaint sets it.
    GpiSetColor(hps, WinIsWindowEnabled(hwnd) ? CLR_GBTEXT : CLR_GBTEXTDISABLED);

    /* Each dot is a line of one pixel. The sides are walked row by row, so a corner is met once. */
    for (y = rclCue.yBottom; y <= rclCue.yTop; y++) {
        BOOL fEdgeRow = y == rclCue.yBottom || y == rclCue.yTop;

        // Between the top and bottom rows x jumps from xLeft straight to xRight: with sides 2 and
        // 10 it takes 2, 10, then 11 and stops. Without the xRight test it would stay at 10
        // forever.
        for (x = rclCue.xLeft; x <= rclCue.xRight;
             x = fEdgeRow || x == rclCue.xRight ? x + 1 : rclCue.xRight) {
            POINTL ptl;

            if (!ButtonFocusCueDot(&rclCue, &rclLabel, x, y))
                continue;
            ptl.x = x;
            ptl.y = y;
            GpiMove(hps, &ptl);
            GpiLine(hps, &ptl);
        }
    }
}
