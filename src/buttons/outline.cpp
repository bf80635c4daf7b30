/* The outline strokes of a GradButton; the geometry is described in outline.h. */
#include "outline.h"

#include "buttons.h"

namespace {

/* Appends strokes to a fixed array; the outline never needs more than 15. */
struct StrokeList {
    POUTLINESTROKE astroke;
    ULONG c;

    POUTLINESTROKE Add(ULONG ulKind)
    {
        POUTLINESTROKE p = &astroke[c++];
        *p = OUTLINESTROKE{ulKind, {0, 0}, 0, 0, 0};
        return p;
    }
    void Move(LONG x, LONG y) { Add(OS_MOVE)->ptl = {x, y}; }
    void Line(LONG x, LONG y) { Add(OS_LINE)->ptl = {x, y}; }
    void Color(LONG clr) { Add(OS_COLOR)->lValue = clr; }
    void ArcParams(LONG r) { Add(OS_ARCPARAMS)->lValue = r; }
    void Arc(LONG x, LONG y, LONG lStart, LONG lSweep)
    {
        POUTLINESTROKE p = Add(OS_ARC);
        p->ptl = {x, y};
        p->fxStart = MAKEFIXED(lStart, 0);
        p->fxSweep = MAKEFIXED(lSweep, 0);
    }
};

}  // namespace

ULONG ButtonOutline(LONG cx, LONG cy, ULONG flStyle, BOOL fPressed,
                    OUTLINESTROKE astroke[OUTLINE_MAXSTROKES])
{
    StrokeList list = {astroke, 0};
    LONG R = cx - 1;
    LONG T = cy - 1;
    LONG r = cy / 2;
    /* For an even height the upper quarter circles sit one row lower than the lower ones. */
    LONG yUpper = (cy % 2 == 0) ? r - 1 : r;
    LONG xL = (flStyle & GBS_ROUNDLEFT) ? r : 0;
    LONG xR = (flStyle & GBS_ROUNDRIGHT) ? R - r : R;
    LONG clrHighlight = fPressed ? CLR_GBSHADOW : CLR_GBHIGHLIGHT;

    list.Move(xL, 0);
    list.Color(CLR_GBSHADOW);
    list.Line(xR, 0);

    if (flStyle & GBS_ROUNDRIGHT) {
        list.ArcParams(r);
        list.Arc(R - r, r, 270, 90);
        list.Arc(R - r, yUpper, 0, 45);
        list.Color(clrHighlight);
        list.Arc(R - r, yUpper, 45, 45);
        list.Move(R - r, T);
    } else if (flStyle & GBS_OPENRIGHT) {
        list.Move(R, T);
        list.Color(clrHighlight);
    } else {
        list.Line(R, T);
        list.Color(clrHighlight);
    }

    list.Line(xL, T);

    if (flStyle & GBS_ROUNDLEFT) {
        list.ArcParams(r);
        list.Arc(r, yUpper, 90, 90);
        list.Arc(r, r, 180, 45);
        list.Color(CLR_GBSHADOW);
        list.Arc(r, r, 225, 45);
    } else if (!(flStyle & GBS_OPENLEFT)) {
        list.Line(0, 1);
    }
    return list.c;
}
