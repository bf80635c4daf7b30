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
 */
#ifndef SHADE_H
#define SHADE_H

#include <pm/pm.h>

/* s(y): the square root of (cy - y) * y truncated toward zero; 0 outside 0 < y < cy. */
LONG ButtonHalfChord(LONG cy, LONG y);

/* The RGB colour of row y of a button cy pixels high; the top byte of clrBase plays no part. */
ULONG ButtonRowColor(ULONG clrBase, LONG cy, LONG y, BOOL fPressed);

/* The start and the end x of row y (drawn as one line from start to end). */
void ButtonRowSpan(LONG cx, LONG cy, LONG y, ULONG flStyle, PLONG pxStart, PLONG pxEnd);

#endif
