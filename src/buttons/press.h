/* The press state machine of GradButton: a pure function of the state bits, the message, the
 * style word, the enabled state and the pointer-inside test, giving the new state bits, the
 * actions for the window procedure and whether the reply is default processing.
 *
 *  message          condition                            fbState after   actions                 reply
 *  ---------------  -----------------------------------  --------------  ----------------------  -------
 *  WM_BUTTON1DOWN   style has GBS_NOPUSH                 unchanged       none                    default
 *  WM_BUTTON1DOWN   otherwise                            OR 0x05         focus, capture, repaint 0
 *  WM_MOUSEMOVE     GBF_TRACKING clear                   unchanged       none                    default
 *  WM_MOUSEMOVE     tracking, inside == GBF_MOUSEDOWN    unchanged       none                    default
 *  WM_MOUSEMOVE     tracking, inside != GBF_MOUSEDOWN    toggle 0x04     repaint                 default
 *  WM_BUTTON1UP     disabled                             unchanged       none                    default
 *  WM_BUTTON1UP     enabled, pointer outside             0               release, repaint        0
 *  WM_BUTTON1UP     enabled, pointer inside              0               release, notify(TRUE),  0
 *                                                                        repaint
 *  WM_CHAR          not taken                            unchanged       none                    default
 *  WM_CHAR          taken, key-down                      OR 0x08         repaint                 0
 *  WM_CHAR          taken, key-up                        0               notify(FALSE), repaint  0
 *  WM_SETFOCUS      any                                  unchanged       repaint                 0
 *  WM_ENABLE        any                                  unchanged       repaint                 0
 *  WM_FOCUSCUE      any                                  unchanged       repaint                 0
 *  any other        any                                  unchanged       none                    default
 *
 * WM_CHAR is taken when mp1 has KC_VIRTUALKEY, the virtual key in mp2 is VK_SPACE, the message
 * is a key-up or a first key-down (not an auto-repeat: KC_PREVDOWN without KC_KEYUP), and the
 * button is enabled. WM_BUTTON1DOWN does not look at the enabled state (a disabled window gets
 * no press) nor at the pointer position (a press counts as on the button); WM_BUTTON1UP tests
 * neither GBF_TRACKING nor GBS_NOPUSH, so every release over an enabled button notifies.
 *
 * Ordinary cycles: mouse 0 -> 0x05 -> (out) 0x01 -> (in) 0x05 -> 0; space bar 0 -> 0x08 -> 0.
 */
#ifndef PRESS_H
#define PRESS_H

#include <pm/pm.h>

/* Actions, carried out in this order. */
#define PA_FOCUS    0x0001  /* WinSetFocus(HWND_DESKTOP, hwnd) */
#define PA_CAPTURE  0x0002  /* WinSetCapture(HWND_DESKTOP, hwnd) */
#define PA_RELEASE  0x0004  /* WinSetCapture(HWND_DESKTOP, NULLHANDLE) */
#define PA_NOTIFY   0x0008  /* post WM_COMMAND to the owner, source fPointer */
#define PA_REPAINT  0x0010  /* WinInvalidateRect(hwnd, NULL, FALSE) */

typedef struct _PRESSSTEP {
    BYTE  fbState;   /* the state bits afterwards */
    ULONG flActions; /* PA_* */
    BOOL  fPointer;  /* with PA_NOTIFY: TRUE from the mouse, FALSE from the space bar */
    BOOL  fDefault;  /* reply with default processing; else reply 0 */
} PRESSSTEP;

/* TRUE when a WM_CHAR is a space-bar press or release that a button takes if it is enabled. */
BOOL ButtonIsSpaceKey(MPARAM mp1, MPARAM mp2);

/* One step of the machine. flStyle is read only for WM_BUTTON1DOWN, fEnabled only for
 * WM_BUTTON1UP and a space-bar WM_CHAR, fInside only for WM_MOUSEMOVE while tracking and for
 * WM_BUTTON1UP while enabled: the caller may leave the others FALSE. */
PRESSSTEP ButtonPressStep(BYTE fbState, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG flStyle,
                          BOOL fEnabled, BOOL fInside);

#endif
