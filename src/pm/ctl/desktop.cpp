// The desktop window: HWND_DESKTOP, parent of every top-level window. It paints its background
// in its PP_BACKGROUNDCOLOR(INDEX) (a colour dropped on it from the palette), else in
// SYSCLR_BACKGROUND. When the desktop changes size, the window list follows its width and
// maximised frames fill the new work area.
#include "pm/ctl/classes.h"
#include "pm/ctl/paint.h"
#include "pm/ctl/windowlist.h"

namespace pm::ctl {

namespace {

void desktop_resized(LONG cx) {
    if (const HWND list = window_list(false))
        WinSetWindowPos(list, NULLHANDLE, 0, 0, cx, WinQuerySysValue(HWND_DESKTOP, SV_CYWINDOWLIST), SWP_MOVE | SWP_SIZE);
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (is_class(h, WC_FRAME) && (WinQueryWindowULong(h, QWL_STYLE) & WS_MAXIMIZED))
            WinSetWindowPos(h, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
}

}  // namespace

MRESULT EXPENTRY DesktopWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        const PaintScope scope(hwnd);
        ULONG rgb = 0;
        if (WinQueryPresParam(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, nullptr, sizeof rgb, &rgb,
                              QPF_NOINHERIT | QPF_ID2COLORINDEX) == sizeof rgb) {
            GpiCreateLogColorTable(scope.hps(), LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
            WinFillRect(scope.hps(), &scope.area(), LONG(rgb & 0xFFFFFF));
        } else {
            WinFillRect(scope.hps(), &scope.area(), SYSCLR_BACKGROUND);
        }
        return 0;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_PRESPARAMCHANGED:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SIZE:
        desktop_resized(SHORT1FROMMP(mp2));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
