/* The ten buttons of the client: window text, style word, creation size and tint. WM_CREATE
   creates them from this table in id order and WM_SIZE places them.

   Each new button is inserted at the bottom of the z-order, so button 0 ends up on top; that
   matters only where buttons overlap in a very small client. No button has WS_TABSTOP,
   WS_GROUP or WS_DISABLED: all ten start enabled. A left button of a pair is open on its right
   and a right one open on its left, and the layout makes them touch, so each pair reads as one
   button split in two. The icon buttons' texts are the ids of their pointer resources. */
#include "buttons.h"
#include "hsapp.h"

const BUTTONDEF abdButton[CBUTTONS] = {
    { IDB_SHRINK,    "100",        WS_VISIBLE | GBS_ICON | GBS_OPENRIGHT,
      BSZ_ICON,   BTN_NOTINT,      0 },
    { IDB_GROW,      "101",        WS_VISIBLE | GBS_ICON | GBS_OPENLEFT,
      BSZ_ICON,   BTN_NOTINT,      0 },
    { IDB_STATUS,    "Status Bar", WS_VISIBLE | GBS_NOPUSH,
      BSZ_STATUS, BTN_NOTINT,      0 },
    { IDB_REDDOWN,   "<",          WS_VISIBLE | GBS_OPENRIGHT,
      BSZ_STEP,   BTN_FIXEDTINT,   0x00FFCCCC },
    { IDB_REDUP,     ">",          WS_VISIBLE | GBS_OPENLEFT,
      BSZ_STEP,   BTN_FIXEDTINT,   0x00FFCCCC },
    { IDB_GREENDOWN, "<",          WS_VISIBLE | GBS_OPENRIGHT,
      BSZ_STEP,   BTN_FIXEDTINT,   0x00CCFFCC },
    { IDB_GREENUP,   ">",          WS_VISIBLE | GBS_OPENLEFT,
      BSZ_STEP,   BTN_FIXEDTINT,   0x00CCFFCC },
    { IDB_BLUEDOWN,  "<",          WS_VISIBLE | GBS_OPENRIGHT,
      BSZ_STEP,   BTN_FIXEDTINT,   0x00CCCCFF },
    { IDB_BLUEUP,    ">",          WS_VISIBLE | GBS_OPENLEFT,
      BSZ_STEP,   BTN_FIXEDTINT,   0x00CCCCFF },
    { IDB_ABOUT,     "About",      WS_VISIBLE | GBS_ROUNDLEFT | GBS_ROUNDRIGHT,
      BSZ_WIDE,   BTN_CURRENTTINT, 0 },
};

/* The status bar keeps its text as its name: that is what it says. */
const BUTTONSPEECH absButtonSpeech[CBUTTONS] = {
    { "Shrink window",    "Makes the window smaller about its centre" },
    { "Grow window",      "Makes the window larger about its centre" },
    { NULL,               "The red, green and blue of the current colour" },
    { "Less red",         "Takes one from the red of the current colour" },
    { "More red",         "Adds one to the red of the current colour" },
    { "Less green",       "Takes one from the green of the current colour" },
    { "More green",       "Adds one to the green of the current colour" },
    { "Less blue",        "Takes one from the blue of the current colour" },
    { "More blue",        "Adds one to the blue of the current colour" },
    { "About HueSampler", "Shows the About dialog, in the current colour" },
};
