/* The outline of a GradButton as a list of graphics strokes, drawn over the body.
 *
 * With R = W - 1 (the right-most column), T = H - 1 (the top row) and r = H / 2, the edges run
 * from xL = (GBS_ROUNDLEFT ? r : 0) to xR = (GBS_ROUNDRIGHT ? R - r : R):
 *
 *   bottom edge  (xL, 0) to (xR, 0), shadow colour
 *   right end    GBS_ROUNDRIGHT: arcs 1 and 2 in the shadow colour, arc 3 in the highlight
 *                colour, then a move to (R - r, T) where arc 3 ends;
 *                GBS_OPENRIGHT: a move to (R, T);  else a line to (R, T) in the shadow colour
 *   top edge     to (xL, T), highlight colour
 *   left end     GBS_ROUNDLEFT: arcs 4 and 5 in the highlight colour, arc 6 in the shadow colour;
 *                GBS_OPENLEFT: nothing;  else a line to (0, 1) in the highlight colour, which
 *                stops at row 1 so that the bottom-left corner keeps the shadow colour
 *
 *   arc  centre                         start  sweep  colour
 *   1    (R - r, r)                     270    90     shadow
 *   2    (R - r, r - 1) even H, else r  0      45     shadow
 *   3    as arc 2                       45     45     highlight
 *   4    (r, r - 1) even H, else r      90     90     highlight
 *   5    (r, r)                         180    45     highlight
 *   6    (r, r)                         225    45     shadow
 *
 * A rounded end wins over the open bit of its side. For an even H the upper and lower quarter
 * circles of an end have centres one row apart, so the end spans exactly rows 0 to T; the line
 * that GpiPartialArc draws from the current position to an arc's start then makes the one-pixel
 * step between them. The shadow colour is 0x888888; the highlight colour is 0xFFFFFF, and
 * 0x888888 too while the button is pressed.
 */
#ifndef OUTLINE_H
#define OUTLINE_H

#include <pm/pm.h>

#include "look.h"

/* Stroke kinds, each one graphics call on the presentation space. */
#define OS_MOVE       1  /* GpiMove(ptl) */
#define OS_LINE       2  /* GpiLine(ptl) */
#define OS_COLOR      3  /* GpiSetColor(lValue) */
#define OS_ARCPARAMS  4  /* GpiSetArcParams: lP = lQ = lValue, lR = lS = 0 */
#define OS_ARC        5  /* GpiPartialArc(ptl, 1.0, fxStart, fxSweep) */

typedef struct _OUTLINESTROKE {
    ULONG  ulKind;   /* OS_* */
    POINTL ptl;      /* OS_MOVE, OS_LINE: the point; OS_ARC: the centre */
    LONG   lValue;   /* OS_COLOR: the RGB colour; OS_ARCPARAMS: the radius */
    FIXED  fxStart;  /* OS_ARC: start angle, degrees counter-clockwise from the x axis */
    FIXED  fxSweep;  /* OS_ARC: sweep angle */
} OUTLINESTROKE, *POUTLINESTROKE;

#define OUTLINE_MAXSTROKES 16

/* Fills astroke with the outline of a cx by cy button in drawing order; returns the count. */
ULONG ButtonOutline(LONG cx, LONG cy, ULONG flStyle, BOOL fPressed,
                    OUTLINESTROKE astroke[OUTLINE_MAXSTROKES]);

#endif
