/* The colour and span of the gradient rows of a GradButton; see shade.h. */
#include "shade.h"

#include <math.h>

#include "buttons.h"

LONG ButtonHalfChord(LONG cy, LONG y)
{
    LONG lProduct = (cy - y) * y;

    /* Rows lie inside the button, where the product is positive; outside it the square root
     * of a negative number has no value to truncate. */
    if (lProduct <= 0)
        return 0;
    /* The product is exact in a double, and its correctly rounded square root never reaches
     * the next integer above the true one, so truncation gives the integer square root. */
    return (LONG)sqrt((double)lProduct);
}

/* One channel. Truncating k * (H + y) by 2 and then by H is, for these non-negative operands,
 * the same as one division by 2H, rounded down (by 6 and by H while pressed: one division by
 * 6H); the paint does this for every row, so it divides once. */
static LONG RowChannel(LONG k, LONG cy, LONG y, BOOL fPressed)
{
    if (cy <= 0)
        return 0;
    if (fPressed)
        return k * (2 * y + 3 * cy) / (6 * cy);
    return k * (cy + y) / (2 * cy);
}

ULONG ButtonRowColor(ULONG clrBase, LONG cy, LONG y, BOOL fPressed)
{
    LONG lRed = RowChannel((LONG)((clrBase >> 16) & 0xFF), cy, y, fPressed);
    LONG lGreen = RowChannel((LONG)((clrBase >> 8) & 0xFF), cy, y, fPressed);
    LONG lBlue = RowChannel((LONG)(clrBase & 0xFF), cy, y, fPressed);

    return (ULONG)(lRed * 65536 + lGreen * 256 + lBlue);
}

void ButtonRowSpan(LONG cx, LONG cy, LONG y, ULONG flStyle, PLONG pxStart, PLONG pxEnd)
{
    LONG r = cy / 2;
    /* One square root serves both ends: they share the circle's half-chord. */
    LONG s = (flStyle & (GBS_ROUNDLEFT | GBS_ROUNDRIGHT)) ? ButtonHalfChord(cy, y) : 0;

    *pxStart = (flStyle & GBS_ROUNDLEFT) ? r - s : 0;
    *pxEnd = (flStyle & GBS_ROUNDRIGHT) ? cx - r + s : cx;
}
