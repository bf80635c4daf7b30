// WinCreateStdWindow and WinCalcFrameRect: the standard frame with its controls and client.
//
// The frame is made hidden and empty, then its client (FID_CLIENT, always visible, owned by the
// frame), then it is placed: with FCF_SHELLPOSITION where the shell cascade puts it
// (framegeom.h), otherwise nowhere (0 by 0 at the origin, for the program to place). Only then is
// it shown and activated if its style asks for WS_VISIBLE (WS_MAXIMIZED and WS_MINIMIZED in the
// style are honoured in the same step). So the client gets WM_CREATE while the frame is being
// made and its first WM_SIZE when the frame gets its size.
//
// An untitled frame (null or empty title) with FCF_TASKLIST is named after the program, so that
// its title bar and its window-list entry say what it is: the executable's name, spelt as the
// client class spells it when the two are the same but for case (build/bin/huesampler with the
// client class "HueSampler" shows "HueSampler").
#include "pm/ctl/stdwindow.h"

#include "pm/base/latin1.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <string_view>

#include "pm/ctl/classes.h"
#include "pm/ctl/frame.h"
#include "pm/ctl/framegeom.h"
#include "pm/ctl/paint.h"
#include "pm/ctl/windowlist.h"

namespace pm::ctl {

std::string untitled_frame_title(std::string_view exe_name, std::string_view client_class) {
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    if (!client_class.empty() && same(exe_name, client_class)) return std::string(client_class);
    if (!exe_name.empty()) return std::string(exe_name);
    return std::string(client_class);
}

std::string executable_file_name(std::string_view link) {
    // Once the program's file is removed or replaced (an upgrade while it runs), the kernel
    // adds " (deleted)" to the path; a file that really has that name is still there.
    constexpr std::string_view kDeleted = " (deleted)";
    if (link.ends_with(kDeleted) && access(std::string(link).c_str(), F_OK) != 0) link.remove_suffix(kDeleted.size());
    // File names are the desktop's UTF-8; a title is in the window system's Latin-1.
    return latin1_of_utf8(link.substr(link.rfind('/') + 1));
}

std::string executable_name() {
    // readlink, not std::filesystem: that alone would bring the C++ runtime's locales into the
    // program, a megabyte of code.
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    if (n > 0 && size_t(n) < sizeof exe) {
        std::string file = executable_file_name(std::string_view(exe, size_t(n)));
        if (!file.empty()) return file;
    }
    return program_invocation_short_name ? latin1_of_utf8(program_invocation_short_name) : "";
}

namespace {

// The frames placed by the shell so far: where the next one goes in the cascade.
int32_t shell_placed_frames(HWND except) {
    int32_t n = 0;
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (h != except && is_class(h, WC_FRAME) && (WinQueryWindowULong(h, QWL_STYLE) & FS_SHELLPOSITION)) ++n;
    return n;
}

}  // namespace

}  // namespace pm::ctl

using namespace pm::ctl;

HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                 PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                                 PHWND phwndClient) {
    if (phwndClient) *phwndClient = NULLHANDLE;
    const ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    if (unsupported_frame_flags(fcf, hmod, idResources) || idResources > 0xFFFF) return NULLHANDLE;
    if (!hwndParent) hwndParent = HWND_DESKTOP;

    std::string title = pszTitle ? pszTitle : "";
    if (title.empty() && (fcf & FCF_TASKLIST)) title = untitled_frame_title(executable_name(), pszClientClass ? pszClientClass : "");

    FRAMECDATA fcd{};
    fcd.cb = sizeof fcd;
    fcd.flCreateFlags = fcf;
    fcd.hmodResources = USHORT(hmod);
    fcd.idResources = USHORT(idResources);
    const ULONG state = flStyle & (WS_MINIMIZED | WS_MAXIMIZED);
    const HWND frame = WinCreateWindow(hwndParent, WC_FRAME, title.c_str(), flStyle & ~(WS_VISIBLE | state), 0, 0, 0, 0,
                                       NULLHANDLE, HWND_TOP, idResources, &fcd, nullptr);
    if (!frame) return NULLHANDLE;

    HWND client = NULLHANDLE;
    if (pszClientClass && *pszClientClass) {
        client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0, 0, 0, frame,
                                 HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (!client) {
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
    }
    if (phwndClient) *phwndClient = client;

    ULONG fl = 0;
    pm::Rect r;
    if (fcf & FCF_SHELLPOSITION) {
        const LONG step = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
        r = shell_rect(work_area(), shell_placed_frames(frame), step);
        POINTL origin{0, 0};
        WinMapWindowPoints(hwndParent, HWND_DESKTOP, &origin, 1);
        r = r.offset(-origin.x, -origin.y);
        fl |= SWP_MOVE | SWP_SIZE;
    }
    if (state & WS_MINIMIZED) fl |= SWP_MINIMIZE;
    else if (state & WS_MAXIMIZED) fl |= SWP_MAXIMIZE;
    if ((flStyle & WS_VISIBLE) && !(state & WS_MINIMIZED)) fl |= SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE;
    if (fl) WinSetWindowPos(frame, HWND_TOP, r.x0, r.y0, r.width(), r.height(), fl);
    return WinIsWindow(WinQueryAnchorBlock(frame), frame) ? frame : NULLHANDLE;
}

BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
    if (!prcl || !frame_data(hwndFrame)) return FALSE;
    return LONGFROMMR(WinSendMsg(hwndFrame, WM_CALCFRAMERECT, MPFROMP(prcl), MPFROMSHORT(fClient ? TRUE : FALSE)))
               ? TRUE
               : FALSE;
}
