// The dialog manager: WinLoadDlg, WinProcessDlg, WinDlgBox, WinDismissDlg and WinDefDlgProc.
//
// A dialog is a frame window built from a dialog template whose procedure is the dialog
// procedure; WinDefDlgProc hands what it does not handle itself to the frame's own procedure.
//
// Building: the template's outer item must be a frame (WC_FRAME, with its creation flags in its
// control data; FS_DLGBORDER and friends in its style count too). Positions and sizes are dialog
// units (dlgunits.h). The dialog goes at its template position from its parent's lower-left
// corner; a dialog of the desktop counts it from its owner's lower-left corner instead, so that
// it opens over the window it belongs to, unless its frame says FS_SCREENALIGN (then the screen's
// corner holds). Either way it is moved if need be so that it lies wholly inside the work area
// (the desktop above the window list, or the screen less its panels). Its items are made in template order, each above the ones before it, so that where
// items overlap the later one shows (as PM paints them, the later over the earlier); the tab
// order is the template order, from the bottom of the z-order up. Every item's owner is the
// dialog. Then
// the procedure gets WM_INITDLG (mp1 the window that will get the focus, mp2 the creation
// parameters); a TRUE reply says it placed the focus itself.
//
// Running: WinProcessDlg disables the frame of the dialog's owner (so that it gets no input),
// shows and activates the dialog, and dispatches the thread's messages until WinDismissDlg is
// called; then it enables and re-activates the owner's frame, hides the dialog and returns the
// dismiss result. A WM_QUIT that arrives meanwhile ends the loop with DID_ERROR and is posted
// again for the program's own loop.
//
// Default processing: Tab and Shift+Tab move the focus among the enabled, visible WS_TABSTOP
// items (wrapping); Right and Down move it on as Tab does, Left and Up back as Shift+Tab does;
// the first of them gets the focus when the template names none. A focus item that has been
// disabled keeps the focus, but its keys come to the dialog (input.cpp), so Tab still moves on
// from it to the next stop. Esc sends WM_COMMAND DID_CANCEL. Enter presses the default push button: the
// focus window if it answers WM_QUERYDLGCODE with DLGC_PUSHBUTTON, else an item that answers
// DLGC_DEFAULT, else the enabled item with id DID_OK; it posts the dialog WM_COMMAND with that
// item's id, as its click would. A focus item that takes Enter itself (a control that keeps the
// key, or a multi-line edit, DLGC_MLE) presses nothing. WM_COMMAND DID_OK dismisses with
// TRUE, DID_CANCEL with FALSE; other commands are left alone (an unknown command closing a
// dialog would lose the user's work). WM_CLOSE (the system menu's Close, Alt+F4, the host's
// close request) is sent on as WM_COMMAND DID_CANCEL, so closing and Esc take one path.
#include "pm/ctl/dialog.h"

#include <memory>
#include <string>
#include <vector>

#include "pm/res/dialog_template.h"
#include "pm/res/resources.h"
#include "pm/ctl/classes.h"
#include "pm/ctl/dlgunits.h"
#include "pm/ctl/frame.h"
#include "pm/ctl/paint.h"
#include "pm/ctl/windowlist.h"

namespace pm::ctl {

namespace {

DialogState* dialog_state(HWND hwnd) {
    FrameData* d = frame_data(hwnd);
    return d ? d->dialog.get() : nullptr;
}

FRAMECDATA frame_cdata(const res::DialogItem& item) {
    FRAMECDATA fcd{};
    fcd.cb = sizeof fcd;
    fcd.flCreateFlags = res::frame_flags_from_ctl_data(item.ctl_data).value_or(0);
    return fcd;
}

PVOID pres_params_of(const res::DialogItem& item) {
    return item.pres_params.empty() ? nullptr : const_cast<uint8_t*>(item.pres_params.data());
}

bool create_items(HWND parent, HWND dialog, const std::vector<res::DialogItem>& items, const DialogUnits& du,
                  std::vector<HWND>& made) {
    for (const res::DialogItem& item : items) {
        const Rect r = du.to_pixels(item.x, item.y, item.cx, item.cy);
        FRAMECDATA fcd{};
        PVOID ctl = item.ctl_data.empty() ? nullptr : const_cast<uint8_t*>(item.ctl_data.data());
        if (item.class_name == WC_FRAME) {
            fcd = frame_cdata(item);
            ctl = &fcd;
        }
        const HWND h = WinCreateWindow(parent, item.class_name.c_str(), item.text.c_str(), item.style, r.x0, r.y0,
                                       r.width(), r.height(), dialog, HWND_TOP, item.id, ctl, pres_params_of(item));
        if (!h) return false;
        made.push_back(h);
        if (!create_items(h, dialog, item.children, du, made)) return false;
    }
    return true;
}

// An item that can take the focus once its dialog shows (the dialog itself may be hidden yet).
bool can_take_focus(HWND h) { return (WinQueryWindowULong(h, QWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// In template order: from the bottom of the z-order up, depth first. With disabled, the tab stops
// that are disabled themselves are listed too (the items inside a disabled one never are).
void collect_tab_stops(HWND parent, std::vector<HWND>& out, bool disabled = false) {
    for (HWND h = WinQueryWindow(parent, QW_BOTTOM); h; h = WinQueryWindow(h, QW_PREV)) {
        const ULONG style = WinQueryWindowULong(h, QWL_STYLE);
        if (!(style & WS_VISIBLE)) continue;
        if (!can_take_focus(h)) {
            if (disabled && (style & WS_TABSTOP)) out.push_back(h);
            continue;
        }
        if (style & WS_TABSTOP) out.push_back(h);
        collect_tab_stops(h, out, disabled);
    }
}

// Moves the focus to the next (dir +1) or previous (-1) tab stop that can take it, from the one
// that holds `from`; from none, to the first or the last.
void move_focus(HWND dialog, int dir, HWND from) {
    std::vector<HWND> stops;
    collect_tab_stops(dialog, stops, true);
    const int n = int(stops.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (is_within(from, stops[size_t(i)])) at = i;
    for (int k = 1; k <= n; ++k) {
        const int i = at < 0 ? (dir > 0 ? k - 1 : n - k) : ((at + dir * k) % n + n) % n;
        if (can_take_focus(stops[size_t(i)])) {
            WinSetFocus(HWND_DESKTOP, stops[size_t(i)]);
            return;
        }
    }
}

LONG dialog_code(HWND h) { return LONGFROMMR(WinSendMsg(h, WM_QUERYDLGCODE, nullptr, nullptr)); }

HWND default_button(HWND dialog) {
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (focus != dialog && is_within(focus, dialog)) {
        const LONG code = dialog_code(focus);
        if (code & DLGC_MLE) return NULLHANDLE;
        if (code & DLGC_PUSHBUTTON) return focus;
    }
    std::vector<HWND> all;
    std::vector<HWND> stack{dialog};
    while (!stack.empty()) {
        const HWND p = stack.back();
        stack.pop_back();
        for (HWND h = WinQueryWindow(p, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
            if (!can_take_focus(h)) continue;
            if (dialog_code(h) & DLGC_DEFAULT) return h;
            stack.push_back(h);
        }
    }
    // No item says it is the default: OK is, when it can be pressed.
    const HWND ok = WinWindowFromID(dialog, DID_OK);
    if (ok && ok != dialog && can_take_focus(ok) && WinIsWindowEnabled(ok)) return ok;
    return NULLHANDLE;
}

// The dialog's keys; true when the key was taken.
bool dialog_key(HWND dialog, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY) || (fs & (KC_ALT | KC_CTRL))) return false;
    switch (SHORT2FROMMP(mp2)) {
    case VK_TAB:
    case VK_RIGHT:
    case VK_DOWN:
        move_focus(dialog, (SHORT2FROMMP(mp2) == VK_TAB && (fs & KC_SHIFT)) ? -1 : +1,
                   WinQueryFocus(HWND_DESKTOP));
        return true;
    case VK_BACKTAB:
    case VK_LEFT:
    case VK_UP:
        move_focus(dialog, -1, WinQueryFocus(HWND_DESKTOP));
        return true;
    case VK_ESC:
        WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
    case VK_ENTER:
    case VK_NEWLINE:
        if (const HWND b = default_button(dialog)) {
            WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(WinQueryWindowUShort(b, QWS_ID)),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace

HWND first_tab_stop(HWND dialog) {
    std::vector<HWND> stops;
    collect_tab_stops(dialog, stops);
    return stops.empty() ? NULLHANDLE : stops.front();
}

HWND load_dialog(HWND parent, HWND owner, PFNWP proc, std::span<const uint8_t> tmpl, PVOID create_params) {
    const std::optional<res::DialogTemplate> t = res::read_dialog_template(tmpl);
    if (!t || t->root.class_name != WC_FRAME) return NULLHANDLE;
    if (!parent) parent = HWND_DESKTOP;
    const res::DialogItem& root = t->root;
    const DialogUnits du = system_dialog_units();

    // Where the template puts it, moved onto the work area (in desktop coordinates) if need be.
    Rect r = du.to_pixels(root.x, root.y, root.cx, root.cy);
    POINTL origin{0, 0};
    WinMapWindowPoints(parent, HWND_DESKTOP, &origin, 1);
    POINTL at = origin;
    if (parent == HWND_DESKTOP && !(root.style & FS_SCREENALIGN) && owner && owner != HWND_DESKTOP) {
        POINTL corner{0, 0};
        if (WinMapWindowPoints(owner, HWND_DESKTOP, &corner, 1)) at = corner;
    }
    r = move_inside(r.offset(at.x, at.y), work_area()).offset(-origin.x, -origin.y);

    FRAMECDATA fcd = frame_cdata(root);
    const HWND dlg = WinCreateWindow(parent, WC_FRAME, root.text.c_str(), root.style & ~WS_VISIBLE, r.x0, r.y0,
                                     r.width(), r.height(), owner, HWND_TOP, root.id, &fcd, pres_params_of(root));
    if (!dlg) return NULLHANDLE;
    FrameData* fd = frame_data(dlg);
    std::vector<HWND> made{dlg};
    if (!fd || !create_items(dlg, dlg, root.children, du, made)) {
        WinDestroyWindow(dlg);
        return NULLHANDLE;
    }
    fd->dialog = std::make_unique<DialogState>();
    WinSubclassWindow(dlg, proc ? proc : WinDefDlgProc);

    HWND focus = t->focus_item >= 0 && size_t(t->focus_item) < made.size() ? made[size_t(t->focus_item)]
                                                                            : first_tab_stop(dlg);
    if (!focus) focus = dlg;
    fd->focus = focus;
    const HAB hab = WinQueryAnchorBlock(dlg);
    const bool placed = WinSendMsg(dlg, WM_INITDLG, MPFROMHWND(focus), create_params) != nullptr;
    if (!WinIsWindow(hab, dlg)) return NULLHANDLE;
    if (placed) {
        const HWND now = WinQueryFocus(HWND_DESKTOP);
        if (FrameData* d = frame_data(dlg); d && is_within(now, dlg)) d->focus = now;
    }
    if ((root.style & WS_VISIBLE) && !(dialog_state(dlg) && dialog_state(dlg)->dismissed))
        WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return dlg;
}

}  // namespace pm::ctl

using namespace pm::ctl;

HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams) {
    if (hmod != NULLHANDLE) return NULLHANDLE;  // the program's own resources are the only ones
    const auto tmpl = pm::res::find_resource(RT_DIALOG, idDlg);
    if (!tmpl) return NULLHANDLE;
    return load_dialog(hwndParent, hwndOwner, pfnDlgProc, *tmpl, pCreateParams);
}

ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
    DialogState* st = dialog_state(hwndDlg);
    if (!st || st->modal) return DID_ERROR;
    const HAB hab = WinQueryAnchorBlock(hwndDlg);
    st->modal = true;

    HWND owner_frame = top_level_of(WinQueryWindow(hwndDlg, QW_OWNER));
    // A dialog inside its owner's frame (parented to the client, say) must not lose its input
    // with that frame: only an owner frame of its own is disabled while it runs.
    if (owner_frame == hwndDlg || is_within(hwndDlg, owner_frame)) owner_frame = NULLHANDLE;
    const bool disabled = owner_frame && WinIsWindowEnabled(owner_frame);
    if (disabled) WinEnableWindow(owner_frame, FALSE);
    if (!st->dismissed) WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    // A dialog inside another window is never activated itself, so its frame never hands it the
    // keyboard: the modal loop does.
    if (!is_within(WinQueryFocus(HWND_DESKTOP), hwndDlg)) {
        const FrameData* fd = frame_data(hwndDlg);
        HWND focus = fd && is_within(fd->focus, hwndDlg) ? fd->focus : first_tab_stop(hwndDlg);
        WinSetFocus(HWND_DESKTOP, focus ? focus : hwndDlg);
    }
    // Screen readers hear that the dialog is modal, and which button Enter presses.
    WinSetAccessibleState(hwndDlg, ACCS_MODAL, ACCS_MODAL);
    if (const HWND b = default_button(hwndDlg)) WinSetAccessibleState(b, ACCS_DEFAULT, ACCS_DEFAULT);

    bool quit = false;
    for (;;) {
        st = dialog_state(hwndDlg);
        if (!st || st->dismissed) break;
        QMSG q{};
        if (!WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) {
            quit = true;
            break;
        }
        WinDispatchMsg(hab, &q);
    }

    st = dialog_state(hwndDlg);
    const ULONG result = st && st->dismissed ? st->result : DID_ERROR;
    if (st) st->modal = false;
    WinSetAccessibleState(hwndDlg, 0, ACCS_MODAL);
    const bool was_active = WinQueryActiveWindow(HWND_DESKTOP) == hwndDlg || !WinQueryActiveWindow(HWND_DESKTOP);
    if (owner_frame && WinIsWindow(hab, owner_frame)) {
        if (disabled) WinEnableWindow(owner_frame, TRUE);
        // The owner comes back before the dialog goes, so that the activation never falls to
        // some other window in between.
        if (was_active && WinIsWindowVisible(owner_frame)) WinSetActiveWindow(HWND_DESKTOP, owner_frame);
    }
    if (st) WinShowWindow(hwndDlg, FALSE);
    if (quit) WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
    return result;
}

ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams) {
    const HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!dlg) return DID_ERROR;
    const ULONG result = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    return result;
}

BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    FrameData* fd = frame_data(hwndDlg);
    if (!fd) return FALSE;
    if (!fd->dialog) fd->dialog = std::make_unique<DialogState>();
    fd->dialog->dismissed = true;
    fd->dialog->result = usResult;
    // A running modal loop hides the dialog itself once its owner is back.
    if (!fd->dialog->modal) WinShowWindow(hwndDlg, FALSE);
    return TRUE;
}

MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: WinDismissDlg(hwndDlg, TRUE); break;
        case DID_CANCEL: WinDismissDlg(hwndDlg, FALSE); break;
        }
        return 0;
    case WM_CLOSE:
        WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return 0;
    case WM_CHAR:
        if (dialog_key(hwndDlg, mp1, mp2)) return MRFROMLONG(TRUE);
        break;
    }
    return FrameWndProc(hwndDlg, msg, mp1, mp2);
}
