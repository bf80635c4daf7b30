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

void ButtonRowColorStart(PROWCOLORWALK pwalk, ULONG clrBase, LONG cy, LONG y, BOOL fPressed)
{
    int i;

    /* The numerator of a channel k is k * (H + y), or k * (2y + 3H) while pressed: a row up
     * adds k, or 2k. */
    pwalk->lDen = cy <= 0 ? 0 : (fPressed ? 6 * cy : 2 * cy);
    for (i = 0; i < 3; i++) {
        LONG k = (LONG)((clrBase >> (16 - 8 * i)) & 0xFF);
        LONG lNum = fPressed ? k * (2 * y + 3 * cy) : k * (cy + y);
        LONG lStep = fPressed ? 2 * k : k;

        if (pwalk->lDen == 0) {
            pwalk->alQuot[i] = pwalk->alRem[i] = pwalk->alStepQuot[i] = pwalk->alStepRem[i] = 0;
            continue;
        }
        pwalk->alQuot[i] = lNum / pwalk->lDen;
        pwalk->alRem[i] = lNum % pwalk->lDen;
        pwalk->alStepQuot[i] = lStep / pwalk->lDen;
        pwalk->alStepRem[i] = lStep % pwalk->lDen;
    }
}

ULONG ButtonRowColorNext(PROWCOLORWALK pwalk)
{
    ULONG clr = (ULONG)(pwalk->alQuot[0] * 65536 + pwalk->alQuot[1] * 256 + pwalk->alQuot[2]);
    int i;

    for (i = 0; i < 3; i++) {
        pwalk->alQuot[i] += pwalk->alStepQuot[i];
        pwalk->alRem[i] += pwalk->alStepRem[i];
        if (pwalk->alRem[i] >= pwalk->lDen && pwalk->lDen > 0) {
            pwalk->alRem[i] -= pwalk->lDen;
            pwalk->alQuot[i]++;
        }
    }
    return clr;
}

void ButtonRowSpanOf(LONG cx, LONG cy, LONG s, ULONG flStyle, PLONG pxStart, PLONG pxEnd)
{
    LONG r = cy / 2;

    *pxStart = (flStyle & GBS_ROUNDLEFT) ? r - s : 0;
    *pxEnd = (flStyle & GBS_ROUNDRIGHT) ? cx - r + s : cx;
}

void ButtonRowSpan(LONG cx, LONG cy, LONG y, ULONG flStyle, PLONG pxStart, PLONG pxEnd)
{
    /* One square root serves both ends: they share the circle's half-chord. */
    LONG s = (flStyle & (GBS_ROUNDLEFT | GBS_ROUNDRIGHT)) ? ButtonHalfChord(cy, y) : 0;

    ButtonRowSpanOf(cx, cy, s, flStyle, pxStart, pxEnd);
}

/* The largest s with s * s <= (cy - y) * y, walked from sBelow. s(y) never exceeds r, since
 * (H - y) * y <= H * H / 4, so starting within 0 .. r keeps every square below 2^31 whatever the
 * caller passed; from s(y - 1) it takes a step or two. */
LONG ButtonHalfChordFrom(LONG cy, LONG y, LONG sBelow)
{
    LONG lProduct = (cy - y) * y;
    LONG r = cy / 2;
    LONG s = sBelow < 0 ? 0 : (sBelow > r ? r : sBelow);

    if (lProduct <= 0)
        return 0;
    while ((s + 1) * (s + 1) <= lProduct)
        s++;
    while (s * s > lProduct)
        s--;
    return s;
}

void ButtonSpanBackground(LONG cx, LONG xStart, LONG xEnd, PLONG pxLeft, PLONG pxRight)
{
    LONG xLow = xStart < xEnd ? xStart : xEnd;
    LONG xHigh = xStart < xEnd ? xEnd : xStart;

    /* Cut to the window: a line may reach beyond either side of it. */
    *pxLeft = xLow < 0 ? 0 : (xLow > cx ? cx : xLow);
    *pxRight = xHigh + 1 > cx ? cx : (xHigh + 1 < 0 ? 0 : xHigh + 1);
}

/* The background of row y >= 1 with half-chord s, or of row 0 (s unused). */
static void RowBackgroundOf(LONG cx, LONG cy, LONG y, LONG s, ULONG flStyle, PLONG pxLeft, PLONG pxRight)
{
    LONG xStart, xEnd;

    if (y == 0) {
        /* The bottom edge, from xL to xR. */
        LONG r = cy / 2;

        xStart = (flStyle & GBS_ROUNDLEFT) ? r : 0;
        xEnd = (flStyle & GBS_ROUNDRIGHT) ? cx - 1 - r : cx - 1;
    } else {
        ButtonRowSpanOf(cx, cy, s, flStyle, &xStart, &xEnd);
    }
    ButtonSpanBackground(cx, xStart, xEnd, pxLeft, pxRight);
}

void ButtonRowBackground(LONG cx, LONG cy, LONG y, ULONG flStyle, PLONG pxLeft, PLONG pxRight)
{
    LONG s = (flStyle & (GBS_ROUNDLEFT | GBS_ROUNDRIGHT)) ? ButtonHalfChord(cy, y) : 0;

    RowBackgroundOf(cx, cy, y, s, flStyle, pxLeft, pxRight);
}

LONG ButtonBackgroundRun(LONG cx, LONG cy, LONG y, ULONG flStyle, PLONG psChord, PLONG pxLeft, PLONG pxRight)
{
    BOOL fRound = (flStyle & (GBS_ROUNDLEFT | GBS_ROUNDRIGHT)) != 0;
    LONG s = fRound ? ButtonHalfChordFrom(cy, y, *psChord) : 0;

    RowBackgroundOf(cx, cy, y, s, flStyle, pxLeft, pxRight);
    if (y == 0) {
        *psChord = 0;
        return 1;
    }
    for (y++; y < cy; y++) {
        LONG sNext = fRound ? ButtonHalfChordFrom(cy, y, s) : 0;

        /* The same half-chord gives the same span, and so the same background. */
        if (sNext != s) {
            LONG xLeft, xRight;

            RowBackgroundOf(cx, cy, y, sNext, flStyle, &xLeft, &xRight);
            if (xLeft != *pxLeft || xRight != *pxRight)
                break;
            s = sNext;
        }
    }
    *psChord = s;
    return y;
}
