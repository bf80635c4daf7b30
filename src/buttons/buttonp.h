/* GradButton internals: the instance record, the state bits, and the pieces of the window
 * procedure that live in their own files. Not for the application.
 */
#ifndef BUTTONP_H
#define BUTTONP_H

#include <stddef.h>

#include "buttons.h"

/* State bits of ButtonData.fbState. The button is drawn pressed while GBF_MOUSEDOWN or
 * GBF_KEYDOWN is set. */
#define GBF_TRACKING    0x01  /* a button-1 press began here; the button holds the capture */
#define GBF_MOUSEDOWN   0x04  /* tracking, and the pointer is over the button */
#define GBF_KEYDOWN     0x08  /* the space bar went down on the button */
#define GBF_PRESSED     (GBF_MOUSEDOWN | GBF_KEYDOWN)

/* The instance record: one per window, in window word QWL_USER from the end of WM_CREATE to
 * WM_DESTROY. pszText always points to a terminated string that the record owns. */
typedef struct _ButtonData {
    BYTE     fbState;   /* GBF_* */
    HPOINTER hptrIcon;  /* GBS_ICON: the icon loaded at creation, or NULLHANDLE */
    ULONG    clrBase;   /* base colour, RGB 0x00RRGGBB; the top byte is kept but not used */
    PSZ      pszText;   /* the button's own copy of its window text */
} ButtonData, *PButtonData;

/* Heap blocks of the control (the record and the text copies). ButtonAlloc gives NULL when
 * memory is exhausted; ButtonFree accepts NULL. */
PVOID ButtonAlloc(size_t cb);
void ButtonFree(PVOID pv);

/* WM_PAINT: draws the whole button. */
void ButtonPaint(HWND hwnd, const ButtonData *pbd);

/* The focus cue, drawn last by the paint while the button has the focus and the window system
 * shows the cue (focuscue.cpp). */
BOOL ButtonShowsFocusCue(HWND hwnd);
void ButtonPaintFocusCue(HWND hwnd, HPS hps, const ButtonData *pbd, LONG cx, LONG cy, ULONG flStyle,
                         BOOL fPressed);

/* WM_BUTTON1DOWN, WM_MOUSEMOVE, WM_BUTTON1UP, WM_CHAR, WM_SETFOCUS, WM_ENABLE and WM_FOCUSCUE:
 * runs the press state machine and carries out what it asks. pbd may be NULL for the last three,
 * which do not change the state. */
MRESULT ButtonInput(HWND hwnd, PButtonData pbd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
