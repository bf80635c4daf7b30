/* The focus cue of a GradButton: a dotted rectangle inside the outline that shows which button has
 * the focus, for users who move the focus with the keyboard. The window system says when to show
 * it (WinQueryFocusCue: from a key that moved the focus to the next press of a pointer button), so
 * that a button used with the mouse looks exactly as it always has.
 *
 * With R = W - 1, T = H - 1 and r = H / 2, the rectangle's sides lie on rows 2 and T - 2 and on
 * columns xL and xR: 2 and R - 2 at a square or open end, r and R - r at a rounded one (the
 * column of the end's centre, well clear of its arc). So one pixel of the body always lies between
 * the outline and the cue, and the two never touch. Every other pixel along the sides is drawn,
 * those with x + y even, in the colour of a text label (black; grey while disabled).
 *
 * The cue never touches the label either: its pixels inside the label's box (the text box at the
 * place the text is drawn, the whole advance and cell height, or the icon's square) are left out.
 * Where the label is as high as the room inside the outline, the top and bottom sides therefore
 * break around it; on the icon buttons, whose icon fills the button but for the outline's ring,
 * only the parts of the top and right sides beside the icon remain. A button too small for the
 * rectangle (H < 5, or rounded ends closer than their radius) has no cue.
 *
 * The cue is drawn last, over the body, outline and label, and follows the pressed label.
 */
#ifndef FOCUSCUE_H
#define FOCUSCUE_H

#include <pm/pm.h>

/* The rectangle of the cue of a cx by cy button: its sides are columns xLeft and xRight and rows
 * yBottom and yTop, all inclusive. FALSE when the button has no room for one. */
BOOL ButtonFocusCueFrame(LONG cx, LONG cy, ULONG flStyle, PRECTL prcl);

/* The label's box from the reference point of its text and the text's GpiQueryTextBox points:
 * from the leftmost to the rightmost x (the advance included) and from the lowest to the highest
 * y. Right and top are exclusive, as in every RECTL. */
RECTL ButtonTextBoxRect(POINTL ptlOrigin, const POINTL aptlBox[TXTBOX_COUNT]);

/* TRUE when (x, y) is a pixel of the cue that is drawn: on a side of prclCue, with x + y even,
 * and outside prclLabel. */
BOOL ButtonFocusCueDot(const RECTL *prclCue, const RECTL *prclLabel, LONG x, LONG y);

#endif
