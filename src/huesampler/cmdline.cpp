/* The command line. The program itself takes no arguments; it answers --help and --version
   as every program on the system does, and refuses anything else before the window system
   starts, so that a mistyped option never opens a window. */
#include <stdio.h>
#include <string.h>

#include "hsapp.h"

#ifndef HUESAMPLER_VERSION
#error "HUESAMPLER_VERSION comes from the build: the project's version"
#endif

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
    "                             WAYLAND_DISPLAY is set), through SDL2 (without the SDL2\n"
    "                             library it says so and ends with status 1), or a desktop in\n"
    "                             memory\n"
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

/* -1 when the program is to run; else the exit status, after --help, --version or a
   one-line complaint about the first argument that is not one of them. */
int HandleCommandLine(int argc, char *argv[])
{
    PCSZ pszBad;

    if (argc < 2)
        return -1;
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(szUsage, stdout);
        return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        fputs("huesampler " HUESAMPLER_VERSION "\n", stdout);
        return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    }
    /* --help and --version stand alone: with anything after them, that is the bad one. */
    pszBad = argc > 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "--version") == 0)
                 ? argv[2] : argv[1];
    if (pszBad[0] == '-')
        fprintf(stderr, "huesampler: unknown option '%s' (see huesampler --help)\n", pszBad);
    else
        fprintf(stderr, "huesampler: unexpected argument '%s'; the program takes none (see huesampler --help)\n",
                pszBad);
    return 2;
}
