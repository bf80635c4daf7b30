// Registration of the window system's own classes, and the small window-tree queries they share.
#include "pm/ctl/classes.h"

#include <algorithm>
#include <cstring>

#include "pm/ctl/palette.h"

namespace pm::ctl {

void register_system_classes(System& sys) {
    using enum ClassProperty;
    auto reg = [&](PCSZ name, PFNWP proc, ULONG style, ULONG words, ClassProperties properties = {}) {
        register_window_class(sys, name, proc, style, words, properties);
    };
    reg(WC_DESKTOP, DesktopWndProc, 0, 0, {Desktop});
    // The frame hears of every WinSetWindowPos before it is applied (CS_FRAME), which is where
    // it turns minimise, maximise and restore into real positions. One with a dialog border is a
    // dialog.
    reg(WC_FRAME, FrameWndProc, CS_FRAME, kCtlWindowWords, {Frame, FS_DLGBORDER});
    reg(WC_TITLEBAR, TitleBarWndProc, 0, kCtlWindowWords, {TitleBar});
    reg(WC_MINMAX, MinMaxWndProc, 0, kCtlWindowWords);
    reg(WC_MENU, MenuWndProc, CS_SAVEBITS, kCtlWindowWords, {Menu});
    reg(WC_STATIC, StaticWndProc, 0, kCtlWindowWords, {Static});
    reg(WC_WINDOWLIST, WindowListWndProc, 0, kCtlWindowWords, {WindowList});
    reg(WC_BUTTON, ButtonWndProc, 0, kCtlWindowWords, {PushButton});
    reg(WC_COLOURPALETTE, ColourPaletteWndProc, 0, kCtlWindowWords);
    reg(WC_COLOURSWATCH, ColourSwatchWndProc, 0, kCtlWindowWords);
    reg(WC_FONTPALETTE, FontPaletteWndProc, 0, kCtlWindowWords);
    reg(WC_FONTENTRY, FontEntryWndProc, 0, kCtlWindowWords);
}

bool is_class(HWND hwnd, PCSZ cls) {
    char name[64];
    const LONG n = WinQueryClassName(hwnd, sizeof name, name);
    return n > 0 && std::strcmp(name, cls) == 0;
}

HWND top_level_of(HWND hwnd) {
    HWND h = hwnd;
    for (int depth = 0; h != NULLHANDLE && depth < 1000; ++depth) {
        const HWND parent = WinQueryWindow(h, QW_PARENT);
        if (parent == NULLHANDLE) return NULLHANDLE;  // the desktop itself, or not a window
        if (parent == HWND_DESKTOP || is_class(parent, WC_DESKTOP)) return h;
        h = parent;
    }
    return NULLHANDLE;
}

bool is_within(HWND hwnd, HWND ancestor) {
    if (hwnd == NULLHANDLE || ancestor == NULLHANDLE) return false;
    for (HWND h = hwnd; h != NULLHANDLE; h = WinQueryWindow(h, QW_PARENT))
        if (h == ancestor) return true;
    return false;
}

HWND frame_of_control(HWND control) {
    const HWND owner = WinQueryWindow(control, QW_OWNER);
    return owner ? owner : WinQueryWindow(control, QW_PARENT);
}

std::string window_text(HWND hwnd) {
    std::string t(size_t(std::max<LONG>(0, WinQueryWindowTextLength(hwnd))), '\0');
    if (!t.empty()) t.resize(size_t(WinQueryWindowText(hwnd, LONG(t.size() + 1), t.data())));
    return t;
}

}  // namespace pm::ctl
