// The palettes: the colour palette and the font palette, frames of the window system from which
// a colour or a font is dragged onto any window (palette_drag.h).
//
// - Each is opened from any frame's system menu ("Colour palette", mnemonic P; "Font palette",
//   mnemonic F, below a separator), exists at most once, and comes to the front when asked for
//   again. Closing it destroys it.
// - The colour palette is a grid of swatches (#ColourSwatch windows, whose window text is their
//   colour as "#RRGGBB"): the 16 standard colours and a row of greys. A double click on a swatch
//   opens a small dialog that edits it with red, green and blue steps; the colours are kept in
//   palette.ini (palette_store.h).
// - The font palette is a column of entries (#FontEntry windows, whose window text is their
//   PP_FONTNAMESIZE value, "10.DejaVu Sans"), each drawn in its own font: the system face at 9,
//   10 and 12 points, its bold face at 10 and 12, then every other face installed at 10 points,
//   in order of name, up to kMaxFontEntries entries.
// - The palettes sit at the top right of the work area, the font palette below the colour one.
// - By keyboard (palette_keys.cpp): the keyboard goes to the current swatch or entry, which
//   shows the focus cue once a key has moved the focus, as buttons do. The arrow keys move it
//   (Tab and Shift+Tab in reading order, wrapping; Home and End to the first and last); Enter
//   applies it to the window that had the keyboard before the palette was opened or brought
//   forward (a colour as its background, with Ctrl held as its text colour); F2 or Space edits
//   a swatch; Esc puts the palette away.
//
// The edit dialog's steps are GradButtons when a class of that name is registered (the program
// registers it; the window system never links it), else the window system's own push buttons
// (WC_BUTTON). Either way they are driven only through PM: created by class name with a plain
// style, tinted with PP_BACKGROUNDCOLOR, heard through WM_COMMAND.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pm/pm.h>

#include "pm/base/geometry.h"
#include "pm/ctl/classes.h"
#include "pm/ctl/palette_drag.h"

namespace pm::ctl {

// The system-menu items, in the window system's own range of commands.
inline constexpr USHORT SC_COLOURPALETTE = 0x8030;
inline constexpr USHORT SC_FONTPALETTE = 0x8031;

// The window classes of the palettes (names that programs cannot register).
inline constexpr PCSZ WC_COLOURPALETTE = "#ColourPalette";
inline constexpr PCSZ WC_COLOURSWATCH = "#ColourSwatch";
inline constexpr PCSZ WC_FONTPALETTE = "#FontPalette";
inline constexpr PCSZ WC_FONTENTRY = "#FontEntry";

// Swatch style (low bits): a swatch that only shows its colour (the edit dialog's preview); it
// takes no drag and no double click.
inline constexpr ULONG SWS_PREVIEW = 0x0001;

inline constexpr size_t kMaxFontEntries = 16;

// The id of the colour palette's line of text (a static above the swatches) that says why its
// colours are not kept, while a save has failed and none has succeeded since.
inline constexpr ULONG kPaletteUnsavedLineId = 0x100;

// What both palette clients keep: the window that had the keyboard before the palette was
// opened or brought forward, where Enter applies the current item, and the current item's id
// (1 for the first).
struct PaletteClientData : ClassData {
    HWND target = NULLHANDLE;
    ULONG current = 1;
};

// A key on a palette item: what it does, and the item (0 for the first of count, laid out in
// rows of `columns` in reading order) that is current after it.
enum class PaletteKey : uint8_t { None, Move, Apply, ApplyText, Edit, Close };
struct PaletteKeyStep {
    PaletteKey action = PaletteKey::None;
    int index = 0;
};
PaletteKeyStep palette_key(USHORT fs, USHORT vk, int index, int count, int columns);
// The keys of a palette item (a swatch or a font entry, child of its palette's client with ids
// 1 to count): true when the key was taken. item_of gives what Enter applies; edit, when not
// null, edits the item (F2, Space).
bool palette_item_char(HWND item, MPARAM mp1, MPARAM mp2, int count, int columns, DragItem (*item_of)(HWND),
                       void (*edit)(HWND));
// An item got or lost the keyboard: it becomes current, and it is drawn again with or without
// its focus cue.
void palette_item_focus(HWND item, bool gained);
// The palette client got the keyboard: it hands it on to its current item.
void palette_client_focus(HWND client);
// Draws the focus cue of an item whose inside is r, when it has the keyboard and the cue is on:
// a dotted rectangle two lines inside r, black on a light colour and white on a dark one.
void paint_item_cue(HWND item, HPS hps, const Rect& r, uint32_t under);

MRESULT EXPENTRY ColourPaletteWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ColourSwatchWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY FontPaletteWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY FontEntryWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Opens the palette, or brings it to the front and activates it when it is open; its frame, or
// NULLHANDLE when it cannot be made.
HWND open_colour_palette();
HWND open_font_palette();
// The open palette's frame, or NULLHANDLE.
HWND find_palette(PCSZ client_class);
// What the two share: an open palette comes to the front; a new one is made with a client of
// the size client_size gives for its client (which exists by then), its top-right corner `below`
// pixels under the top of the work area, and shown.
HWND open_palette(PCSZ client_class, PCSZ title, Rect (*client_size)(HWND client), int32_t below);
// How far under the work area's top the font palette goes: below the colour palette's place.
int32_t font_palette_offset();

// The font palette's entries for the installed faces (in order of name) and the system font's
// face: see above.
std::vector<std::string> font_palette_entries(const std::vector<std::string>& faces, const std::string& system_face);

// The edit dialog's step of one channel: +-1, or +-16 to the next multiple of 16 (255 at the top),
// always within 0 to 255.
int step_channel(int value, int step);
// Runs the modal edit dialog for rgb, owned by owner; the new colour when the user chose OK.
bool edit_colour(HWND owner, uint32_t& rgb);

}  // namespace pm::ctl
