/* Label placement of a GradButton; see label.h. Every halving is an arithmetic shift, which
 * rounds toward minus infinity, also for the negative values of tiny buttons. */
#include "label.h"

#include "buttons.h"

POINTL ButtonLabelPoint(LONG cx, LONG cy, ULONG flStyle, BOOL fPressed)
{
    LONG R = cx - 1;
    LONG T = cy - 1;
    POINTL ptl = {R >> 1, T >> 1};

    if (flStyle & GBS_ROUNDRIGHT)
        ptl.x -= T >> 1;
    if (flStyle & GBS_ROUNDLEFT)
        ptl.x += T >> 1;
    if (fPressed) {
        ptl.x += 1;
        ptl.y -= 1;
    }
    return ptl;
}

POINTL ButtonIconCorner(POINTL ptlLabel, LONG cxPointer, LONG cyPointer)
{
    POINTL ptl = {ptlLabel.x - (cxPointer >> 1), ptlLabel.y - (cyPointer >> 1)};
    return ptl;
}

POINTL ButtonTextOrigin(POINTL ptlLabel, const POINTL aptlBox[TXTBOX_COUNT])
{
    POINTL ptl = {ptlLabel.x - (aptlBox[TXTBOX_CONCAT].x >> 1),
                  ptlLabel.y - ((aptlBox[TXTBOX_TOPLEFT].y + aptlBox[TXTBOX_BOTTOMLEFT].y) >> 1)};
    return ptl;
}
