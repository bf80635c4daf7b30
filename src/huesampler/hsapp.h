/* HueSampler's own declarations: the window procedures, the start-up that main runs, the
   application state, the table of the ten buttons, and the pure layout and command helpers
   that the window procedures call. */
#ifndef HSAPP_H
#define HSAPP_H

#include <pm/pm.h>

#include "huesampler.h"

#define CBUTTONS        10      /* buttons in the client, ids 0 to 9 */
#define CCHSTATUS       32      /* status text buffer: 29 characters at most, and the zero */

/* ---- window procedures and start-up ------------------------------------------------------ */

MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

/* The WM_COMMAND branch of ClientWndProc. */
MRESULT ClientCommand(HWND hwnd, USHORT idCmd);

/* Makes rgb the current colour as though the step buttons had stepped there: each step button is
   enabled exactly while its component can still step its way, then the common tail of the
   commands runs (status text, frame, About button). */
void ClientSetColor(HWND hwnd, ULONG rgb);

/* The WM_CHAR branch of ClientWndProc: the keys the buttons leave to it. TRUE when it took the
   key; the others go on to default processing. */
BOOL ClientChar(HWND hwnd, MPARAM mp1, MPARAM mp2);

/* Enables or disables one of the client's buttons, telling the window system only of a
   change. A button disabled while it has the focus first gives the focus to the next enabled
   stop after it. */
void EnableButton(USHORT id, BOOL fEnable);

/* The clipboard: the current colour as text out, a colour from the text in. Each sounds the
   alarm when it cannot (no clipboard, or a text that is no colour). */
void CopyColor(HWND hwnd);
void PasteColor(HWND hwnd);
/* WM_DRAWCLIPBOARD: a paste that waited for another program's text takes it now. */
void ClipboardArrived(HWND hwnd);

/* Registers GradButton and the client class "HueSampler" and creates the main frame with its
   client; returns the frame, or NULLHANDLE when the window system could not create it. main
   runs this between creating its queue and its message loop; the tests run the same. */
HWND CreateHueSamplerWindow(HAB hab, PHWND phwndClient);

/* The command line (cmdline.cpp, part of the program only): -1 when the program is to run,
   else the status to end with, after answering --help or --version or refusing an argument. */
int HandleCommandLine(int argc, char *argv[]);

/* ---- application state (static storage, zero until the client's WM_CREATE) --------------- */

extern HWND  hwndFrame;                 /* the client's parent, the main frame */
extern HWND  ahwndButton[CBUTTONS];     /* the ten buttons, indexed by id */
extern LONG  cxClient;                  /* client size from the last WM_SIZE */
extern LONG  cyClient;
extern LONG  cyLine;                    /* lMaxBaselineExt of the client's font */
extern LONG  cxButton;                  /* pointer width + 4 */
extern LONG  cyButton;                  /* pointer height + 4 */
extern ULONG rgbCurrent;                /* the current colour, 0x00RRGGBB */
extern CHAR  szStatus[CCHSTATUS];       /* the status text last formatted */

/* ---- the button table --------------------------------------------------------------------- */

/* How big a button is made at creation. */
#define BSZ_ICON        0       /* cxButton x cyButton */
#define BSZ_STATUS      1       /* 0 x text height; the layout gives it the client's width */
#define BSZ_STEP        2       /* cxButton x text height */
#define BSZ_WIDE        3       /* 2 cxButton x text height */

/* Which colour a button is sent with GBM_SETCOLOR at creation. */
#define BTN_NOTINT      0       /* none: the control's default colouring */
#define BTN_FIXEDTINT   1       /* rgbTint */
#define BTN_CURRENTTINT 2       /* rgbCurrent */

typedef struct _BUTTONDEF {
    USHORT id;
    PCSZ   pszText;
    ULONG  flStyle;
    USHORT fsSize;              /* BSZ_* */
    USHORT fsTint;              /* BTN_*TINT */
    ULONG  rgbTint;             /* with BTN_FIXEDTINT */
} BUTTONDEF;

extern const BUTTONDEF abdButton[CBUTTONS];     /* in id order */

/* What screen readers say for each button, in id order: a name where the window text is no
   help ("<", an icon's resource id; NULL keeps the text) and a description. */
typedef struct _BUTTONSPEECH {
    PCSZ pszName;
    PCSZ pszDescription;
} BUTTONSPEECH;

extern const BUTTONSPEECH absButtonSpeech[CBUTTONS];

/* ---- layout and the shrink rule (pure) ---------------------------------------------------- */

/* An arithmetic shift right by one bit: rounds toward minus infinity, half(-5) is -3. */
inline LONG half(LONG v) { return v >> 1; }

/* Height of a text button: (5 x cyLine) / 4. */
LONG TextButtonHeight(LONG lLine);

/* The creation size of a button of size kind fsSize. */
SIZEL ButtonCreateSize(USHORT fsSize, LONG lLine, LONG cxBtn, LONG cyBtn);

/* One WinSetWindowPos of the layout: with SWP_MOVE only x and y count, with SWP_SIZE only cx
   and cy. */
typedef struct _BUTTONPLACE {
    USHORT id;
    LONG   x;
    LONG   y;
    LONG   cx;
    LONG   cy;
    ULONG  fl;
} BUTTONPLACE;

/* The ten placements for a client of cx x cy, in the order they are made: 0, 1, 3 to 8, 9
   and last the status bar 2. */
void LayoutButtons(LONG cx, LONG cy, LONG lLine, LONG cxBtn, LONG cyBtn,
                   BUTTONPLACE abp[CBUTTONS]);

/* TRUE when the client is big enough for one more shrink step. */
BOOL ShrinkFits(LONG cx, LONG cy, LONG lLine, LONG cxBtn, LONG cyBtn);

/* ---- commands (pure) ---------------------------------------------------------------------- */

/* The outcome of a colour step: the new colour; fLimit when the stepped component reached 0
   (down) or 255 (up), so that idSelf is to be disabled; idOther is the other button of the
   pair, to be enabled again when it is disabled. */
typedef struct _COLORSTEP {
    ULONG  rgbNew;
    BOOL   fLimit;
    USHORT idSelf;
    USHORT idOther;
} COLORSTEP;

/* FALSE, and *pcs untouched, when idCmd is not one of the six step commands 3 to 8. */
BOOL ColorStep(ULONG rgb, USHORT idCmd, COLORSTEP* pcs);

/* Whether step button id is enabled when the colour is rgb and only the buttons stepped it: a
   down button unless its component is 0, an up button unless it is 255. TRUE for other ids. */
BOOL StepEnabled(ULONG rgb, USHORT id);

/* Moves the edges of the working rectangle prcl (desktop coordinates) for command idCmd, with
   the client size cx x cy: in by (cx/20, cy/20) for IDB_SHRINK, out for IDB_GROW; any other
   command leaves it as it is. */
void SizeStep(PRECTL prcl, USHORT idCmd, LONG cx, LONG cy);

/* "Red: %d Green: %d Blue: %d" of the colour rgb into achBuf. */
void FormatStatus(ULONG rgb, CHAR achBuf[CCHSTATUS]);

/* ---- keyboard (pure) ---------------------------------------------------------------------- */

/* What a key that reaches the client does. */
#define KA_NONE         0       /* not the client's: default processing */
#define KA_NEXT         1       /* Tab, Right, Down: focus the next stop */
#define KA_PREV         2       /* Shift+Tab, Left, Up: focus the previous stop */
#define KA_COPY         3       /* Ctrl+C, Ctrl+Insert */
#define KA_PASTE        4       /* Ctrl+V, Shift+Insert */

/* The action of a WM_CHAR (fsflags, character, virtual key); key-ups of these keys have the
   same action, so that the client takes both halves of the keys it uses. */
ULONG ClientKeyAction(USHORT fs, USHORT ch, USHORT vk);

#define CFOCUSSTOPS     9       /* the buttons Tab stops at: all but the status bar */

/* The focus stops in reading order: red "<", red ">", green "<", green ">", blue "<", blue ">",
   shrink, grow, About. */
extern const USHORT aidFocusOrder[CFOCUSSTOPS];

/* The stop after (lDir +1) or before (-1) button idFrom among the enabled ones, wrapping; from a
   button that is no stop (or -1, none), the first or the last enabled stop. -1 when no stop is
   enabled. afEnabled is indexed by button id. */
LONG FocusStep(LONG idFrom, LONG lDir, const BOOL afEnabled[CBUTTONS]);

/* ---- colour text (pure) -------------------------------------------------------------------- */

#define CCHCOLORTEXT    8       /* "#RRGGBB" and the zero */

/* The colour as "#RRGGBB", upper-case hex: what stylesheets and editors take. */
void FormatColorText(ULONG rgb, CHAR achBuf[CCHCOLORTEXT]);

/* A colour from text, blanks around it ignored: "#RRGGBB", "#RGB" (each digit doubled),
   "rgb(R, G, B)" or three numbers R G B separated by blanks or commas, each number 0 to 255 in
   at most three decimal digits. FALSE, and *prgb untouched, for anything else. */
BOOL ParseColorText(PCSZ psz, PULONG prgb);

#endif
