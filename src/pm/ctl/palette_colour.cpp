// The colour palette: its frame and client (#ColourPalette), its swatches (#ColourSwatch), and
// what the two palettes share: finding an open one and placing it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "pm/base/message_text.h"
#include "pm/ctl/classes.h"
#include "pm/ctl/dlgunits.h"
#include "pm/ctl/framegeom.h"
#include "pm/ctl/paint.h"
#include "pm/ctl/palette.h"
#include "pm/ctl/palette_drag.h"
#include "pm/ctl/palette_store.h"
#include "pm/ctl/windowlist.h"

namespace pm::ctl {

namespace {

// Runs the colour palette's client and swatches, and finds, creates and places the frame of either
// palette. While the client is being created it loads the stored colours and makes one child
// window for each. A swatch's window text is the one place its colour lives: painting, dragging
// and saving all parse it from there. After an edit the swatch changes its text, then sends
// WM_CONTROL to its owner, the client, which reads every swatch back and writes the file.
constexpr ULONG kPaletteFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | FCF_TASKLIST;

struct PaletteData : PaletteClientData {
    std::string path;   // where the colours are kept
    bool unsaved = false;  // the last save failed: the title says so until one succeeds
};

constexpr const char* kColourPaletteTitle = "Colour palette";
constexpr const char* kUnsavedTitle = "Colour palette (not saved)";

struct SwatchData : ClassData {
    DragSource drag;
};

// Swatches are a pointer's size, 4 border units apart and from the client's edges.
int32_t swatch_side() { return WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER); }
int32_t swatch_gap() { return 4 * std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER)); }

Rect colour_client_rect() {
    const int32_t s = swatch_side(), g = swatch_gap();
    // Each column adds a swatch and a gap, and one more gap closes the row. No window is needed,
    // so the size can be worked out before the palette exists.
    return {0, 0, kPaletteColumns * (s + g) + g, kPaletteRows * (s + g) + g};
}

// Uses the flags that open_palette creates the frame with; if the two differed, the client would
// come out at the wrong size.
Rect frame_rect_for(const Rect& client) { return frame_from_client(frame_metrics(kPaletteFlags, query_frame_sys_values()), client); }

int32_t margin() { return WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) / 2; }

// Text that doesn't parse as a colour counts as black.
uint32_t swatch_colour(HWND swatch) { return parse_colour_text(window_text(swatch)).value_or(0); }

DragItem colour_item(HWND swatch) {
    DragItem item;
    item.kind = DragItem::Kind::Colour;
    item.rgb = swatch_colour(swatch);
    return item;
}

int32_t unsaved_line_height() { return system_dialog_units().cy_char + swatch_gap(); }

// Shows (or, with an empty reason, takes away) the line above the swatches that says the colours
// are not kept and why. The palette grows by the line below its title bar, whose place on the
// screen stays, and shrinks back when the line goes.
void show_unsaved_line(HWND client, const std::string& reason) {
    const HWND frame = WinQueryWindow(client, QW_PARENT);
    HWND line = WinWindowFromID(client, kPaletteUnsavedLineId);
    const int32_t h = unsaved_line_height();
    SWP swp{};
    if (!WinQueryWindowPos(frame, &swp)) return;
    if (reason.empty()) {
        if (!line) return;
        WinDestroyWindow(line);
        WinSetWindowPos(frame, NULLHANDLE, swp.x, swp.y + h, swp.cx, swp.cy - h, SWP_MOVE | SWP_SIZE);
        return;
    }
    const std::string text = "Not saved: " + reason;
    if (line) {
        WinSetWindowText(line, text.c_str());
        return;
    }
    // The client grows at its top (its children keep their places from its bottom edge): the line
    // takes the new room, a gap from the swatches below it and from the title bar.
    const Rect grid = colour_client_rect();
    const int32_t g = swatch_gap();
    WinSetWindowPos(frame, NULLHANDLE, swp.x, swp.y - h, swp.cx, swp.cy + h, SWP_MOVE | SWP_SIZE);
    WinCreateWindow(client, WC_STATIC, text.c_str(), WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, g, grid.y1,
                    grid.width() - 2 * g, h - g, client, HWND_TOP, kPaletteUnsavedLineId, nullptr, nullptr);
}

// Keeps the colour of the swatch with this id. Other programs share the file: only this swatch
// is written over what it holds now, and the swatches show what the file holds then, their
// changes included.
void save_colour(HWND client, USHORT id) {
    PaletteData* d = ctl_data<PaletteData>(client);
    const HWND swatch = WinWindowFromID(client, id);
    if (!d || !swatch || id < 1 || id > kPaletteColours) return;
    const PaletteChange change{int(id) - 1, swatch_colour(swatch)};
    PaletteColours merged{};
    std::string error;
    // The palette goes on working when its file cannot be written; the next run shows the
    // colours the file last held. A program started from a menu has no terminal: the alarm
    // sounds, the title says so and a line in the palette says why, until a save succeeds.
    const HWND frame = WinQueryWindow(client, QW_PARENT);
    if (!keep_palette_changes(d->path, std::span<const PaletteChange>(&change, 1), merged, error)) {
        std::fprintf(stderr, "pm: cannot keep the colour palette: %s\n", message_text(error, 400).c_str());
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        if (!d->unsaved) WinSetWindowText(frame, kUnsavedTitle);
        d->unsaved = true;
        // The line is short: the reason goes first, without the file's name it starts with.
        std::string_view reason = error;
        if (reason.starts_with(d->path + ": ")) reason.remove_prefix(d->path.size() + 2);
        show_unsaved_line(client, message_text(reason, 400));
        return;
    }
    if (d->unsaved) {
        WinSetWindowText(frame, kColourPaletteTitle);
        show_unsaved_line(client, "");
    }
    d->unsaved = false;
    for (int i = 0; i < kPaletteColours; ++i) {
        const HWND s = WinWindowFromID(client, ULONG(i + 1));
        if (s && swatch_colour(s) != merged[size_t(i)]) WinSetWindowText(s, colour_text(merged[size_t(i)]).c_str());
    }
}

// Edits the swatch's colour in the modal edit dialog, and keeps it when the user chose OK.
void edit_swatch(HWND hwnd) {
    uint32_t rgb = swatch_colour(hwnd);
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // The dialog runs a modal loop: anything, this swatch included, may be gone after it.
    if (!edit_colour(top_level_of(hwnd), rgb) || !WinIsWindow(NULLHANDLE, hwnd)) return;
    WinSetWindowText(hwnd, colour_text(rgb).c_str());
    WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), 0), MPFROMHWND(hwnd));
}

void create_swatches(HWND client) {
    const PaletteData* d = ctl_data<PaletteData>(client);
    const PaletteColours colours = load_palette(d ? d->path : std::string());
    // The top comes from the computed size, not from the window: this runs during WM_CREATE,
    // before open_palette gives the frame its size.
    const int32_t s = swatch_side(), g = swatch_gap(), top = colour_client_rect().y1;
    for (int i = 0; i < kPaletteColours; ++i) {
        const int32_t row = i / kPaletteColumns, col = i % kPaletteColumns;
        // Row 0 is the top one. With s 32 and g 4, its swatches span top - 36 to top - 4, and
        // column 1 starts at x = 40.
        const int32_t x = g + col * (s + g), y = top - (row + 1) * (s + g);
        // The client is owner as well as parent, because a swatch reports its edits to its owner.
        // HWND_BOTTOM puts each new swatch behind the earlier ones, so the z-order follows the
        // index.
        WinCreateWindow(client, WC_COLOURSWATCH, colour_text(colours[size_t(i)]).c_str(), WS_VISIBLE, x, y, s, s,
                        client, HWND_BOTTOM, ULONG(i + 1), nullptr, nullptr);
    }
}

void paint_background(HWND hwnd) {
    RECTL rcl;
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
    Painter p(hps);
    p.fill(to_rect(rcl), sys_rgb(SYSCLR_DIALOGBACKGROUND));
    WinEndPaint(hps);
}

}  // namespace

// Looks through the top-level windows for a frame whose client has the given class. Asking the
// window system each time means there is no stored handle to go stale when a palette is closed.
HWND find_palette(PCSZ client_class) {
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (WinIsWindow(NULLHANDLE, h) && is_class(h, WC_FRAME) && is_class(WinWindowFromID(h, FID_CLIENT), client_class))
            return h;
    return NULLHANDLE;
}

// The palette remembers the window that has the keyboard now, where its Enter applies. When a
// palette has it (the other one, or this one), the window before that palette counts instead.
void remember_target(HWND frame, HWND focus) {
    auto* d = ctl_data<PaletteClientData>(WinWindowFromID(frame, FID_CLIENT));
    if (!d || !focus) return;
    const HWND top = top_level_of(focus);
    const HWND client = WinWindowFromID(top, FID_CLIENT);
    if (is_class(top, WC_FRAME) && (is_class(client, WC_COLOURPALETTE) || is_class(client, WC_FONTPALETTE))) {
        if (top == frame) return;
        if (const auto* other = ctl_data<PaletteClientData>(client)) d->target = other->target;
        return;
    }
    d->target = focus;
}

HWND open_palette(PCSZ client_class, PCSZ title, Rect (*client_size)(HWND client), int32_t below) {
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (const HWND open = find_palette(client_class)) {
        remember_target(open, focus);
        WinSetWindowPos(open, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        return open;
    }
    ULONG fcf = kPaletteFlags;
    HWND c = NULLHANDLE;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, client_class, title, 0, NULLHANDLE, 0, &c);
    if (!frame) return NULLHANDLE;
    remember_target(frame, focus);
    const Rect work = work_area();
    const Rect f = frame_rect_for(client_size(c));
    const Rect at = move_inside(Rect::from_size(work.x1 - margin() - f.width(), work.y1 - below - f.height(), f.width(),
                                                f.height()),
                                work);
    WinSetWindowPos(frame, HWND_TOP, at.x0, at.y0, at.width(), at.height(),
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return frame;
}

HWND open_colour_palette() {
    return open_palette(WC_COLOURPALETTE, kColourPaletteTitle, [](HWND) { return colour_client_rect(); }, margin());
}

// A margin above the colour palette, its height, and a margin below it: 10 + 200 + 10 = 220. It is
// computed, not measured, so it holds when that palette is closed or has been moved.
int32_t font_palette_offset() { return 2 * margin() + frame_rect_for(colour_client_rect()).height(); }

MRESULT EXPENTRY ColourPaletteWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        if (PaletteData* data = make_ctl_data<PaletteData>(hwnd)) data->path = palette_file_path();
        create_swatches(hwnd);
        return 0;
    }
    case WM_DESTROY:
        free_ctl_data(hwnd);
        break;
    case WM_PAINT:
        paint_background(hwnd);
        return 0;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2)) palette_client_focus(hwnd);
        return 0;
    case WM_CONTROL:
        // A swatch was edited: keep its colour.
        save_colour(hwnd, SHORT1FROMMP(mp1));
        return 0;
    case WM_CLOSE:
        // Closing a palette puts it away; the program goes on.
        WinDestroyWindow(WinQueryWindow(hwnd, QW_PARENT));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY ColourSwatchWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SwatchData* d = ctl_data<SwatchData>(hwnd);
    const bool preview = (WinQueryWindowULong(hwnd, QWL_STYLE) & SWS_PREVIEW) != 0;
    if (d && !preview) {
        MRESULT r = nullptr;
        if (d->drag.handle(hwnd, msg, mp1, mp2, colour_item, r)) return r;
    }
    switch (msg) {
    case WM_CREATE:
        make_ctl_data<SwatchData>(hwnd);
        return 0;
    case WM_DESTROY:
        free_ctl_data(hwnd);
        break;
    case WM_PAINT: {
        RECTL rcl;
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        Painter p(hps);
        const Rect r = window_rect(hwnd);
        p.outline(r, sys_rgb(SYSCLR_WINDOWFRAME));
        const Rect inside{r.x0 + p.tx(), r.y0 + p.ty(), r.x1 - p.tx(), r.y1 - p.ty()};
        p.fill(inside, swatch_colour(hwnd));
        if (!preview) paint_item_cue(hwnd, hps, inside, swatch_colour(hwnd));
        WinEndPaint(hps);
        return 0;
    }
    case WM_SETFOCUS:
        if (!preview) palette_item_focus(hwnd, SHORT1FROMMP(mp2) != 0);
        break;
    case WM_FOCUSCUE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_CHAR:
        if (!preview && palette_item_char(hwnd, mp1, mp2, kPaletteColours, kPaletteColumns, colour_item, edit_swatch))
            return MRFROMLONG(TRUE);
        break;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_SETWINDOWPARAMS: {
        const MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_BUTTON1DBLCLK:
        if (preview) break;
        edit_swatch(hwnd);
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
