// Dragging colours and fonts out of the palettes; see palette_drag.h for the state table.
#include "pm/ctl/palette_drag.h"

#include <cstring>
#include <vector>

#include "pm/gpi/pointer.h"
#include "pm/win/pointer_image.h"
#include "pm/ctl/classes.h"

namespace pm::ctl {

namespace {

constexpr int32_t kGrid = 32;

// The real handle of the desktop window (HWND_DESKTOP is a stand-in that calls accept); h itself
// for any other window.
HWND real_handle(HWND h) {
    if (h != HWND_DESKTOP) return h;
    const HWND top = WinQueryWindow(HWND_DESKTOP, QW_TOP);
    return top ? WinQueryWindow(top, QW_PARENT) : h;
}

bool has_own(HWND h, ULONG id) {
    BYTE buf[4];
    return WinQueryPresParam(h, id, 0, nullptr, sizeof buf, buf, QPF_NOINHERIT) != 0;
}

// x shows target's value of id: it is target, or its owner chain reaches target before any
// window with a value of its own.
bool inherits(HWND x, HWND target, ULONG id) {
    if (x == target) return true;
    if (has_own(x, id)) return false;
    HWND o = WinQueryWindow(x, QW_OWNER);
    for (int guard = 0; o && guard < 1000; ++guard, o = WinQueryWindow(o, QW_OWNER)) {
        if (o == target) return true;
        if (has_own(o, id)) return false;
    }
    return false;
}

void collect(HWND parent, std::vector<HWND>& out, int depth) {
    if (depth > 200) return;
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        out.push_back(h);
        collect(h, out, depth + 1);
    }
}

// The arrow at scale 1, as a colour-pointer image to draw on.
res::ColorPointer arrow_image() {
    res::ColorPointer img;
    img.width = img.height = kGrid;
    const size_t n = size_t(kGrid) * kGrid;
    img.and_mask.assign(n, 1);
    img.xor_mask.assign(n, 0);
    img.color.assign(n, 0);
    img.hotspot_x = 1;
    img.hotspot_y = kGrid - 2;
    if (std::unique_ptr<gpi::Pointer> arrow = gpi::make_system_pointer(SPTR_ARROW, 1)) {
        img.hotspot_x = arrow->hotspot().x;
        img.hotspot_y = arrow->hotspot().y;
        for (int32_t y = 0; y < kGrid && y < arrow->height(); ++y)
            for (int32_t x = 0; x < kGrid && x < arrow->width(); ++x) {
                const size_t i = size_t(y) * kGrid + size_t(x);
                switch (arrow->kind(x, y)) {
                case gpi::Pointer::Kind::Color:
                    img.and_mask[i] = 0;
                    img.color[i] = arrow->color(x, y);
                    break;
                case gpi::Pointer::Kind::Invert:
                    img.xor_mask[i] = 1;
                    break;
                case gpi::Pointer::Kind::Transparent:
                    break;
                }
            }
    }
    return img;
}

void paint(res::ColorPointer& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb) {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const size_t i = size_t(y) * kGrid + size_t(x);
            img.and_mask[i] = 0;
            img.xor_mask[i] = 0;
            img.color[i] = rgb;
        }
}

// The label of the drag pointers: a box at the lower right, x 15 to 30, y 1 to 14, framed in
// black; white frames the black so that the box shows on any background.
constexpr int32_t kBoxX0 = 15, kBoxY0 = 1, kBoxX1 = 31, kBoxY1 = 15;

void box(res::ColorPointer& img, uint32_t fill) {
    paint(img, kBoxX0 - 1, kBoxY0 - 1, kBoxX1 + 1, kBoxY1 + 1, 0xFFFFFF);
    paint(img, kBoxX0, kBoxY0, kBoxX1, kBoxY1, 0x000000);
    paint(img, kBoxX0 + 1, kBoxY0 + 1, kBoxX1 - 1, kBoxY1 - 1, fill);
}

}  // namespace

res::ColorPointer colour_drag_image(uint32_t rgb) {
    res::ColorPointer img = arrow_image();
    box(img, rgb & 0xFFFFFF);
    return img;
}

res::ColorPointer font_drag_image() {
    res::ColorPointer img = arrow_image();
    box(img, 0xFFFFFF);
    // A capital A, 7 wide and 9 high, top row first.
    static constexpr const char* kA[] = {
        "...#...", "..#.#..", "..#.#..", ".#...#.", ".#...#.", ".#####.", "#.....#", "#.....#", "#.....#",
    };
    const int32_t left = kBoxX0 + 5, top = kBoxY1 - 3;
    for (int32_t r = 0; r < 9; ++r)
        for (int32_t c = 0; c < 7; ++c)
            if (kA[r][c] == '#') paint(img, left + c, top - r, left + c + 1, top - r + 1, 0x000000);
    return img;
}

ULONG drop_presparam(const DragItem& item, bool ctrl) {
    if (item.kind == DragItem::Kind::Font) return PP_FONTNAMESIZE;
    return ctrl ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR;
}

void repaint_inheritors(HWND target, ULONG id) {
    target = real_handle(target);
    std::vector<HWND> all{real_handle(HWND_DESKTOP)};
    collect(HWND_DESKTOP, all, 0);
    for (HWND h : all)
        if (inherits(h, target, id)) WinInvalidateRect(h, nullptr, FALSE);
}

bool drop_on(HWND target, const DragItem& item, bool ctrl) {
    const ULONG id = drop_presparam(item, ctrl);
    BOOL ok = FALSE;
    if (item.kind == DragItem::Kind::Font) {
        ok = WinSetPresParam(target, id, ULONG(item.font.size() + 1), const_cast<char*>(item.font.c_str()));
    } else {
        ULONG rgb = item.rgb & 0xFFFFFF;
        ok = WinSetPresParam(target, id, sizeof rgb, &rgb);
    }
    if (!ok) return false;
    // WM_PRESPARAMCHANGED may have destroyed the window.
    if (WinIsWindow(NULLHANDLE, real_handle(target))) repaint_inheritors(target, id);
    return true;
}

DragSource::~DragSource() {
    if (m_pointer) WinDestroyPointer(m_pointer);
}

void DragSource::stop(HWND hwnd) {
    m_active = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    if (WinQueryPointer(HWND_DESKTOP) == m_pointer || m_pointer == NULLHANDLE)
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    if (m_pointer) WinDestroyPointer(m_pointer);
    m_pointer = NULLHANDLE;
}

void DragSource::cancel(HWND hwnd) {
    if (m_active) stop(hwnd);
}

void DragSource::finish(HWND hwnd, bool ctrl) {
    const DragItem item = m_item;
    stop(hwnd);
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    HWND target = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
    if (!target) target = HWND_DESKTOP;
    // A release over the palette the drag came from puts the item back: a cancel.
    const HWND home = top_level_of(hwnd);
    if (home && (target == home || is_within(target, home))) return;
    drop_on(target, item, ctrl);
}

bool DragSource::handle(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, DragItem (*item_of)(HWND), MRESULT& result) {
    const USHORT keys = SHORT2FROMMP(mp2);
    result = MRFROMLONG(TRUE);
    if (!m_active) {
        const bool by_button2 = msg == WM_BUTTON2DOWN || msg == WM_BUTTON2DBLCLK;
        const bool by_alt_button1 = (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) && (keys & KC_ALT);
        if (!by_button2 && !by_alt_button1) return false;
        if (!WinSetCapture(HWND_DESKTOP, hwnd)) return true;
        m_active = true;
        m_up_msg = by_button2 ? WM_BUTTON2UP : WM_BUTTON1UP;
        m_item = item_of(hwnd);
        // The keyboard comes here, so that Esc reaches the drag.
        WinSetFocus(HWND_DESKTOP, hwnd);
        m_pointer = create_pointer(m_item.kind == DragItem::Kind::Font ? font_drag_image() : colour_drag_image(m_item.rgb));
        if (m_pointer) WinSetPointer(HWND_DESKTOP, m_pointer);
        return true;
    }
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN: case WM_BUTTON1UP: case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN: case WM_BUTTON2UP: case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN: case WM_BUTTON3UP: case WM_BUTTON3DBLCLK:
        if (WinQueryCapture(HWND_DESKTOP) != hwnd) {
            // Someone else took the pointer: the drag is over.
            stop(hwnd);
            return false;
        }
        if (msg == m_up_msg) finish(hwnd, (keys & KC_CTRL) != 0);
        else if (m_pointer) WinSetPointer(HWND_DESKTOP, m_pointer);
        return true;
    case WM_CHAR: {
        const USHORT fs = SHORT1FROMMP(mp1);
        if (!(fs & KC_KEYUP) && (fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_ESC) {
            stop(hwnd);
            return true;
        }
        // Modifier keys pressed during the drag (Ctrl for the text colour) go no further.
        return true;
    }
    case WM_SETFOCUS:
        if (!SHORT1FROMMP(mp2)) stop(hwnd);
        return false;
    case WM_DESTROY:
        stop(hwnd);
        return false;
    }
    return false;
}

}  // namespace pm::ctl
