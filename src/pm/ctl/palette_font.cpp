// The font palette: its client (#FontPalette) and its entries (#FontEntry). Each entry carries
// its font as its own PP_FONTNAMESIZE, so the window system draws it in that font and a drag
// takes its window text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pm/ctl/classes.h"
#include "pm/ctl/paint.h"
#include "pm/ctl/palette.h"
#include "pm/ctl/palette_drag.h"

namespace pm::ctl {

namespace {

// Builds the list of fonts, makes one child window for each and paints and drags them. On
// WM_CREATE the client asks the system for its faces, turns them into "size.face" names and
// creates an entry per name, with that name both as its window text and as its font.
// layout_entries then measures each entry in its own font and stacks them, relying on the order in
// which they were created. An entry's messages go to its DragSource first, and only those it
// leaves reach the entry's own handling.
struct EntryData : ClassData {
    DragSource drag;
};

// The window text is already in "size.face" form, so it serves as the dragged font unchanged.
DragItem font_item(HWND entry) {
    DragItem item;
    item.kind = DragItem::Kind::Font;
    item.font = window_text(entry);
    return item;
}

// The other spacings are multiples of this, so the floor of 1 keeps them from collapsing to
// nothing.
int32_t border() { return std::max<LONG>(1, WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER)); }
int32_t gap() { return 2 * border(); }
int32_t pad_x() { return 4 * border(); }
int32_t pad_y() { return 2 * border(); }

// Returns the public faces in the system's order and sets system_face to the face current in the
// window's presentation space; it is left alone when the metrics query fails.
std::vector<std::string> installed_faces(HWND hwnd, std::string& system_face) {
    std::vector<std::string> faces;
    const HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm{};
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) system_face = fm.szFacename;
    LONG count = 0;
    // With a count of 0 this fetches nothing and returns how many fonts there are, which sizes the
    // buffer for the second call.
    const LONG total = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), nullptr);
    if (total > 0) {
        std::vector<FONTMETRICS> all(static_cast<size_t>(total));
        count = total;
        GpiQueryFonts(hps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), all.data());
        // count now holds the number actually filled in, so the loop goes by it and not by total.
        for (LONG i = 0; i < count; ++i) faces.emplace_back(all[size_t(i)].szFacename);
    }
    WinReleasePS(hps);
    return faces;
}

// A PRESPARAMS list of one PP_FONTNAMESIZE: the entry's font from its creation on.
std::vector<BYTE> font_presparams(const std::string& name) {
    // The sizes follow the PRESPARAMS layout: total leaves out its own four bytes, and cb includes
    // the terminating null. "10.Helv" gives cb 8, total 16 and a buffer of 20 bytes.
    const ULONG cb = ULONG(name.size() + 1), id = PP_FONTNAMESIZE, total = 8 + cb;
    std::vector<BYTE> out(4 + total, 0);
    std::memcpy(out.data(), &total, 4);
    std::memcpy(out.data() + 4, &id, 4);
    std::memcpy(out.data() + 8, &cb, 4);
    std::memcpy(out.data() + 12, name.c_str(), cb);
    return out;
}

struct Extent {
    int32_t width = 0, height = 0;
};

// The presentation space comes from the entry itself, so its own font is measured. The height is
// the font's full line height, not that of the letters in the text.
Extent text_extent(HWND entry) {
    const std::string t = window_text(entry);
    const HPS hps = WinGetPS(entry);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    POINTL box[TXTBOX_COUNT]{};
    GpiQueryTextBox(hps, LONG(t.size()), t.c_str(), TXTBOX_COUNT, box);
    WinReleasePS(hps);
    // TXTBOX_CONCAT is the point where following text would start, so its x is the advance width.
    return {box[TXTBOX_CONCAT].x, fm.lMaxBaselineExt};
}

// Lays the entries out in a column from the top and returns the client size that holds them.
Rect layout_entries(HWND client) {
    std::vector<std::pair<HWND, Extent>> entries;
    int32_t width = 0, height = gap();
    // Entries were each created at HWND_TOP, so walking from the bottom up visits them in creation
    // order.
    for (HWND h = WinQueryWindow(client, QW_BOTTOM); h; h = WinQueryWindow(h, QW_PREV)) {
        const Extent e = text_extent(h);
        entries.push_back({h, e});
        width = std::max(width, e.width + 2 * pad_x());
        // With a border of 1 and text 16 high, an entry takes 16 + 4 + 2 = 22; two of them and the
        // first gap make 46.
        height += e.height + 2 * pad_y() + gap();
    }
    // The origin is at the bottom left, so y starts at the full height and falls. In that example
    // the entries land at 24 and 2, with a gap of 2 left at either end.
    int32_t y = height;
    for (const auto& [h, e] : entries) {
        y -= gap() + e.height + 2 * pad_y();
        // All entries get the width of the widest, which is why measuring and placing are separate
        // passes.
        WinSetWindowPos(h, NULLHANDLE, gap(), y, width, e.height + 2 * pad_y(), SWP_MOVE | SWP_SIZE);
    }
    return {0, 0, width + 2 * gap(), height};
}

void create_entries(HWND client) {
    std::string system_face;
    const std::vector<std::string> faces = installed_faces(client, system_face);
    ULONG id = 1;
    for (const std::string& e : font_palette_entries(faces, system_face)) {
        // Not const, because WinCreateWindow takes the presentation parameters through a non-const
        // pointer.
        std::vector<BYTE> pp = font_presparams(e);
        WinCreateWindow(client, WC_FONTENTRY, e.c_str(), WS_VISIBLE, 0, 0, 0, 0, client, HWND_TOP, id++, nullptr,
                        pp.data());
    }
}

}  // namespace

// The system face comes first in three sizes, then its bold in two if installed, then the other
// faces at 10 points, up to kMaxFontEntries. An empty system_face just skips the first two groups.
std::vector<std::string> font_palette_entries(const std::vector<std::string>& faces, const std::string& system_face) {
    std::vector<std::string> out;
    auto has = [&](const std::string& f) { return std::find(faces.begin(), faces.end(), f) != faces.end(); };
    const std::string bold = system_face + " Bold";
    if (!system_face.empty())
        for (int pt : {9, 10, 12}) out.push_back(std::to_string(pt) + "." + system_face);
    if (!system_face.empty() && has(bold))
        for (int pt : {10, 12}) out.push_back(std::to_string(pt) + "." + bold);
    for (const std::string& f : faces) {
        if (out.size() >= kMaxFontEntries) break;
        // The system face and its bold are already listed above, so they are not repeated at 10
        // points.
        if (f.empty() || f == system_face || f == bold) continue;
        out.push_back("10." + f);
    }
    // The loop's check cannot shorten what was added before it, so the cap is applied once more.
    if (out.size() > kMaxFontEntries) out.resize(kMaxFontEntries);
    return out;
}

HWND open_font_palette() { return open_palette(WC_FONTPALETTE, "Font palette", layout_entries, font_palette_offset()); }

MRESULT EXPENTRY FontPaletteWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        make_ctl_data<PaletteClientData>(hwnd);
        create_entries(hwnd);
        return 0;
    case WM_DESTROY:
        free_ctl_data(hwnd);
        break;
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2)) palette_client_focus(hwnd);
        return 0;
    case WM_PAINT: {
        RECTL rcl;
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        Painter p(hps);
        p.fill(to_rect(rcl), sys_rgb(SYSCLR_DIALOGBACKGROUND));
        WinEndPaint(hps);
        return 0;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_CLOSE:
        WinDestroyWindow(WinQueryWindow(hwnd, QW_PARENT));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY FontEntryWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    EntryData* d = ctl_data<EntryData>(hwnd);
    if (d) {
        MRESULT r = nullptr;
        if (d->drag.handle(hwnd, msg, mp1, mp2, font_item, r)) return r;
    }
    switch (msg) {
    case WM_CREATE:
        make_ctl_data<EntryData>(hwnd);
        return 0;
    case WM_DESTROY:
        free_ctl_data(hwnd);
        break;
    case WM_PAINT: {
        RECTL rcl;
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        Painter p(hps);
        const Rect r = window_rect(hwnd);
        p.fill(r, sys_rgb(SYSCLR_WINDOW));
        p.outline(r, sys_rgb(SYSCLR_BUTTONDARK));
        p.text(r.x0 + pad_x(), p.centred_baseline(r), window_text(hwnd), sys_rgb(SYSCLR_WINDOWTEXT));
        paint_item_cue(hwnd, hps, {r.x0 + p.tx(), r.y0 + p.ty(), r.x1 - p.tx(), r.y1 - p.ty()}, sys_rgb(SYSCLR_WINDOW));
        WinEndPaint(hps);
        return 0;
    }
    case WM_SETFOCUS:
        palette_item_focus(hwnd, SHORT1FROMMP(mp2) != 0);
        break;
    case WM_FOCUSCUE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_CHAR: {
        ULONG count = 0;
        for (HWND h = WinQueryWindow(WinQueryWindow(hwnd, QW_PARENT), QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) ++count;
        if (palette_item_char(hwnd, mp1, mp2, int(count), 1, font_item, nullptr)) return MRFROMLONG(TRUE);
        break;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
