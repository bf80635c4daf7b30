// The system menu: the FID_SYSMENU title button at the left of the title row, and its popup.
// The popup offers every window operation with the key that does the same: Restore Alt+F5,
// Move Alt+F7, Size Alt+F8, Minimize Alt+F9, Maximize Alt+F10, Close Alt+F4 and the window list
// Ctrl+Esc; each item is enabled only while the frame's state and its flags allow it. Below
// them, the window system's palettes (palette.h), open from every frame with Ctrl+Shift+C and
// Ctrl+Shift+F. The popup itself opens with Alt+Space, F10, Shift+F10 and the Menu key.
#include "pm/ctl/sysmenu.h"

#include "pm/ctl/classes.h"
#include "pm/ctl/frame.h"
#include "pm/ctl/palette.h"
#include "pm/ctl/windowlist.h"

namespace pm::ctl {

namespace {

struct SysMenuItem {
    USHORT id;         // 0: a separator
    const char* text;
};

constexpr SysMenuItem kItems[] = {
    {SC_RESTORE, "~Restore\tAlt+F5"},
    {SC_MOVE, "~Move\tAlt+F7"},
    {SC_SIZE, "~Size\tAlt+F8"},
    {SC_MINIMIZE, "Mi~nimize\tAlt+F9"},
    {SC_MAXIMIZE, "Ma~ximize\tAlt+F10"},
    {0, nullptr},
    {SC_CLOSE, "~Close\tAlt+F4"},
    {0, nullptr},
    {SC_TASKMANAGER, "~Window list\tCtrl+Esc"},
    {0, nullptr},
    {SC_COLOURPALETTE, "Colour ~palette\tCtrl+Shift+C"},
    {SC_FONTPALETTE, "~Font palette\tCtrl+Shift+F"},
};

void insert(HWND menu, USHORT id, USHORT style, HWND submenu, PCSZ text) {
    MENUITEM mi{MIT_END, style, 0, id, submenu, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(const_cast<char*>(text)));
}

}  // namespace

HWND create_system_menu(HWND frame) {
    const HWND popup = WinCreateWindow(HWND_DESKTOP, WC_MENU, nullptr, 0, 0, 0, 0, 0, frame, HWND_TOP, FID_SYSMENU,
                                       nullptr, nullptr);
    if (!popup) return NULLHANDLE;
    USHORT separator = 0;
    for (const SysMenuItem& it : kItems) {
        if (it.id) insert(popup, it.id, MIS_TEXT | MIS_SYSCOMMAND, NULLHANDLE, it.text);
        else insert(popup, USHORT(0xFF00 + separator++), MIS_SEPARATOR, NULLHANDLE, nullptr);
    }
    const HWND button = WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE | MS_TITLEBUTTON, 0, 0, 0, 0, frame,
                                        HWND_TOP, FID_SYSMENU, nullptr, nullptr);
    if (!button) {
        WinDestroyWindow(popup);
        return NULLHANDLE;
    }
    insert(button, SC_SYSMENU, MIS_SUBMENU | MIS_SYSCOMMAND, popup, nullptr);
    return button;
}

void init_system_menu(HWND frame, HWND popup) {
    const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    const bool minimized = style & WS_MINIMIZED, maximized = style & WS_MAXIMIZED;
    const FrameData* d = frame_data(frame);
    const ULONG fcf = d ? d->flags : 0;
    const HWND list = window_list(false);
    const struct {
        USHORT id;
        bool enabled;
    } states[] = {
        {SC_RESTORE, minimized || maximized},
        {SC_MOVE, !minimized && !maximized},
        {SC_SIZE, !minimized && !maximized && (fcf & FCF_SIZEBORDER)},
        {SC_MINIMIZE, !minimized && (fcf & FCF_MINBUTTON)},
        {SC_MAXIMIZE, !maximized && (fcf & FCF_MAXBUTTON)},
        {SC_CLOSE, true},
        {SC_TASKMANAGER, list && WinIsWindowVisible(list)},
    };
    for (const auto& s : states)
        WinSendMsg(popup, MM_SETITEMATTR, MPFROM2SHORT(s.id, FALSE), MPFROM2SHORT(MIA_DISABLED, s.enabled ? 0 : MIA_DISABLED));
}

void open_system_menu(HWND frame) {
    if (const HWND button = WinWindowFromID(frame, FID_SYSMENU))
        WinSendMsg(button, MM_STARTMENUMODE, MPFROMSHORT(TRUE), MPFROMSHORT(FALSE));
}

}  // namespace pm::ctl
