/* The pure part of the commands: a colour step on one 8-bit component of the current colour,
   a size step on the working rectangle, and the status text.

   A component steps modulo 256 within its own byte and never carries into or borrows from its
   neighbours. Its buttons keep it inside 0 to 255: the step that reaches a limit disables the
   button that made it, and the next step the other way enables that button again; a command
   from elsewhere for a disabled button still steps, and wraps. */
#include <stdio.h>

#include "hsapp.h"

/* Red is bits 16 to 23, green 8 to 15, blue 0 to 7; the pairs are (3, 4), (5, 6), (7, 8). */
static const ULONG aulShift[3] = { 16, 8, 0 };

BOOL ColorStep(ULONG rgb, USHORT idCmd, COLORSTEP* pcs)
{
    ULONG ulShift, ulComp;
    BOOL fUp;

    if (idCmd < IDB_REDDOWN || idCmd > IDB_BLUEUP)
        return FALSE;

    ulShift = aulShift[(idCmd - IDB_REDDOWN) / 2];
    fUp = (idCmd % 2) == 0;
    ulComp = (rgb >> ulShift) & 0xFF;
    ulComp = (ulComp + (fUp ? 1 : 0xFF)) & 0xFF;

    pcs->rgbNew = (rgb & ~(0xFFUL << ulShift)) | (ulComp << ulShift);
    pcs->fLimit = fUp ? ulComp == 255 : ulComp == 0;
    pcs->idSelf = idCmd;
    pcs->idOther = (USHORT)(fUp ? idCmd - 1 : idCmd + 1);
    return TRUE;
}

BOOL StepEnabled(ULONG rgb, USHORT id)
{
    ULONG ulComp;

    if (id < IDB_REDDOWN || id > IDB_BLUEUP)
        return TRUE;
    ulComp = (rgb >> aulShift[(id - IDB_REDDOWN) / 2]) & 0xFF;
    return (id % 2) == 0 ? ulComp != 255 : ulComp != 0;
}

void SizeStep(PRECTL prcl, USHORT idCmd, LONG cx, LONG cy)
{
    LONG dx = cx / 20;
    LONG dy = cy / 20;

    switch (idCmd) {
    case IDB_SHRINK:
        prcl->xLeft += dx;
        prcl->xRight -= dx;
        prcl->yBottom += dy;
        prcl->yTop -= dy;
        break;
    case IDB_GROW:
        prcl->xLeft -= dx;
        prcl->xRight += dx;
        prcl->yBottom -= dy;
        prcl->yTop += dy;
        break;
    }
}

void FormatStatus(ULONG rgb, CHAR achBuf[CCHSTATUS])
{
    snprintf(achBuf, CCHSTATUS, "Red: %d Green: %d Blue: %d",
             (int)((rgb >> 16) & 0xFF), (int)((rgb >> 8) & 0xFF), (int)(rgb & 0xFF));
}
