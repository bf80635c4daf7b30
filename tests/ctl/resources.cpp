// The test program's resource table (see resources.h).
#include "resources.h"

#include <vector>

#include "pm/res/color_pointer.h"
#include "pm/res/resources.h"

namespace ctltest {

namespace {

// Builds dialogs and pointers in memory and serves them as the program's resources. Dialog trees
// put together from items are encoded to bytes by Table, which also holds two pointers of one
// colour each, and program_resources hands out entries that point into those bytes. The same trees
// are available unencoded through test_dialog. The items of class kButton are run by
// TestButtonProc, so register_test_button has to come before loading a dialog.
pm::res::DialogItem item(const char* cls, const char* text, ULONG style, int16_t x, int16_t y, int16_t cx, int16_t cy,
                         USHORT id) {
    pm::res::DialogItem i;
    i.class_name = cls;
    i.text = text;
    i.style = style;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.id = id;
    return i;
}

pm::res::DialogTemplate make_dialog(ULONG id) {
    pm::res::DialogTemplate t;
    // Only kDlgVisible gets WS_VISIBLE on its root; the other dialogs start hidden although their
    // items are visible.
    t.root = item("#1", "", WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | (id == kDlgVisible ? WS_VISIBLE : 0), 20,
                  30, 160, 80, 0);
    t.root.ctl_data = pm::res::frame_ctl_data(FCF_DLGBORDER);
    t.root.children = {
        item("#5", "Left text", WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT, 8, 64, 70, 8, kIdText),
        item("#5", "#100", WS_VISIBLE | SS_ICON, 120, 50, 0, 0, kIdIcon),
        item(kButton, "One", WS_VISIBLE | WS_TABSTOP, 8, 8, 40, 12, kIdOne),
        item("#5", "Centred", WS_VISIBLE | SS_TEXT | DT_CENTER, 8, 48, 100, 8, kIdCentred),
        item(kButton, "OK", WS_VISIBLE | WS_TABSTOP | TBS_DEFAULT, 56, 8, 40, 12, DID_OK),
        item(kButton, "Off", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 104, 8, 40, 12, kIdOff),
        item(kButton, "Cancel", WS_VISIBLE | WS_TABSTOP, 104, 24, 40, 12, DID_CANCEL),
    };
    if (id == kDlgFocusStatic) t.focus_item = 1;
    return t;
}

// Every pixel is opaque, since an and_mask of 0 lets the colour show; each plane needs 32 * 32 =
// 1024 entries to match the size.
std::vector<uint8_t> square_pointer(uint32_t rgb) {
    pm::res::ColorPointer p;
    p.width = p.height = 32;
    p.and_mask.assign(32 * 32, 0);
    p.xor_mask.assign(32 * 32, 0);
    p.color.assign(32 * 32, rgb);
    return pm::res::encode_color_pointer(p);
}

// Owns the encoded bytes, while entries holds bare pointers to them: entry i belongs to blob i, so
// both lists must grow together.
struct Table {
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<pm::res::ResourceEntry> entries;
    Table() {
        const std::pair<ULONG, ULONG> dialogs[] = {{RT_DIALOG, kDlgTest}, {RT_DIALOG, kDlgFocusStatic}, {RT_DIALOG, kDlgVisible}};
        for (auto [type, id] : dialogs) add(type, id, pm::res::write_dialog_template(test_dialog(id)));
        add(RT_POINTER, kIconRed, square_pointer(0xFF0000));
        add(RT_POINTER, kIconBlue, square_pointer(0x0000FF));
    }
    void add(ULONG type, ULONG id, std::vector<uint8_t> bytes) {
        blobs.push_back(std::move(bytes));
        entries.push_back({type, id, nullptr, 0});
        // Sets all entries again, not just the new one pushed with null data, so none relies on
        // where blobs kept its elements before growing.
        for (size_t i = 0; i < entries.size(); ++i) {
            entries[i].data = blobs[i].data();
            entries[i].size = blobs[i].size();
        }
    }
};

MRESULT EXPENTRY TestButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        RECTL r;
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinQueryWindowRect(hwnd, &r);
        WinFillRect(hps, &r, SYSCLR_BUTTONMIDDLE);
        char text[32] = {};
        WinQueryWindowText(hwnd, sizeof text, text);
        WinDrawText(hps, -1, text, &r, SYSCLR_WINDOWTEXT, SYSCLR_BUTTONMIDDLE, DT_CENTER | DT_VCENTER);
        WinDrawBorder(hps, &r, 1, 1, SYSCLR_WINDOWFRAME, SYSCLR_BUTTONMIDDLE, DB_STANDARD);
        WinEndPaint(hps);
        return 0;
    }
    case WM_SETFOCUS:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_BUTTON1DOWN:
        WinSetFocus(HWND_DESKTOP, hwnd);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        // Posted rather than sent, so the owner acts on the command after this procedure has
        // returned.
        WinPostMsg(WinQueryWindow(hwnd, QW_OWNER), WM_COMMAND, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_PUSHBUTTON | ((WinQueryWindowULong(hwnd, QWL_STYLE) & TBS_DEFAULT) ? DLGC_DEFAULT : 0));
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// The templates are built once and live until the program ends, so the reference stays valid; an
// unknown id gives the plain one.
const pm::res::DialogTemplate& test_dialog(ULONG id) {
    static const pm::res::DialogTemplate plain = make_dialog(kDlgTest);
    static const pm::res::DialogTemplate focus = make_dialog(kDlgFocusStatic);
    static const pm::res::DialogTemplate visible = make_dialog(kDlgVisible);
    return id == kDlgFocusStatic ? focus : id == kDlgVisible ? visible : plain;
}

void register_test_button(HAB hab) { WinRegisterClass(hab, kButton, TestButtonProc, 0, 0); }

}  // namespace ctltest

namespace pm::res {

std::span<const ResourceEntry> program_resources() {
    // Static because the returned span refers to the table's own vector.
    static const ctltest::Table table;
    return table.entries;
}

}  // namespace pm::res
