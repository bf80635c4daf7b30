/* The client's layout and the shrink-button rule: integer formulas over the client size (W x H),
   the line height L, and the button units BW and BH.

   The icon pair meets on the centre line x = half(W) and is centred vertically; the three step
   pairs stack above it, blue, green and red, each row (5 x L) / 4 higher than the one below; the
   About button sits (15 x L) / 8 below the icon pair; the status bar spans the bottom edge. The
   row factor is multiplied in before the multiplication by 5 and the division by 4, so the red
   row is (10 x L) / 4 above the blue one, which is one pixel more than two text buttons when L
   leaves a remainder of 2 or 3 on division by 4. Nothing is clamped: in a small client buttons
   may lie partly outside it, or overlap. */
#include "hsapp.h"

LONG TextButtonHeight(LONG lLine)
{
    return (5 * lLine) / 4;
}

SIZEL ButtonCreateSize(USHORT fsSize, LONG lLine, LONG cxBtn, LONG cyBtn)
{
    SIZEL sizl;

    switch (fsSize) {
    case BSZ_ICON:
        sizl.cx = cxBtn;
        sizl.cy = cyBtn;
        break;
    case BSZ_STATUS:
        sizl.cx = 0;
        sizl.cy = TextButtonHeight(lLine);
        break;
    case BSZ_WIDE:
        sizl.cx = 2 * cxBtn;
        sizl.cy = TextButtonHeight(lLine);
        break;
    case BSZ_STEP:
    default:
        sizl.cx = cxBtn;
        sizl.cy = TextButtonHeight(lLine);
        break;
    }
    return sizl;
}

void LayoutButtons(LONG cx, LONG cy, LONG lLine, LONG cxBtn, LONG cyBtn,
                   BUTTONPLACE abp[CBUTTONS])
{
    int i = 0;
    LONG id;

    /* The icon pair: shrink left of the centre line, grow right of it. */
    for (id = IDB_SHRINK; id <= IDB_GROW; id++) {
        abp[i].id = (USHORT)id;
        abp[i].x = half(cx) + (id - 1) * cxBtn;
        abp[i].y = half(cy - cyBtn);
        abp[i].cx = 0;
        abp[i].cy = 0;
        abp[i].fl = SWP_MOVE;
        i++;
    }

    /* The step pairs: "<" (odd ids) left of the centre line, ">" right of it; red on top. */
    for (id = IDB_REDDOWN; id <= IDB_BLUEUP; id++) {
        abp[i].id = (USHORT)id;
        abp[i].x = half(cx) - (id % 2) * cxBtn;
        abp[i].y = half(cy + cyBtn) + ((3 - (id - 1) / 2) * lLine * 5) / 4;
        abp[i].cx = 0;
        abp[i].cy = 0;
        abp[i].fl = SWP_MOVE;
        i++;
    }

    /* About, centred below the icon pair. */
    abp[i].id = IDB_ABOUT;
    abp[i].x = half(cx) - cxBtn;
    abp[i].y = half(cy - cyBtn) - (15 * lLine) / 8;
    abp[i].cx = 0;
    abp[i].cy = 0;
    abp[i].fl = SWP_MOVE;
    i++;

    /* The status bar stays at the bottom-left corner and takes the client's width and the
       height of a text button in the current font. */
    abp[i].id = IDB_STATUS;
    abp[i].x = 0;
    abp[i].y = 0;
    abp[i].cx = cx;
    abp[i].cy = TextButtonHeight(lLine);
    abp[i].fl = SWP_SIZE;
}

/* (9 x W) / 10 and (9 x H) / 10 are about the client that one more shrink step would leave;
   (15 x L) / 2 + BH is, up to rounding, the smallest height at which the red pair still lies
   inside the client. */
BOOL ShrinkFits(LONG cx, LONG cy, LONG lLine, LONG cxBtn, LONG cyBtn)
{
    return (9 * cx) / 10 >= 2 * cxBtn && (9 * cy) / 10 >= (15 * lLine) / 2 + cyBtn;
}
