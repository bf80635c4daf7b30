// Dialogs: building from a template, placement, focus and keys, the modal loop and its results.
#include <gtest/gtest.h>

#include "pm/ctl/dialog.h"
#include "pm/ctl/dlgunits.h"
#include "pm/ctl/windowlist.h"
#include "pm/win/testing.h"
#include "resources.h"
#include "world.h"

namespace {

using namespace ctltest;
using pm::Rect;
using pm::test::Desktop;
using pm::test::Recorder;

// Runs dialogs on a headless desktop and checks where they land, who has the focus and what result
// comes back. Modeless tests load a template with WinLoadDlg, show it and pump after the keys they
// send. Modal tests cannot do that, since WinDlgBox returns only when the dialog has ended: their
// input is queued beforehand or sent from at_idle callbacks that run inside its loop. A modal test
// that never dismisses its dialog would therefore hang. RecordingDlgProc passes what it sees to
// the tests through globals.
class DialogTest : public ::testing::Test {
protected:
    // Both classes must be registered before a template or frame that names them is created.
    DialogTest() {
        register_client(d.hab());
        register_test_button(d.hab());
    }
    // Turns a template changed in memory into the binary form load_dialog reads, so a test can try
    // variants that are not in the resources.
    static std::vector<uint8_t> bytes(const pm::res::DialogTemplate& t) { return pm::res::write_dialog_template(t); }
    static const pm::res::DialogItem& child(USHORT id) {
        for (const auto& c : test_dialog().root.children)
            if (c.id == id) return c;
        throw std::logic_error("no such item");
    }
    // Without SWP_MOVE and SWP_SIZE the four zeros are ignored, so the dialog keeps the place and
    // size it was loaded with. Activating it is what brings the focus into it.
    void show(HWND dlg) { WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER); }
    Desktop d;
};

TEST_F(DialogTest, DialogUnitsComeFromTheSystemFont) {
    // Measures the font of a fresh desktop presentation space independently, for comparison with
    // what the dialog code uses as its character cell.
    const HPS hps = WinGetPS(HWND_DESKTOP);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    const pm::ctl::DialogUnits du = pm::ctl::system_dialog_units();
    EXPECT_EQ(du.cx_char, fm.lAveCharWidth);
    EXPECT_EQ(du.cy_char, fm.lMaxBaselineExt);
    const pm::ctl::DialogUnits u{7, 15};
    // A horizontal unit is a quarter of the character width, a vertical one an eighth of its
    // height. With a 7 by 15 cell, x is 32 * 7 / 4 = 56, y is 32 * 15 / 8 = 60, the width 200 * 7
    // / 4 = 350 and the height 88 * 15 / 8 = 165.
    EXPECT_EQ(u.to_pixels(32, 32, 200, 88), (Rect{56, 60, 56 + 350, 60 + 165}));
    // Fractions are cut towards zero, for negative positions too: -3 * 7 / 4 = -5.25 gives -5, and
    // -1 * 15 / 8 = -1.875 gives -1. A size of 1 gives 1 both ways.
    EXPECT_EQ(u.to_pixels(-3, -1, 1, 1), (Rect{-5, -1, -5 + 1, -1 + 1}));
}

TEST_F(DialogTest, ItemsSitAtTheirConvertedPositionsAndSizes) {
    const HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_FALSE(WinIsWindowVisible(dlg));  // the template's frame is not WS_VISIBLE
    const pm::ctl::DialogUnits du = pm::ctl::system_dialog_units();
    const auto& root = test_dialog().root;
    EXPECT_EQ(parent_rect(dlg), du.to_pixels(root.x, root.y, root.cx, root.cy));
    EXPECT_TRUE(style_of(dlg) & FS_DLGBORDER);
    EXPECT_EQ(WinWindowFromID(dlg, FID_TITLEBAR), NULLHANDLE);
    for (const auto& c : root.children) {
        const HWND h = WinWindowFromID(dlg, c.id);
        ASSERT_NE(h, NULLHANDLE) << c.id;
        EXPECT_EQ(WinQueryWindow(h, QW_OWNER), dlg);
        EXPECT_EQ(text_of(h), c.text);
        EXPECT_EQ(style_of(h), c.style);
        // The size in the template does not count for the icon; only its position is converted,
        // and the extent is that of the system pointer.
        if (c.id == kIdIcon) {
            // Sized by its icon.
            const Rect at = du.to_pixels(c.x, c.y, 0, 0);
            EXPECT_EQ(parent_rect(h), Rect::from_size(at.x0, at.y0, WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER),
                                                      WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER)));
        } else {
            EXPECT_EQ(parent_rect(h), du.to_pixels(c.x, c.y, c.cx, c.cy)) << c.id;
        }
    }
    EXPECT_TRUE(is_class_name(WinWindowFromID(dlg, kIdText), "#5"));
    EXPECT_TRUE(is_class_name(WinWindowFromID(dlg, DID_OK), kButton));
    WinDestroyWindow(dlg);
}

TEST_F(DialogTest, TheFirstTabStopGetsTheFocusWhenTheTemplateNamesNone) {
    const HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr);
    show(dlg);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, kIdOne));
    // This template names a static as its focus item, which wins although Tab would never stop
    // there.
    const HWND named = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgFocusStatic, nullptr);
    show(named);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(named, kIdText));
}

HWND g_initdlg_focus = NULLHANDLE;
PVOID g_initdlg_params = nullptr;
std::vector<USHORT> g_commands;

// Records before handing on, and hands on every message, so the dialog still behaves as it would
// by default: a recorded command can also dismiss it. The globals outlive a test, so tests that
// look at g_commands clear it first.
MRESULT EXPENTRY RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        g_initdlg_focus = HWNDFROMMP(mp1);
        g_initdlg_params = PVOIDFROMMP(mp2);
    }
    if (msg == WM_COMMAND) g_commands.push_back(SHORT1FROMMP(mp1));
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogTest, InitDlgNamesTheFocusWindowAndCarriesTheCreationParameters) {
    int params = 0;
    const HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, RecordingDlgProc, NULLHANDLE, kDlgTest, &params);
    ASSERT_NE(dlg, NULLHANDLE);
    // The focus window is already chosen when WM_INITDLG arrives, although the dialog has not been
    // shown yet.
    EXPECT_EQ(g_initdlg_focus, WinWindowFromID(dlg, kIdOne));
    EXPECT_EQ(g_initdlg_params, &params);
}

TEST_F(DialogTest, TabAndShiftTabMoveAmongTheEnabledTabStops) {
    const HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr);
    show(dlg);
    // The focus starts on "One", so the first Tab leads to OK; the third wraps from Cancel to
    // "One".
    const USHORT forward[] = {DID_OK, DID_CANCEL, kIdOne, DID_OK};  // "Off" is disabled, statics are no tab stops
    for (USHORT id : forward) {
        stroke(d, VK_TAB);
        d.pump();
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, id)) << id;
    }
    const USHORT back[] = {kIdOne, DID_CANCEL};
    for (USHORT id : back) {
        stroke(d, VK_TAB, 0, KC_SHIFT);
        d.pump();
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, id)) << id;
    }
    // VK_BACKTAB without a shift flag also goes backwards, here from Cancel to OK.
    stroke(d, VK_BACKTAB);
    d.pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, DID_OK));
}

TEST_F(DialogTest, ArrowsMoveLikeTabAndTabMovesOnFromADisabledFocusItem) {
    const HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr);
    show(dlg);
    struct Step {
        USHORT vk;
        USHORT id;  // the focus afterwards
    } const steps[] = {
        {VK_RIGHT, DID_OK}, {VK_DOWN, DID_CANCEL}, {VK_DOWN, kIdOne},  // wrapping, "Off" skipped
        {VK_LEFT, DID_CANCEL}, {VK_UP, DID_OK}, {VK_UP, kIdOne},
    };
    for (const Step& s : steps) {
        stroke(d, s.vk);
        d.pump();
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, s.id)) << "vk " << s.vk;
    }
    // The focus item is disabled under the user's hands: it keeps the focus, but its keys reach the
    // dialog, and Tab goes on to the next stop after it.
    stroke(d, VK_TAB);
    d.pump();
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, DID_OK));
    WinEnableWindow(WinWindowFromID(dlg, DID_OK), FALSE);
    stroke(d, VK_TAB);
    d.pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, DID_CANCEL));
    WinDestroyWindow(dlg);
}

TEST_F(DialogTest, EscDismissesWithFalse) {
    // The key waits in the queue until the dialog's own loop reads it.
    stroke(d, VK_ESC);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr), ULONG(FALSE));
}

TEST_F(DialogTest, OkDismissesWithTrue) {
    // The click has to wait for idle because the button's position is known only once the dialog
    // is up.
    d.at_idle([&] {
        const HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        const POINTL p = centre(WinWindowFromID(dlg, DID_OK));
        d.press(p.x, p.y);
        d.release(p.x, p.y);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr), ULONG(TRUE));
}

TEST_F(DialogTest, CancelAndCloseDismissWithFalse) {
    d.at_idle([&] {
        const HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        const POINTL p = centre(WinWindowFromID(dlg, DID_CANCEL));
        d.press(p.x, p.y);
        d.release(p.x, p.y);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr), ULONG(FALSE));
    // The same result without a button: first a posted WM_CLOSE, then Alt+F4 from the keyboard.
    d.at_idle([&] { WinPostMsg(WinQueryActiveWindow(HWND_DESKTOP), WM_CLOSE, nullptr, nullptr); });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr), ULONG(FALSE));
    stroke(d, VK_F4, 0, KC_ALT);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr), ULONG(FALSE));
}

TEST_F(DialogTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    g_commands.clear();
    // The focus is on the "One" button: Enter presses it, and its command leaves the dialog open.
    stroke(d, VK_ENTER);
    // Esc is held back until idle so that Enter and the command it causes are dealt with first.
    // Esc adds a command of its own, which is why only the front of the list is compared.
    d.at_idle([&] { stroke(d, VK_ESC); });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, RecordingDlgProc, NULLHANDLE, kDlgTest, nullptr), ULONG(FALSE));
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(g_commands.front(), kIdOne);
    // The focus is on a static: Enter presses the default button, OK.
    stroke(d, VK_ENTER);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgFocusStatic, nullptr), ULONG(TRUE));
}

TEST_F(DialogTest, ADialogInsideItsOwnersFrameKeepsItsInput) {
    HWND client = NULLHANDLE;
    const HWND frame = make_frame(0x00000C3B, &client, "Owner");
    d.pump();
    // Parented to the owner's client: disabling the owner's frame would take the dialog's
    // input too, and nothing could end it.
    stroke(d, VK_ESC);
    EXPECT_EQ(WinDlgBox(client, client, nullptr, NULLHANDLE, kDlgTest, nullptr), ULONG(FALSE));
    // That the dialog kept its input is shown by WinDlgBox returning at all; this checks that the
    // frame is usable afterwards.
    EXPECT_TRUE(WinIsWindowEnabled(frame));
}

TEST_F(DialogTest, TheOwnerGetsNoInputWhileTheDialogRunsAndComesBackAfter) {
    HWND client = NULLHANDLE;
    const HWND frame = make_frame(0x00000C3B, &client, "Owner");
    d.pump();
    Recorder rec;
    // Both points are taken in desktop coordinates while the owner is still in its starting place,
    // and are then clicked with the dialog up.
    const POINTL in_client = centre(client);
    const POINTL title = centre(WinWindowFromID(frame, FID_TITLEBAR));
    HWND dlg = NULLHANDLE;
    d.at_idle([&] {
        dlg = WinQueryActiveWindow(HWND_DESKTOP);
        EXPECT_NE(dlg, frame);
        EXPECT_FALSE(WinIsWindowEnabled(frame));
        d.press(in_client.x, in_client.y);
        d.release(in_client.x, in_client.y);
        d.press(title.x, title.y);  // no move, no activation
        d.release(title.x + 40, title.y - 40);
    });
    // Runs at the next idle, when the clicks of the first callback have been processed, so an
    // activation they caused would show here.
    d.at_idle([&] {
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dlg);
        stroke(d, VK_ESC);
    });
    const pm::Rect before = parent_rect(frame);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client, nullptr, NULLHANDLE, kDlgTest, nullptr), ULONG(FALSE));
    // Other messages may well reach the client meanwhile; only the mouse button and key messages
    // would mean that input got through.
    for (const auto& m : rec.log()) {
        EXPECT_FALSE(m.hwnd == client && (m.msg == WM_BUTTON1DOWN || m.msg == WM_BUTTON1UP || m.msg == WM_CHAR))
            << pm::test::message_name(m.msg);
    }
    // Had the title bar taken the press, the release 40 pixels away would have moved the frame.
    EXPECT_EQ(parent_rect(frame), before);
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_FALSE(WinIsWindow(d.hab(), dlg));
}

TEST_F(DialogTest, SwitchingToTheDisabledOwnerBringsTheDialogForward) {
    HWND client = NULLHANDLE;
    make_frame(0x00000C3B, &client, "Owner");
    HWND dlg = NULLHANDLE;
    d.at_idle([&] {
        dlg = WinQueryActiveWindow(HWND_DESKTOP);
        // The window list's entry for the owner.
        const HWND list = pm::ctl::window_list(false);
        // Ten pixels in and at half the list's height, the point falls on the first entry.
        const POINTL p = d.to_desktop(list, 10, WinQuerySysValue(HWND_DESKTOP, SV_CYWINDOWLIST) / 2);
        d.press(p.x, p.y);
        d.release(p.x, p.y);
    });
    d.at_idle([&] {
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dlg);
        stroke(d, VK_ESC);
    });
    WinDlgBox(HWND_DESKTOP, client, nullptr, NULLHANDLE, kDlgTest, nullptr);
}

TEST_F(DialogTest, AQuitDuringTheDialogEndsItAndReachesTheProgramsLoop) {
    // A null window handle posts to the queue itself, so the quit belongs to no window of the
    // dialog.
    d.at_idle([&] { WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr); });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgTest, nullptr), ULONG(DID_ERROR));
    QMSG q;
    // WinGetMsg returns FALSE only for WM_QUIT, so the modal loop must pass on the quit it met;
    // otherwise the program would go on running.
    EXPECT_FALSE(WinGetMsg(d.hab(), &q, NULLHANDLE, 0, 0));
}

TEST_F(DialogTest, AMissingTemplateGivesDidError) {
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, 999, nullptr), ULONG(DID_ERROR));
    // Here the template id is good, but 5 is not the handle of a loaded module.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, 5, kDlgTest, nullptr), ULONG(DID_ERROR));
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, 999, nullptr), NULLHANDLE);
    EXPECT_EQ(WinProcessDlg(NULLHANDLE), ULONG(DID_ERROR));
}

TEST_F(DialogTest, ABadTemplateOrAnUnknownClassLeavesNothingBehind) {
    const size_t before = pm::testing::window_count();
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(pm::ctl::load_dialog(HWND_DESKTOP, HWND_DESKTOP, nullptr, junk, nullptr), NULLHANDLE);
    pm::res::DialogTemplate t = test_dialog();
    // The last item is the one spoiled, so a loader that creates items in turn has a frame and the
    // earlier items to take down again.
    t.root.children.back().class_name = "NoSuchClass";
    EXPECT_EQ(pm::ctl::load_dialog(HWND_DESKTOP, HWND_DESKTOP, nullptr, bytes(t), nullptr), NULLHANDLE);
    pm::res::DialogTemplate not_a_frame = test_dialog();
    // The root must be a frame; "#5" is the static class, which exists but cannot serve as one.
    not_a_frame.root.class_name = "#5";
    EXPECT_EQ(pm::ctl::load_dialog(HWND_DESKTOP, HWND_DESKTOP, nullptr, bytes(not_a_frame), nullptr), NULLHANDLE);
    EXPECT_EQ(pm::testing::window_count(), before);
}

TEST_F(DialogTest, ADialogThatWouldNotFitIsMovedOntoTheWorkArea) {
    make_frame(0x00000C3B, nullptr, "Listed");  // so that the window list takes the bottom
    pm::res::DialogTemplate t = test_dialog();
    t.root.x = -40;
    t.root.y = -40;
    const HWND dlg = pm::ctl::load_dialog(HWND_DESKTOP, HWND_DESKTOP, nullptr, bytes(t), nullptr);
    const Rect work = pm::ctl::work_area();
    EXPECT_EQ(parent_rect(dlg).x0, 0);
    // The origin is at the bottom left, so the lower limit is the top of the window list, not 0.
    EXPECT_EQ(parent_rect(dlg).y0, work.y0);
    t.root.x = 2000;
    t.root.y = 2000;
    const HWND far = pm::ctl::load_dialog(HWND_DESKTOP, HWND_DESKTOP, nullptr, bytes(t), nullptr);
    // Too far the other way, the dialog is pushed back until its right and top edges meet those of
    // the work area, its size unchanged.
    EXPECT_EQ(parent_rect(far).x1, work.x1);
    EXPECT_EQ(parent_rect(far).y1, work.y1);
}

TEST_F(DialogTest, ADesktopDialogOpensFromItsOwnersCornerWhollyOnTheWorkArea) {
    // The template's place counts from the owner's lower-left corner (so the dialog opens over
    // the program wherever its window is), or from the screen's with FS_SCREENALIGN; either way
    // the whole dialog stays on the work area.
    const pm::ctl::DialogUnits du = pm::ctl::system_dialog_units();
    const auto& root = test_dialog().root;
    const Rect tmpl = du.to_pixels(root.x, root.y, root.cx, root.cy);
    make_frame(0x00000C3B, nullptr, "Listed");  // so that the window list takes the bottom
    const Rect work = pm::ctl::work_area();
    struct Case {
        const char* what;
        LONG x, y;           // the owner frame's place (300 x 200)
        bool client_owns;    // the frame's client is the owner, not the frame
        bool screen_align;
        Rect expected;
    } const cases[] = {
        {"owned by a frame", 100, 120, false, false, tmpl.offset(100, 120)},
        {"owned by a client", 100, 120, true, false, Rect{}},  // from the client's corner, below
        {"screen-aligned", 100, 120, false, true, tmpl},
        {"owner near the top right", work.x1 - 60, work.y1 - 50, false, false,
         Rect::from_size(work.x1 - tmpl.width(), work.y1 - tmpl.height(), tmpl.width(), tmpl.height())},
        {"owner below and left of the screen", -250, -180, false, false,
         Rect::from_size(std::max(work.x0, tmpl.x0 - 250), std::max(work.y0, tmpl.y0 - 180), tmpl.width(),
                         tmpl.height())},
    };
    for (const Case& c : cases) {
        HWND client = NULLHANDLE;
        const HWND frame = make_frame(0x00000C3B, &client, "Owner");
        WinSetWindowPos(frame, NULLHANDLE, c.x, c.y, 300, 200, SWP_MOVE | SWP_SIZE);
        pm::res::DialogTemplate t = test_dialog();
        if (c.screen_align) t.root.style |= FS_SCREENALIGN;
        const HWND owner = c.client_owns ? client : frame;
        const HWND dlg = pm::ctl::load_dialog(HWND_DESKTOP, owner, nullptr, bytes(t), nullptr);
        ASSERT_NE(dlg, NULLHANDLE) << c.what;
        const Rect expected = c.client_owns ? tmpl.offset(desktop_rect(client).x0, desktop_rect(client).y0)
                                            : c.expected;
        EXPECT_EQ(desktop_rect(dlg), expected) << c.what;
        EXPECT_TRUE(work.contains(desktop_rect(dlg))) << c.what;
        WinDestroyWindow(dlg);
        WinDestroyWindow(frame);
    }
}

TEST_F(DialogTest, AVisibleTemplateShowsAtOnceAndAModelessDismissHidesIt) {
    const HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, kDlgVisible, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dlg);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, kIdOne));
    // No modal loop is running, so the dismissal only hides the window and stores 42; the handle
    // stays valid for the call below.
    EXPECT_TRUE(WinDismissDlg(dlg, 42));
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    // Processing a dismissed dialog returns its result at once.
    EXPECT_EQ(WinProcessDlg(dlg), 42u);
}

TEST_F(DialogTest, OtherCommandsAreLeftAlone) {
    g_commands.clear();
    d.at_idle([&] {
        WinPostMsg(WinQueryActiveWindow(HWND_DESKTOP), WM_COMMAND, MPFROMSHORT(77), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    });
    d.at_idle([&] { stroke(d, VK_ESC); });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, RecordingDlgProc, NULLHANDLE, kDlgTest, nullptr), ULONG(FALSE));
    // Command 77 did not end the dialog, since the later Esc still arrived, as DID_CANCEL.
    EXPECT_EQ(g_commands, (std::vector<USHORT>{77, DID_CANCEL}));
}

}  // namespace
