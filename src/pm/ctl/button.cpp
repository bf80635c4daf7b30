// Push buttons (WC_BUTTON, style BS_PUSHBUTTON): the window system's own plain button, a raised
// face with its text centred on it. A press of mouse button 1 captures the pointer and shows the
// face sunken while the pointer is over it; the release over it posts the owner WM_COMMAND with
// the button's id (CMDSRC_PUSHBUTTON, TRUE for the mouse). The space bar does the same from the
// keyboard (FALSE). A disabled button greys its text and takes no input.
//
// The face is PP_BACKGROUNDCOLOR(INDEX) or SYSCLR_BUTTONMIDDLE and the text PP_FOREGROUNDCOLOR
// (INDEX) or SYSCLR_WINDOWTEXT, looked up on the button and its owners; a change of either, or of
// the font, repaints it. BS_DEFAULT makes it the dialog's default button (DLGC_DEFAULT), which
// it shows with a second frame line.
#include <memory>
#include <string>

#include "pm/ctl/classes.h"
#include "pm/ctl/paint.h"

namespace pm::ctl {

namespace {

struct ButtonData : ClassData {
    bool mouse_down = false;  // button 1 went down here and the pointer is captured
    bool inside = false;      // the pointer is over the button while mouse_down
    bool key_down = false;    // the space bar is held
};

ULONG colour(HWND hwnd, ULONG id, ULONG index_id, LONG fallback) {
    ULONG rgb = 0;
    if (WinQueryPresParam(hwnd, id, index_id, nullptr, sizeof rgb, &rgb, QPF_ID2COLORINDEX) == sizeof rgb)
        return rgb & 0x00FFFFFF;
    return sys_rgb(fallback);
}

void paint(HWND hwnd, HPS hps, const ButtonData& d) {
    Painter p(hps);
    const Rect r = window_rect(hwnd);
    const bool pressed = (d.mouse_down && d.inside) || d.key_down;
    const bool is_default = (WinQueryWindowULong(hwnd, QWL_STYLE) & BS_DEFAULT) != 0;
    const ULONG frame_line = sys_rgb(SYSCLR_WINDOWFRAME);
    p.fill(r, colour(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_BUTTONMIDDLE));
    p.outline(r, frame_line);
    Rect face{r.x0 + p.tx(), r.y0 + p.ty(), r.x1 - p.tx(), r.y1 - p.ty()};
    if (is_default) {
        p.outline(face, frame_line);
        face = {face.x0 + p.tx(), face.y0 + p.ty(), face.x1 - p.tx(), face.y1 - p.ty()};
    }
    const ULONG light = sys_rgb(SYSCLR_BUTTONLIGHT), dark = sys_rgb(SYSCLR_BUTTONDARK);
    if (pressed) p.bevel(face, dark, light);
    else p.bevel(face, light, dark);
    const std::string t = window_text(hwnd);
    RECTL rc = to_rectl(face.offset(pressed ? p.tx() : 0, pressed ? -p.ty() : 0));
    const bool enabled = WinIsWindowEnabled(hwnd);
    const ULONG fg = enabled ? colour(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT) : dark;
    WinDrawText(hps, LONG(t.size()), t.c_str(), &rc, LONG(fg), 0, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
}

void click(HWND hwnd, bool mouse) {
    WinPostMsg(WinQueryWindow(hwnd, QW_OWNER), WM_COMMAND, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)),
               MPFROM2SHORT(CMDSRC_PUSHBUTTON, mouse ? TRUE : FALSE));
}

void set_state(HWND hwnd, ButtonData& d, bool mouse_down, bool inside, bool key_down) {
    const bool was = (d.mouse_down && d.inside) || d.key_down;
    d.mouse_down = mouse_down;
    d.inside = inside;
    d.key_down = key_down;
    if (was != ((d.mouse_down && d.inside) || d.key_down)) WinInvalidateRect(hwnd, nullptr, FALSE);
}

bool over(HWND hwnd, MPARAM mp1) {
    const Point pt = pointer_point(mp1);
    return window_rect(hwnd).contains(pt);
}

}  // namespace

MRESULT EXPENTRY ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ButtonData* d = ctl_data<ButtonData>(hwnd);
    switch (msg) {
    case WM_CREATE:
        make_ctl_data<ButtonData>(hwnd);
        return 0;
    case WM_DESTROY:
        free_ctl_data(hwnd);
        break;
    case WM_PAINT: {
        RECTL rcl;
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        if (d) paint(hwnd, hps, *d);
        WinEndPaint(hps);
        return 0;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        if (!d) break;
        WinSetFocus(HWND_DESKTOP, hwnd);
        if (WinSetCapture(HWND_DESKTOP, hwnd)) set_state(hwnd, *d, true, true, d->key_down);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        if (d && d->mouse_down) set_state(hwnd, *d, true, over(hwnd, mp1), d->key_down);
        break;
    case WM_BUTTON1UP:
        if (!d || !d->mouse_down) break;
        {
            const bool hit = over(hwnd, mp1);
            if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
            set_state(hwnd, *d, false, false, d->key_down);
            if (hit) click(hwnd, true);
        }
        return MRFROMLONG(TRUE);
    case WM_CHAR: {
        const USHORT fs = SHORT1FROMMP(mp1);
        const bool space = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) == VK_SPACE : (fs & KC_CHAR) && SHORT1FROMMP(mp2) == ' ';
        if (!d || !space || (fs & (KC_ALT | KC_CTRL))) break;
        if (!(fs & KC_KEYUP)) {
            if (!(fs & KC_PREVDOWN)) set_state(hwnd, *d, d->mouse_down, d->inside, true);
        } else if (d->key_down) {
            set_state(hwnd, *d, d->mouse_down, d->inside, false);
            click(hwnd, false);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_SETFOCUS:
        // A button that loses the keyboard while the space bar is held does not click.
        if (d && !SHORT1FROMMP(mp2)) set_state(hwnd, *d, d->mouse_down, d->inside, false);
        return 0;
    case WM_ENABLE:
        if (d && !SHORT1FROMMP(mp1)) set_state(hwnd, *d, false, false, false);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETWINDOWPARAMS: {
        const MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_PRESPARAMCHANGED:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_BUTTON | DLGC_PUSHBUTTON |
                          ((WinQueryWindowULong(hwnd, QWL_STYLE) & BS_DEFAULT) ? DLGC_DEFAULT : 0));
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::ctl
