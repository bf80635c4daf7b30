/* The command line. The program itself takes no arguments; it answers --help and --version
   as every program on the system does, and refuses anything else before the window system
   starts, so that a mistyped option never opens a window. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "hsapp.h"

#ifndef HUESAMPLER_VERSION
#error "HUESAMPLER_VERSION comes from the build: the project's version"
#endif

/* An argument as a message quotes it: at most CCHQUOTED bytes of it, then "..."; a control
   character, a byte beyond ASCII and the backslash written as \xNN (\\), so that nothing in it
   can move or recolour the terminal. */
#define CCHQUOTED 80
static void QuoteArgument(PCSZ psz, CHAR *pszOut, size_t cbOut)
{
    static const char szHex[] = "0123456789ABCDEF";
    size_t i, o = 0;

    for (i = 0; psz[i] && i < CCHQUOTED && o + 5 < cbOut; i++) {
        unsigned char ch = (unsigned char)psz[i];
        if (ch == '\\') {
            pszOut[o++] = '\\';
            pszOut[o++] = '\\';
        } else if (ch < 0x20 || ch >= 0x7F) {
            pszOut[o++] = '\\';
            pszOut[o++] = 'x';
            pszOut[o++] = szHex[ch >> 4];
            pszOut[o++] = szHex[ch & 0xF];
        } else {
            pszOut[o++] = (char)ch;
        }
    }
    if (psz[i] && o + 4 <= cbOut) {
        memcpy(pszOut + o, "...", 3);
        o += 3;
    }
    pszOut[o] = '\0';
}

static const CHAR szUsage[] =
    "Usage: huesampler [--help | --version]\n"
    "\n"
    "Mix a colour with shaded push buttons. The three pairs of < and > buttons step the\n"
    "red, green and blue parts of the colour, the arrow buttons shrink and grow the window,\n"
    "and About opens a dialog.\n"
    "\n"
    "Keys:\n"
    "  Tab, Shift+Tab   the next, the previous button (the arrow keys too)\n"
    "  Space            press the button that has the focus\n"
    "  Ctrl+C, Ctrl+Ins copy the colour to the clipboard as #RRGGBB\n"
    "  Ctrl+V, Shift+Ins  paste a colour: #RRGGBB, #RGB, rgb(R, G, B) or R G B\n"
    "  Alt+F4           close the window and end the program\n"
    "  Shift+F10, Menu  open the system menu (Alt+Space and F10 too, where the window\n"
    "                   manager leaves them to the program)\n"
    "  Ctrl+Shift+C/F   the colour, the font palette: arrows choose, Enter applies to the\n"
    "                   window that had the keyboard (Ctrl+Enter: as text colour), F2 edits,\n"
    "                   Esc puts it away; mouse button 2 drags onto any window\n"
    "  Alt+F5/F7/F8     restore, move, size the window (arrows, then Enter or Esc)\n"
    "  Alt+F9/F10       minimise, maximise the window\n"
    "  Ctrl+Esc         the window list\n"
    "  Alt+Esc          the next window\n"
    "  Tab, Enter, Esc  in the About dialog: next control, OK, Cancel\n"
    "\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY   the display to open the window on\n"
    "  PM_HOST=x11|wayland|sdl|headless\n"
    "                             a window on the X display (the default when only DISPLAY is\n"
    "                             set), on the Wayland compositor (the default when\n"
    "                             WAYLAND_DISPLAY is set), through SDL2 (loaded only then:\n"
    "                             without its library, Debian's libsdl2-2.0-0, it says what to\n"
    "                             install and ends with status 1), or a desktop in memory\n"
    "  PM_MODE=windows|desktop    a window of its own for each frame, dialog and menu (the\n"
    "                             default on a display), or the whole desktop in one window\n"
    "  PM_DESKTOP=WIDTHxHEIGHT    the desktop's size in pixels (default 1024x768 times the scale)\n"
    "  PM_SCALE=1..8              the device scale (default: the desktop's setting or the\n"
    "                             display's density; 1 headless)\n"
    "  PM_SCRIPT=FILE             headless: play the input and capture commands in FILE\n"
    "  PM_EXIT_AFTER_FIRST_FRAME=1  end once the first frame is on the screen\n"
    "  XDG_CONFIG_HOME=DIR        where the colour palette keeps its colours (DIR/pm/palette.ini)\n"
    "\n"
    "Headless without a script, the program runs until SIGINT (Ctrl+C), SIGTERM or SIGHUP\n"
    "closes it; with one, those signals close it as well (the lines still to come are not run).\n"
    "\n"
    "Exit status:\n"
    "  0  the program was closed (by its user, its script's end, or SIGINT, SIGTERM or SIGHUP\n"
    "     headless)\n"
    "  1  it could not start or could not go on: no display, a bad setting, no font,\n"
    "     or the display went away\n"
    "  2  a bad argument, or a script that cannot be read or played\n"
    "  3  the program did not end after the last line of its script\n"
    "  4  the program ended before its script did\n"
    "\n"
    "See huesampler(1) for the script language.\n";

/* 0 when the answer on stdout was written; else, with a line on stderr that says why, 1. */
static int AnswerWritten(PCSZ pszWhat)
{
    if (fflush(stdout) == 0 && !ferror(stdout))
        return 0;
    fprintf(stderr, "huesampler: cannot write %s: %s\n", pszWhat, strerror(errno));
    return 1;
}

/* -1 when the program is to run; else the exit status, after --help, --version or a
   one-line complaint about the first argument that is not one of them. */
int HandleCommandLine(int argc, char *argv[])
{
    PCSZ pszBad;
    CHAR szBad[4 * CCHQUOTED + 8];
    BOOL fAfter;

    if (argc < 2)
        return -1;
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(szUsage, stdout);
        return AnswerWritten("the help");
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        fputs("huesampler " HUESAMPLER_VERSION "\n", stdout);
        return AnswerWritten("the version");
    }
    /* --help and --version stand alone: with anything after them, that is the bad one. */
    fAfter = argc > 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "--version") == 0);
    pszBad = fAfter ? argv[2] : argv[1];
    QuoteArgument(pszBad, szBad, sizeof szBad);
    if (fAfter)
        fprintf(stderr, "huesampler: %s takes nothing after it, not '%s' (see huesampler --help)\n", argv[1], szBad);
    else if (pszBad[0] == '-')
        fprintf(stderr, "huesampler: unknown option '%s' (see huesampler --help)\n", szBad);
    else
        fprintf(stderr, "huesampler: unexpected argument '%s'; the program takes none (see huesampler --help)\n",
                szBad);
    return 2;
}
