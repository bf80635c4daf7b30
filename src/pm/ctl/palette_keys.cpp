// The palettes by keyboard: moving the current item, applying it to the window that had the
// keyboard before, editing it, and its focus cue (palette.h).
#include <algorithm>

#include "pm/ctl/paint.h"
#include "pm/ctl/palette.h"

namespace pm::ctl {

namespace {

PaletteClientData* client_data(HWND client) { return ctl_data<PaletteClientData>(client); }

}  // namespace

// Moves stop at the edges of the grid, as they do in a list; Tab wraps, as it does among a
// dialog's controls.
PaletteKeyStep palette_key(USHORT fs, USHORT vk, int index, int count, int columns) {
    PaletteKeyStep step{PaletteKey::None, index};
    if (count <= 0 || (fs & (KC_KEYUP | KC_ALT)) || !(fs & KC_VIRTUALKEY)) return step;
    columns = std::max(1, columns);
    index = std::clamp(index, 0, count - 1);
    step.index = index;
    const bool ctrl = fs & KC_CTRL, shift = fs & KC_SHIFT;
    if (vk == VK_ENTER || vk == VK_NEWLINE) {
        step.action = ctrl ? PaletteKey::ApplyText : PaletteKey::Apply;
        return step;
    }
    if (ctrl) return step;
    int to = index;
    switch (vk) {
    case VK_LEFT: to = index % columns ? index - 1 : index; break;
    case VK_RIGHT: to = index % columns != columns - 1 && index + 1 < count ? index + 1 : index; break;
    case VK_UP: to = index - columns >= 0 ? index - columns : index; break;
    case VK_DOWN: to = index + columns < count ? index + columns : index; break;
    case VK_TAB: to = shift ? (index + count - 1) % count : (index + 1) % count; break;
    case VK_BACKTAB: to = (index + count - 1) % count; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_F2:
    case VK_SPACE:
        if (!shift) step.action = PaletteKey::Edit;
        return step;
    case VK_ESC:
        step.action = PaletteKey::Close;
        return step;
    default: return step;
    }
    step.action = PaletteKey::Move;
    step.index = to;
    return step;
}

bool palette_item_char(HWND item, MPARAM mp1, MPARAM mp2, int count, int columns, DragItem (*item_of)(HWND),
                       void (*edit)(HWND)) {
    const USHORT fs = SHORT1FROMMP(mp1);
    const HWND client = WinQueryWindow(item, QW_PARENT);
    const int index = int(WinQueryWindowUShort(item, QWS_ID)) - 1;
    const PaletteKeyStep step = palette_key(fs, SHORT2FROMMP(mp2), index, count, columns);
    switch (step.action) {
    case PaletteKey::None:
        return false;
    case PaletteKey::Move:
        if (const HWND to = WinWindowFromID(client, ULONG(step.index + 1))) WinSetFocus(HWND_DESKTOP, to);
        return true;
    case PaletteKey::Apply:
    case PaletteKey::ApplyText: {
        const PaletteClientData* d = client_data(client);
        const HWND target = d ? d->target : NULLHANDLE;
        // The window may have gone since; the user hears that nothing was applied.
        if (!target || !WinIsWindow(NULLHANDLE, target) || !drop_on(target, item_of(item), step.action == PaletteKey::ApplyText))
            WinAlarm(HWND_DESKTOP, WA_ERROR);
        return true;
    }
    case PaletteKey::Edit:
        if (!edit) return false;
        edit(item);
        return true;
    case PaletteKey::Close:
        WinPostMsg(client, WM_CLOSE, nullptr, nullptr);
        return true;
    }
    return false;
}

void palette_item_focus(HWND item, bool gained) {
    if (gained)
        if (PaletteClientData* d = client_data(WinQueryWindow(item, QW_PARENT))) d->current = WinQueryWindowUShort(item, QWS_ID);
    WinInvalidateRect(item, nullptr, FALSE);
}

void palette_client_focus(HWND client) {
    const PaletteClientData* d = client_data(client);
    HWND item = d ? WinWindowFromID(client, d->current) : NULLHANDLE;
    if (!item) item = WinWindowFromID(client, 1);
    if (item) WinSetFocus(HWND_DESKTOP, item);
}

void paint_item_cue(HWND item, HPS hps, const Rect& r, uint32_t under) {
    if (!WinQueryFocusCue(HWND_DESKTOP) || WinQueryFocus(HWND_DESKTOP) != item) return;
    Painter p(hps);
    const int32_t tx = p.tx(), ty = p.ty();
    const Rect c{r.x0 + 2 * tx, r.y0 + 2 * ty, r.x1 - 2 * tx, r.y1 - 2 * ty};
    if (c.x1 - c.x0 < 2 * tx || c.y1 - c.y0 < 2 * ty) return;
    const uint32_t red = (under >> 16) & 0xFF, green = (under >> 8) & 0xFF, blue = under & 0xFF;
    const ULONG ink = red * 299 + green * 587 + blue * 114 >= 128000 ? 0x000000 : 0xFFFFFF;
    // Dots one line wide, a line apart, along the four sides.
    for (int32_t x = c.x0; x + tx <= c.x1; x += 2 * tx) {
        p.fill({x, c.y0, x + tx, c.y0 + ty}, ink);
        p.fill({x, c.y1 - ty, x + tx, c.y1}, ink);
    }
    for (int32_t y = c.y0 + 2 * ty; y + ty <= c.y1 - ty; y += 2 * ty) {
        p.fill({c.x0, y, c.x0 + tx, y + ty}, ink);
        p.fill({c.x1 - tx, y, c.x1, y + ty}, ink);
    }
}

}  // namespace pm::ctl
