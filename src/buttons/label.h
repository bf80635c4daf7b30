/* Where a GradButton puts its label.
 *
 * The label centre of a W by H button is (R halved, T halved) with R = W - 1 and T = H - 1,
 * halving being a shift right by one bit (so -1 halved stays -1). A rounded right end moves it
 * left by T halved and a rounded left end right by as much, so that the label sits in the
 * straight part; with both the two cancel. While pressed it moves one pixel right and one down.
 * An icon is drawn with its lower-left corner half its size below and left of the centre; a
 * text is centred horizontally on its advance width and vertically on the middle of its box.
 */
#ifndef LABEL_H
#define LABEL_H

#include <pm/pm.h>

/* The colour of a text label, and of the focus cue: black, grey while the window is disabled. */
#define CLR_GBTEXT          0x000000L
#define CLR_GBTEXTDISABLED  0x888888L

/* The label centre of a cx by cy button. */
POINTL ButtonLabelPoint(LONG cx, LONG cy, ULONG flStyle, BOOL fPressed);

/* The lower-left corner of a cxPointer by cyPointer icon centred on ptlLabel. */
POINTL ButtonIconCorner(POINTL ptlLabel, LONG cxPointer, LONG cyPointer);

/* The reference point of a text centred on ptlLabel, given its GpiQueryTextBox points. */
POINTL ButtonTextOrigin(POINTL ptlLabel, const POINTL aptlBox[TXTBOX_COUNT]);

#endif
