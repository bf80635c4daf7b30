// The minimise and maximise buttons (WC_MINMAX, FID_MINMAX) at the right of the title row. Each
// shows a window outline with a heavy top edge: small and low for Minimize, large for Maximize,
// and, while the frame is maximised, a middle size for Restore in the maximise button's place.
// A button presses under mouse button 1 and, released over it, sends the frame WM_SYSCOMMAND.
#include <algorithm>
#include <memory>
#include <vector>

#include "pm/ctl/classes.h"
#include "pm/ctl/frame.h"
#include "pm/ctl/paint.h"

namespace pm::ctl {

namespace {

// Which kinds show is worked out from the window styles at each use, not stored, so the row
// follows the frame's maximised state. Maximize and Restore never appear together.
enum class Kind : uint8_t { Minimize, Maximize, Restore };

// The state of one press, from button down to button up. `pressed` indexes the list that buttons()
// returns, and `inside` can be true only while `pressed` is not -1.
struct MinMaxData : ClassData {
    int pressed = -1;     // the button under a press, -1 for none
    bool inside = false;  // the pointer is over the pressed button
};

// Kinds in left-to-right order; painting, hit testing and the release share these indexes. Restore
// takes Maximize's slot, so maximising the frame shifts no index.
std::vector<Kind> buttons(HWND hwnd) {
    const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    const bool maximized = WinQueryWindowULong(frame_of_control(hwnd), QWL_STYLE) & WS_MAXIMIZED;
    std::vector<Kind> b;
    if (style & MMS_MINBUTTON) b.push_back(Kind::Minimize);
    if (style & MMS_MAXBUTTON) b.push_back(maximized ? Kind::Restore : Kind::Maximize);
    return b;
}

// The last button takes whatever width is left, so no strip at the right goes unpainted or
// unclickable. With a 45-pixel window and 20-pixel buttons, two buttons span 0 to 20 and 20 to 45.
Rect button_rect(HWND hwnd, size_t i, size_t n) {
    const Rect r = window_rect(hwnd);
    const int32_t w = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    const int32_t x0 = r.x0 + int32_t(i) * w;
    return {x0, r.y0, i + 1 == n ? r.x1 : std::min(r.x1, x0 + w), r.y1};
}

int hit(HWND hwnd, Point p) {
    const size_t n = buttons(hwnd).size();
    for (size_t i = 0; i < n; ++i)
        if (button_rect(hwnd, i, n).contains(p)) return int(i);
    return -1;
}

USHORT command(Kind k) {
    switch (k) {
    case Kind::Minimize: return SC_MINIMIZE;
    case Kind::Maximize: return SC_MAXIMIZE;
    case Kind::Restore: return SC_RESTORE;
    }
    return 0;
}

// The glyph is a square sized from the face's shorter side: on a 20 by 20 face with one-pixel
// borders, 6 for Minimize, 10 for Restore and 14 for Maximize. The floor of three borders keeps an
// outline visible on tiny faces.
void paint_glyph(Painter& p, const Rect& face, Kind k, bool pressed) {
    const int32_t s = std::min(face.width(), face.height());
    const int32_t side = std::max(3 * std::max(p.tx(), p.ty()), k == Kind::Minimize ? s * 3 / 10
                                                                 : k == Kind::Restore ? s / 2
                                                                                      : s * 7 / 10);
    int32_t x0 = face.x0 + (face.width() - side) / 2;
    int32_t y0 = face.y0 + (face.height() - side) / 2;
    // Minimize sits a fifth of the way up instead of centred: 4 pixels above the bottom of a
    // 20-pixel face, where centring would give 7.
    if (k == Kind::Minimize) y0 = face.y0 + (face.height() - s) / 2 + s / 5;
    if (pressed) {
        x0 += p.tx();
        // y grows upward, so subtracting moves the pressed glyph down.
        y0 -= p.ty();
    }
    const Rect g{x0, y0, x0 + side, y0 + side};
    const ULONG ink = sys_rgb(SYSCLR_WINDOWFRAME);
    p.outline(g, ink);
    p.fill({g.x0, g.y1 - 2 * p.ty(), g.x1, g.y1}, ink);
}

void paint(HWND hwnd, HPS hps) {
    const MinMaxData* d = ctl_data<MinMaxData>(hwnd);
    Painter p(hps);
    const std::vector<Kind> b = buttons(hwnd);
    for (size_t i = 0; i < b.size(); ++i) {
        const bool pressed = d && d->pressed == int(i) && d->inside;
        const Rect face = p.title_button(button_rect(hwnd, i, b.size()), Painter::Side::Left, pressed);
        paint_glyph(p, face, b[i], pressed);
    }
}

}  // namespace

MRESULT EXPENTRY MinMaxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MinMaxData* d = ctl_data<MinMaxData>(hwnd);
    switch (msg) {
    case WM_CREATE:
        make_ctl_data<MinMaxData>(hwnd);
        break;
    case WM_DESTROY:
        free_ctl_data(hwnd);
        break;
    case WM_PAINT: {
        const PaintScope scope(hwnd);
        paint(hwnd, scope.hps());
        return 0;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        claim_focus(frame_of_control(hwnd));
        // Fetched again because a focus change sends messages, and a handler may have destroyed
        // the record.
        if ((d = ctl_data<MinMaxData>(hwnd))) {
            d->pressed = hit(hwnd, pointer_point(mp1));
            d->inside = d->pressed >= 0;
            // With the capture, moves and the release still arrive here when the pointer has left
            // the window.
            if (d->pressed >= 0) WinSetCapture(HWND_DESKTOP, hwnd);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        if (d && d->pressed >= 0) {
            const bool inside = hit(hwnd, pointer_point(mp1)) == d->pressed;
            // Repaints only when the pointer crosses the pressed button's edge, not on every move.
            if (inside != d->inside) {
                d->inside = inside;
                WinInvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        break;
    case WM_BUTTON1UP:
        if (d && d->pressed >= 0) {
            const std::vector<Kind> b = buttons(hwnd);
            // Copied before the reset, since the command below still needs both values.
            const int pressed = d->pressed;
            const bool inside = d->inside;
            d->pressed = -1;
            d->inside = false;
            if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
            WinInvalidateRect(hwnd, nullptr, FALSE);
            // Releasing elsewhere cancels the press. The list was rebuilt at release, so the index
            // is checked against its current size.
            if (inside && size_t(pressed) < b.size())
                WinPostMsg(frame_of_control(hwnd), WM_SYSCOMMAND, MPFROMSHORT(command(b[size_t(pressed)])),
                           MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        }
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
