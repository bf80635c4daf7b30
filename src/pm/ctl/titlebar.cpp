// The title bar (WC_TITLEBAR, FID_TITLEBAR): the frame's title, centred, on the active or inactive
// title colour, with a frame line along its bottom edge that parts it from the client. Dragging
// it moves the frame; a double click maximises or restores it.
#include <algorithm>
#include <memory>
#include <string>

#include "pm/ctl/classes.h"
#include "pm/ctl/frame.h"
#include "pm/ctl/paint.h"

namespace pm::ctl {

namespace {

struct TitleBarData : ClassData {
    bool hilite = false;
};

void paint(HWND hwnd, HPS hps) {
    const TitleBarData* d = ctl_data<TitleBarData>(hwnd);
    const bool on = d && d->hilite;
    Painter p(hps);
    const Rect r = window_rect(hwnd);
    const Rect text_area{r.x0, std::min(r.y1, r.y0 + p.ty()), r.x1, r.y1};
    p.fill(text_area, sys_rgb(on ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE));
    p.fill({r.x0, r.y0, r.x1, text_area.y0}, sys_rgb(SYSCLR_WINDOWFRAME));

    const std::string title = window_text(hwnd);
    if (title.empty()) return;
    // Centred; a title too long for the bar starts at its left edge and is cut at its right.
    const int32_t w = p.text_width(title);
    const int32_t x = std::max(r.x0 + 2 * p.tx(), r.x0 + (r.width() - w) / 2);
    p.text(x, p.centred_baseline(text_area), title, sys_rgb(on ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT));
}

}  // namespace

MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        make_ctl_data<TitleBarData>(hwnd);
        break;
    case WM_DESTROY:
        free_ctl_data(hwnd);
        break;
    case TBM_SETHILITE:
        if (TitleBarData* d = ctl_data<TitleBarData>(hwnd); d && d->hilite != (SHORT1FROMMP(mp1) != 0)) {
            d->hilite = SHORT1FROMMP(mp1) != 0;
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return MRFROMLONG(TRUE);
    case TBM_QUERYHILITE: {
        const TitleBarData* d = ctl_data<TitleBarData>(hwnd);
        return MRFROMLONG(d && d->hilite);
    }
    case WM_SETWINDOWPARAMS: {
        const MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_PAINT: {
        const PaintScope scope(hwnd);
        paint(hwnd, scope.hps());
        return 0;
    }
    case WM_BUTTON1DOWN:
        claim_focus(frame_of_control(hwnd));
        WinSendMsg(frame_of_control(hwnd), WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: {
        const HWND frame = frame_of_control(hwnd);
        const bool maximized = WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED;
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(maximized ? SC_RESTORE : SC_MAXIMIZE),
                   MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return MRFROMLONG(TRUE);
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
