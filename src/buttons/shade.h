/* The body of a GradButton: the colour and the span of each gradient row.
 *
 * A button of width W and height H draws one horizontal line per row y = 1 .. H - 1 (row 0 is
 * left to the bottom edge of the outline). The row colour takes each channel k of the base
 * colour to k * (H + y) / 2H, or k * (2y + 3H) / 6H while pressed, both rounded down: about half
 * the base colour at the bottom and almost all of it at the top (five sixths while pressed).
 * Since H + y < 2H a channel of 255 never reaches 255. With H up to 0x7FFF every product fits in
 * 32 bits.
 *
 * A rounded end is a half circle of diameter H: its half-chord at row y is s(y), the integer
 * square root of (H - y) * y. A row starts at 0, or at r - s(y) with GBS_ROUNDLEFT (r = H / 2),
 * and ends at W, or at W - r + s(y) with GBS_ROUNDRIGHT. The end is one past the right-most
 * column: a square end runs into the window's edge and is cut there, and a rounded right end
 * reaches one column further out than the mirror image of the left one. Nothing is clamped:
 * when W < H a row may start right of its end and is drawn from right to left.
 *
 * The background shows only where neither a row nor the bottom edge of the outline reaches:
 * beside a rounded end. A row's line sets both of its end points, so row y >= 1 covers every
 * column from the smaller of its start and end to the larger, both included; row 0 is covered
 * by the bottom edge, from xL (r with GBS_ROUNDLEFT, else 0) to xR (W - 1 - r with
 * GBS_ROUNDRIGHT, else W - 1), both included. Everything else on the row is background.
 */
#ifndef SHADE_H
#define SHADE_H

#include <pm/pm.h>

/* s(y): the square root of (cy - y) * y truncated toward zero; 0 outside 0 < y < cy. */
LONG ButtonHalfChord(LONG cy, LONG y);

/* The RGB colour of row y of a button cy pixels high; the top byte of clrBase plays no part. */
ULONG ButtonRowColor(ULONG clrBase, LONG cy, LONG y, BOOL fPressed);

/* The row colours walked up the rows: ButtonRowColorStart sets the walk at row y, and each
 * ButtonRowColorNext gives the colour of the row it stands on (the same value as ButtonRowColor)
 * and moves it one row up. Each channel keeps its quotient and remainder by 2H (6H while
 * pressed), so a row costs an addition per channel instead of three divisions. */
typedef struct _ROWCOLORWALK {
    LONG lDen;           /* 2H, or 6H while pressed; 0 for a button of no height */
    LONG alQuot[3];      /* red, green, blue of the current row */
    LONG alRem[3];
    LONG alStepQuot[3];  /* what a row up adds to the numerator, by lDen */
    LONG alStepRem[3];
} ROWCOLORWALK, *PROWCOLORWALK;

void ButtonRowColorStart(PROWCOLORWALK pwalk, ULONG clrBase, LONG cy, LONG y, BOOL fPressed);
ULONG ButtonRowColorNext(PROWCOLORWALK pwalk);

/* The start and the end x of row y (drawn as one line from start to end). */
void ButtonRowSpan(LONG cx, LONG cy, LONG y, ULONG flStyle, PLONG pxStart, PLONG pxEnd);

/* The same from the row's half-chord s = s(y), for a walk up the rows that keeps it. */
void ButtonRowSpanOf(LONG cx, LONG cy, LONG s, ULONG flStyle, PLONG pxStart, PLONG pxEnd);

/* s(y) found from sBelow, best s(y - 1): the same value as ButtonHalfChord(cy, y), without a
 * square root. From one row to the next the half-chord moves by a few steps near the ends and
 * by none near the middle; any sBelow gives the right value, a far one only more slowly. */
LONG ButtonHalfChordFrom(LONG cy, LONG y, LONG sBelow);

/* The background of row y, 0 <= y < cy: columns [0, *pxLeft) and [*pxRight, cx), each empty when
 * its bounds meet or cross; 0 <= *pxLeft and *pxRight <= cx. Without a rounded end both are empty. */
void ButtonRowBackground(LONG cx, LONG cy, LONG y, ULONG flStyle, PLONG pxLeft, PLONG pxRight);

/* The same for a row y >= 1 from its span, as ButtonRowSpan gives it. */
void ButtonSpanBackground(LONG cx, LONG xStart, LONG xEnd, PLONG pxLeft, PLONG pxRight);

/* The run of rows from y (0 <= y < cy) up that leave the same background as row y: returns the
 * first row above the run (cy at the top), with the background of every row of the run in
 * *pxLeft and *pxRight as ButtonRowBackground gives it. Row 0 is a run of its own. *psChord is
 * where the half-chords are walked from: s(y - 1) on entry (any value does; 0 to start), the
 * half-chord of the run's last row on return. Walking up the rows needs no square root: from one
 * row to the next s(y) moves by a few steps at most. */
LONG ButtonBackgroundRun(LONG cx, LONG cy, LONG y, ULONG flStyle, PLONG psChord, PLONG pxLeft, PLONG pxRight);

#endif
