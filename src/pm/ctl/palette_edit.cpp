// The colour palette's edit dialog: a preview swatch and, for red, green and blue, the steps
// "<<" "<" value ">" ">>" (16 and 1 down, 1 and 16 up), then OK and Cancel. It is a dialog made
// from a template built here, so it runs in the dialog manager's modal loop like any other.
//
// The steps are GradButtons when that class is registered, else WC_BUTTONs (see palette.h); the
// steps of a channel are tinted with its colour through PP_BACKGROUNDCOLOR, and a step that
// cannot move its channel further is disabled.
#include <algorithm>
#include <cstdio>
#include <string>

#include "pm/res/dialog_template.h"
#include "pm/ctl/classes.h"
#include "pm/ctl/dialog.h"
#include "pm/ctl/framegeom.h"
#include "pm/ctl/paint.h"
#include "pm/ctl/palette.h"
#include "pm/ctl/palette_store.h"
#include "pm/ctl/windowlist.h"

namespace pm::ctl {

namespace {

// Lets the user change one colour in a modal dialog and hands it back only when the dialog ends
// with TRUE. edit_colour keeps the working colour in an EditState on its stack and passes its
// address to EditDlgProc, which stores it in QWL_USER on WM_INITDLG. A step command replaces one
// channel through step_channel, then show_state rewrites the values, the enabled steps and the
// preview from that state. Control ids encode channel and step, so the template, the refresh and
// the command handling must share the same arithmetic.
constexpr USHORT kPreviewId = 10;
constexpr USHORT kFirstStepId = 100;  // 100 + channel * 4 + step (<<, <, >, >>)
constexpr USHORT kFirstValueId = 200; // 200 + channel
constexpr int kSteps[4] = {-16, -1, +1, +16};
constexpr const char* kStepText[4] = {"<<", "<", ">", ">>"};
constexpr const char* kChannel[3] = {"Red", "Green", "Blue"};
constexpr uint32_t kTint[3] = {0xFFCCCC, 0xCCFFCC, 0xCCCCFF};
constexpr const char* kGradButton = "GradButton";

// The dialog only borrows a pointer to this, so it must outlive the modal loop.
struct EditState {
    uint32_t rgb = 0;
};

// Channel 0 is red at bit 16, 1 green at bit 8, 2 blue at bit 0: channel 1 of 0x336699 is shifted
// down by 8 and gives 0x66.
int channel_value(uint32_t rgb, int ch) { return int((rgb >> (16 - 8 * ch)) & 0xFF); }
// v must lie in 0 to 255, or it would spill into the neighbouring channel; step_channel's result
// does.
uint32_t with_channel(uint32_t rgb, int ch, int v) {
    const int shift = 16 - 8 * ch;
    return (rgb & ~(0xFFu << shift)) | (uint32_t(v) << shift);
}

res::DialogItem item(const char* cls, const std::string& text, ULONG style, int16_t x, int16_t y, int16_t cx, int16_t cy,
                     USHORT id) {
    res::DialogItem it;
    it.class_name = cls;
    it.text = text;
    it.style = style;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.id = id;
    return it;
}

std::vector<uint8_t> edit_template(uint32_t rgb) {
    CLASSINFO ci{};
    const bool grad = WinQueryClassInfo(NULLHANDLE, kGradButton, &ci) != FALSE;
    const char* button = grad ? kGradButton : WC_BUTTON;
    const ULONG push = WS_VISIBLE | WS_TABSTOP;
    res::DialogTemplate t;
    t.root = item(WC_FRAME, "Edit colour", WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, 0, 0, 164, 82, 0);
    t.root.ctl_data = res::frame_ctl_data(FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    auto& items = t.root.children;
    items.push_back(item(WC_COLOURSWATCH, colour_text(rgb), WS_VISIBLE | SWS_PREVIEW, 8, 32, 38, 38, kPreviewId));
    for (int ch = 0; ch < 3; ++ch) {
        // Dialog coordinates grow upwards, so the rows go down from red at 60 to green at 46 and
        // blue at 32.
        const int16_t y = int16_t(60 - 14 * ch);
        items.push_back(item(WC_STATIC, kChannel[ch], WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 52, y, 26, 10, 0xFFFF));
        const int16_t xs[4] = {78, 92, 128, 142};
        for (int k = 0; k < 4; ++k)
            items.push_back(item(button, kStepText[k], push, xs[k], y, 14, 10, USHORT(kFirstStepId + ch * 4 + k)));
        items.push_back(item(WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 106, y, 22, 10,
                             USHORT(kFirstValueId + ch)));
    }
    // BS_DEFAULT is a style bit of WC_BUTTON alone, so it is left out when the GradButton class is
    // used.
    items.push_back(item(button, "OK", push | WS_GROUP | (grad ? 0 : BS_DEFAULT), 62, 8, 40, 12, DID_OK));
    items.push_back(item(button, "Cancel", push, 112, 8, 40, 12, DID_CANCEL));
    return res::write_dialog_template(t);
}

void show_state(HWND dlg, const EditState& s) {
    for (int ch = 0; ch < 3; ++ch) {
        const int v = channel_value(s.rgb, ch);
        WinSetWindowText(WinWindowFromID(dlg, ULONG(kFirstValueId + ch)), std::to_string(v).c_str());
        for (int k = 0; k < 4; ++k) {
            const HWND b = WinWindowFromID(dlg, ULONG(kFirstStepId + ch * 4 + k));
            // A step that would leave the value as it is gets disabled: at 0 both down steps, at
            // 255 both up steps.
            const bool can = step_channel(v, kSteps[k]) != v;
            // The enabled state is touched only when it changes, which spares the other buttons a
            // needless update.
            if ((WinIsWindowEnabled(b) != FALSE) != can) WinEnableWindow(b, can ? TRUE : FALSE);
        }
    }
    WinSetWindowText(WinWindowFromID(dlg, kPreviewId), colour_text(s.rgb).c_str());
}

MRESULT EXPENTRY EditDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* s = static_cast<EditState*>(WinQueryWindowPtr(hwnd, QWL_USER));
    switch (msg) {
    case WM_INITDLG:
        s = static_cast<EditState*>(PVOIDFROMMP(mp2));
        // Later messages find the state here; until this point the pointer is null, hence the
        // checks of s.
        WinSetWindowPtr(hwnd, QWL_USER, s);
        for (int ch = 0; ch < 3; ++ch)
            for (int k = 0; k < 4; ++k) {
                ULONG tint = kTint[ch];
                WinSetPresParam(WinWindowFromID(hwnd, ULONG(kFirstStepId + ch * 4 + k)), PP_BACKGROUNDCOLOR, sizeof tint, &tint);
            }
        if (s) show_state(hwnd, *s);
        // FALSE tells the dialog manager that the focus was not set here, so it picks the first
        // control itself.
        return MRFROMLONG(FALSE);
    case WM_COMMAND: {
        const USHORT id = SHORT1FROMMP(mp1);
        if (s && id >= kFirstStepId && id < kFirstStepId + 12) {
            // Undoes the id formula: id 106 is offset 6, so channel 1 and step 2, green's ">".
            const int ch = (id - kFirstStepId) / 4, k = (id - kFirstStepId) % 4;
            s->rgb = with_channel(s->rgb, ch, step_channel(channel_value(s->rgb, ch), kSteps[k]));
            show_state(hwnd, *s);
            return 0;
        }
        break;
    }
    }
    // OK and Cancel have ids below kFirstStepId, so they come here and the default procedure ends
    // the dialog.
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// The large steps move to the next multiple of 16 rather than by a fixed 16: from 100, +16 gives
// 112 and -16 gives 96. Values outside 0 to 255 are clamped first.
int step_channel(int value, int step) {
    value = std::clamp(value, 0, 255);
    if (step == 1 || step == -1) return std::clamp(value + step, 0, 255);
    // From 250 this computes 256, which the minimum brings down to 255.
    if (step > 0) return std::min(255, (value / 16 + 1) * 16);
    // Subtracting 1 first makes an exact multiple move on: 96 gives 95 / 16 * 16 = 80, and 255
    // gives 240.
    if (step < 0) return value == 0 ? 0 : (value - 1) / 16 * 16;
    return value;
}

bool edit_colour(HWND owner, uint32_t& rgb) {
    // The top byte is dropped, so the state holds a plain 0xRRGGBB.
    EditState state{rgb & 0xFFFFFF};
    const std::vector<uint8_t> tmpl = edit_template(state.rgb);
    const HWND dlg = load_dialog(HWND_DESKTOP, owner, EditDlgProc, tmpl, &state);
    if (!dlg) return false;
    // Over the middle of the window it edits for, inside the work area.
    SWP d{}, o{};
    WinQueryWindowPos(dlg, &d);
    if (owner && WinQueryWindowPos(owner, &o)) {
        const Rect at = move_inside(Rect::from_size(o.x + (o.cx - d.cx) / 2, o.y + (o.cy - d.cy) / 2, d.cx, d.cy), work_area());
        WinSetWindowPos(dlg, NULLHANDLE, at.x0, at.y0, 0, 0, SWP_MOVE);
    }
    const ULONG result = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    // On any other result the caller's rgb stays untouched, whatever was stepped in the dialog.
    if (result != TRUE) return false;
    rgb = state.rgb;
    return true;
}

}  // namespace pm::ctl
