/* GradButton: the shaded push-button control.
 *
 * A shaded button paints itself as a vertical gradient of one base colour, can round either end
 * into a half circle or leave an edge open so that neighbours butt together, draws a white and
 * grey outline and shows a centred label: its window text or, with GBS_ICON, the pointer
 * resource whose decimal id the window text holds. It presses under mouse button 1 and under
 * the space bar and posts WM_COMMAND (mp1 its window id, mp2 CMDSRC_PUSHBUTTON with TRUE from
 * the mouse, FALSE from the keyboard) to its owner.
 *
 * The base colour is GBPP_BASECOLOR or GBPP_BASECOLORINDEX when the button or one of its owners
 * has it, else the system colour SYSCLR_BUTTONMIDDLE; GBM_SETCOLOR sets it directly.
 */
#ifndef BUTTONS_H
#define BUTTONS_H

#include <pm/pm.h>

/* Class name of the control. */
#define WC_GRADBUTTON ((PCSZ) "GradButton")

/* Button styles: the low 16 bits of the window's style word. Any combination is allowed. */
#define GBS_OPENLEFT    0x0001  /* no left edge line; ignored with GBS_ROUNDLEFT */
#define GBS_ROUNDLEFT   0x0002  /* the left end is a half circle */
#define GBS_OPENRIGHT   0x0004  /* no right edge line; ignored with GBS_ROUNDRIGHT */
#define GBS_ROUNDRIGHT  0x0008  /* the right end is a half circle */
#define GBS_ICON        0x0020  /* the window text is the decimal id of a pointer resource */
#define GBS_NOPUSH      0x0040  /* button 1 does not press it (a display-only button) */

/* Button messages. GBM_SETCOLOR: mp1 the new base colour (RGB 0x00RRGGBB); replies TRUE. */
#define GBM_SETCOLOR    (WM_USER + 0)

/* Presentation parameters of the base colour: as RGB, and as a colour index. */
#define GBPP_BASECOLOR       (PP_USER + 0)
#define GBPP_BASECOLORINDEX  (PP_USER + 1)

/* Registers the class "GradButton" for the process; returns the result of WinRegisterClass. */
BOOL APIENTRY RegisterShadedButtonClass(void);

/* The class's window procedure. */
MRESULT EXPENTRY ButtonClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
