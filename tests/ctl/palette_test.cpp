// The palettes of the window system: opening them from the system menu, their swatches and font
// entries, dragging and dropping onto windows (what each window hears and how it repaints), the
// edit dialog with the window system's own push buttons, and the pieces under them.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "pm/ctl/palette.h"
#include "pm/ctl/palette_drag.h"
#include "pm/ctl/palette_store.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
using namespace ctltest;
using namespace pm::ctl;
using pm::Rect;
using pm::test::Desktop;
using pm::test::Recorder;

constexpr ULONG kFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_TASKLIST;

size_t count_windows(HWND parent) {
    size_t n = 0;
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) n += 1 + count_windows(h);
    return n;
}

class PaletteTest : public ::testing::Test {
protected:
    PaletteTest() {
        // The palette's file goes to a directory of this test's own.
        config = fs::path(PM_TEST_OUTPUT_DIR) / "palette_test" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(config);
        fs::create_directories(config);
        pm::ctl::set_palette_config_home(config.string());
        register_client(d.hab());
        frame = make_frame(kFlags, &client);
        WinSetWindowPos(frame, NULLHANDLE, 40, 200, 400, 300, SWP_MOVE | SWP_SIZE);
        // Windows that take presentation parameters from the client: a target, a child of it
        // owned by it, and a sibling with a background of its own.
        target = make(client, client, 20, 20, 120, 80);
        inner = make(target, target, 10, 10, 40, 40);
        own = make(client, client, 200, 20, 120, 80);
        ULONG green = 0x00FF00;
        WinSetPresParam(own, PP_BACKGROUNDCOLOR, sizeof green, &green);
        d.pump();
    }
    HWND make(HWND parent, HWND owner, LONG x, LONG y, LONG cx, LONG cy) {
        return WinCreateWindow(parent, kClient, "", WS_VISIBLE, x, y, cx, cy, owner, HWND_TOP, 7, nullptr, nullptr);
    }
    HWND colour_palette() {
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_COLOURPALETTE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        d.pump();
        return find_palette(WC_COLOURPALETTE);
    }
    HWND swatch(HWND palette, int index) { return WinWindowFromID(WinWindowFromID(palette, FID_CLIENT), ULONG(index + 1)); }
    // A drag from `from` to (x, y) in desktop coordinates, with `button`, and `keys` held
    // (KC_ALT, KC_CTRL) from the press to the release.
    void drag(HWND from, POINTL to, int button = 2, USHORT keys = 0) {
        const POINTL p = centre(from);
        if (keys & KC_ALT) d.key_down(VK_ALT, 0, KC_ALT);
        if (keys & KC_CTRL) d.key_down(VK_CTRL, 0, USHORT(keys & (KC_ALT | KC_CTRL)));
        d.press(p.x, p.y, button);
        d.move((p.x + to.x) / 2, (p.y + to.y) / 2);
        d.release(to.x, to.y, button);
        if (keys) d.key_up(VK_CTRL, 0, 0);
        d.pump();
        d.advance(1000);
    }
    std::string file_text() {
        std::ifstream in(config / "pm" / "palette.ini");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // WM_PRESPARAMCHANGED as the recorder heard it, by window.
    std::vector<std::pair<HWND, ULONG>> changes(const Recorder& rec) {
        std::vector<std::pair<HWND, ULONG>> out;
        for (const auto& l : rec.log())
            if (l.msg == WM_PRESPARAMCHANGED) out.push_back({l.hwnd, LONGFROMMP(l.mp1)});
        std::sort(out.begin(), out.end());
        return out;
    }
    bool painted(const Recorder& rec, HWND h) {
        for (const auto& l : rec.log())
            if (l.hwnd == h && l.msg == WM_PAINT) return true;
        return false;
    }

    Desktop d;
    fs::path config;
    HWND frame = NULLHANDLE, client = NULLHANDLE, target = NULLHANDLE, inner = NULLHANDLE, own = NULLHANDLE;
};

TEST_F(PaletteTest, TheSystemMenuOpensEachPaletteOnceByItsMnemonic) {
    const HWND button = WinWindowFromID(frame, FID_SYSMENU);
    MENUITEM mi{};
    WinSendMsg(button, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&mi));
    // Restore ... Maximize, -, Close, -, Window list, -, Colour palette, Font palette.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mi.hwndSubMenu, MM_QUERYITEMCOUNT, nullptr, nullptr)), 12);
    MENUITEM item{};
    EXPECT_TRUE(WinSendMsg(mi.hwndSubMenu, MM_QUERYITEM, MPFROM2SHORT(SC_COLOURPALETTE, FALSE), MPFROMP(&item)));
    EXPECT_EQ(item.afStyle & (MIS_TEXT | MIS_SYSCOMMAND), MIS_TEXT | MIS_SYSCOMMAND);

    stroke(d, VK_SPACE, ' ', KC_ALT);
    stroke(d, 0, 'p');
    d.pump();
    const HWND colours = find_palette(WC_COLOURPALETTE);
    ASSERT_NE(colours, NULLHANDLE);
    EXPECT_EQ(text_of(colours), "Colour palette");
    EXPECT_TRUE(WinIsWindowVisible(colours));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), colours);

    // From the palette's own system menu, F opens the font palette.
    stroke(d, VK_SPACE, ' ', KC_ALT);
    stroke(d, 0, 'f');
    d.pump();
    const HWND fonts = find_palette(WC_FONTPALETTE);
    ASSERT_NE(fonts, NULLHANDLE);
    EXPECT_EQ(text_of(fonts), "Font palette");
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), fonts);

    // Asked for again, the colour palette comes to the front: the same window, no second one.
    WinSetActiveWindow(HWND_DESKTOP, frame);
    d.pump();
    const size_t before = count_windows(HWND_DESKTOP);
    stroke(d, VK_SPACE, ' ', KC_ALT);
    stroke(d, 0, 'p');
    d.pump();
    EXPECT_EQ(find_palette(WC_COLOURPALETTE), colours);
    EXPECT_EQ(count_windows(HWND_DESKTOP), before);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), colours);
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        ASSERT_NE(h, frame) << "the palette is not above the frame it was asked from";
        if (h == colours) break;
    }

    // Closing puts it away and the program goes on; asked for again it is a new one.
    WinPostMsg(colours, WM_CLOSE, nullptr, nullptr);
    EXPECT_TRUE(d.pump()) << "closing a palette must not end the program";
    EXPECT_FALSE(WinIsWindow(d.hab(), colours));
    EXPECT_EQ(find_palette(WC_COLOURPALETTE), NULLHANDLE);
    EXPECT_NE(colour_palette(), NULLHANDLE);
}

TEST_F(PaletteTest, SwatchesShowTheirColourAndSayItInTheirText) {
    const HWND p = colour_palette();
    ASSERT_NE(p, NULLHANDLE);
    const PaletteColours want = default_palette_colours();
    for (int i = 0; i < kPaletteColours; ++i) {
        SCOPED_TRACE(i);
        const HWND s = swatch(p, i);
        ASSERT_NE(s, NULLHANDLE);
        EXPECT_TRUE(is_class_name(s, WC_COLOURSWATCH));
        EXPECT_EQ(text_of(s), colour_text(want[size_t(i)]));
        const Rect r = desktop_rect(s);
        EXPECT_EQ(d.pixel(s, r.width() / 2, r.height() / 2), want[size_t(i)]);
    }
    // Three rows of eight, in reading order.
    EXPECT_EQ(desktop_rect(swatch(p, 1)).y0, desktop_rect(swatch(p, 0)).y0);
    EXPECT_GT(desktop_rect(swatch(p, 1)).x0, desktop_rect(swatch(p, 0)).x0);
    EXPECT_LT(desktop_rect(swatch(p, 8)).y0, desktop_rect(swatch(p, 0)).y0);
    // The palette keeps to the desktop's top right, inside the work area.
    const Rect pr = desktop_rect(p);
    EXPECT_GT(pr.x0, 512);
    EXPECT_LE(pr.x1, 1024);
    EXPECT_LE(pr.y1, 768);
}

TEST_F(PaletteTest, AKeptFileGivesTheSwatchesItsColours) {
    PaletteColours mine = default_palette_colours();
    mine[3] = 0x123456;
    std::string error;
    ASSERT_TRUE(save_palette((config / "pm" / "palette.ini").string(), mine, error)) << error;
    const HWND p = colour_palette();
    EXPECT_EQ(text_of(swatch(p, 3)), "#123456");
    EXPECT_EQ(text_of(swatch(p, 4)), colour_text(default_palette_colours()[4]));
}

TEST_F(PaletteTest, DropsSetTheParameterOnceOnEachInheritingWindowAndRepaintIt) {
    const HWND p = colour_palette();
    ASSERT_NE(p, NULLHANDLE);
    const HWND red = swatch(p, 2);  // #FF0000
    struct Case {
        const char* name;
        int button;
        USHORT keys;
        ULONG id;
    } const cases[] = {
        {"background, button 2", 2, 0, PP_BACKGROUNDCOLOR},
        {"background, Alt and button 1", 1, KC_ALT, PP_BACKGROUNDCOLOR},
        {"foreground, Ctrl", 2, KC_CTRL, PP_FOREGROUNDCOLOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinRemovePresParam(target, c.id);
        d.pump();
        Recorder rec;  // the four windows are of the recording class
        drag(red, centre(target), c.button, c.keys);
        // Exactly one announcement to the target and to the window that inherits from it;
        // none to the client above it or to the window with a value of its own.
        // (`own` inherits from the client, not from the target, whatever it has of its own.)
        std::vector<std::pair<HWND, ULONG>> want{{target, c.id}, {inner, c.id}};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(changes(rec), want) << rec.dump();
        EXPECT_TRUE(painted(rec, target));
        EXPECT_TRUE(painted(rec, inner));
        EXPECT_FALSE(painted(rec, own));
        ULONG got = 0;
        EXPECT_EQ(WinQueryPresParam(target, c.id, 0, nullptr, sizeof got, &got, QPF_NOINHERIT), sizeof got);
        EXPECT_EQ(got, 0xFF0000u);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    }
}

TEST_F(PaletteTest, AFontDropSetsTheFontAndTheWindowsRedrawInIt) {
    const HWND p = colour_palette();
    WinSendMsg(p, WM_SYSCOMMAND, MPFROMSHORT(SC_FONTPALETTE), nullptr);
    d.pump();
    const HWND fp = find_palette(WC_FONTPALETTE);
    ASSERT_NE(fp, NULLHANDLE);
    const HWND fc = WinWindowFromID(fp, FID_CLIENT);
    HWND big = NULLHANDLE;
    for (HWND h = WinQueryWindow(fc, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (text_of(h).rfind("12.", 0) == 0 && text_of(h).find("Bold") != std::string::npos) big = h;
    ASSERT_NE(big, NULLHANDLE);
    const std::string name = text_of(big);

    Recorder rec;  // the four windows are of the recording class
    drag(big, centre(target));
    EXPECT_EQ(changes(rec), (std::vector<std::pair<HWND, ULONG>>{{std::min(target, inner), PP_FONTNAMESIZE},
                                                                 {std::max(target, inner), PP_FONTNAMESIZE}}));
    EXPECT_TRUE(painted(rec, target));
    EXPECT_TRUE(painted(rec, inner));
    char got[64] = {};
    EXPECT_EQ(WinQueryPresParam(inner, PP_FONTNAMESIZE, 0, nullptr, sizeof got, got, 0), name.size() + 1);
    EXPECT_EQ(std::string(got), name);
    // The windows draw in it from now on.
    auto em = [](HWND h) {
        const HPS hps = WinGetPS(h);
        FONTMETRICS fm{};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        return std::make_pair(fm.lEmHeight, std::string(fm.szFacename));
    };
    EXPECT_EQ(em(inner).first, 16) << "12 points are 16 pixels";
    EXPECT_NE(em(inner).second.find("Bold"), std::string::npos) << em(inner).second;
    EXPECT_NE(em(own).first, 16) << "the sibling keeps the system font";
}

TEST_F(PaletteTest, EscTheCapturesLossAndAReleaseOverThePaletteCancel) {
    const HWND p = colour_palette();
    const HWND red = swatch(p, 2);
    const POINTL at = centre(red);
    Recorder rec;  // the four windows are of the recording class

    // The drag shows the colour it carries: the pointer is the drag pointer while it lasts.
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    d.press(at.x, at.y, 2);
    d.move(centre(target).x, centre(target).y);
    d.pump();
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), red);
    EXPECT_NE(WinQueryPointer(HWND_DESKTOP), arrow);
    EXPECT_NE(WinQueryPointer(HWND_DESKTOP), NULLHANDLE);
    stroke(d, VK_ESC, 0x1B);
    d.pump();
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
    d.release(centre(target).x, centre(target).y, 2);
    d.pump();
    d.advance(1000);

    // A release over another swatch of the palette puts the colour back.
    drag(red, centre(swatch(p, 5)));
    // The capture taken away ends the drag: the release then drops nothing.
    d.press(at.x, at.y, 2);
    d.pump();
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    d.release(centre(target).x, centre(target).y, 2);
    d.pump();
    d.advance(1000);
    // Button 1 alone does not drag.
    d.click(at.x, at.y);
    d.press(at.x, at.y);
    d.pump();
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    d.release(centre(target).x, centre(target).y);
    d.pump();

    EXPECT_TRUE(changes(rec).empty()) << rec.dump();
    for (HWND h : {target, inner, own}) {
        ULONG rgb = 0;
        EXPECT_EQ(WinQueryPresParam(h, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof rgb, &rgb, QPF_NOINHERIT) != 0, h == own);
    }
}

TEST_F(PaletteTest, ADropOnTheDesktopRepaintsItInThatColour) {
    const HWND p = colour_palette();
    const POINTL empty{700, 100};  // no window there: the desktop
    ASSERT_EQ(WinWindowFromPoint(HWND_DESKTOP, const_cast<POINTL*>(&empty), TRUE),
              WinQueryWindow(frame, QW_PARENT));
    EXPECT_EQ(d.frame().pixel(empty.x, empty.y), sysclr(SYSCLR_BACKGROUND));
    drag(swatch(p, 5), empty);  // #00FFFF
    EXPECT_EQ(d.frame().pixel(empty.x, empty.y), 0x00FFFFu);
    EXPECT_EQ(d.frame().pixel(2, 740), 0x00FFFFu) << "the whole desktop, not only where the drop was";
    // The frames keep their own look.
    EXPECT_NE(d.pixel(frame, 1, 1), 0x00FFFFu);
}

TEST_F(PaletteTest, TheEditDialogStepsAColourAndTheFileKeepsIt) {
    const HWND p = colour_palette();
    const HWND s = swatch(p, 8);  // #808080
    const POINTL at = centre(s);
    bool ran = false;
    d.at_idle([&] {
        const HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        EXPECT_EQ(text_of(dlg), "Edit colour");
        EXPECT_FALSE(WinIsWindowEnabled(p)) << "the palette waits for its dialog";
        // No GradButton class here: the steps are the window system's push buttons.
        const HWND up16 = WinWindowFromID(dlg, 103), down1 = WinWindowFromID(dlg, 109);
        ASSERT_TRUE(is_class_name(up16, WC_BUTTON));
        EXPECT_EQ(text_of(up16), ">>");
        EXPECT_EQ(text_of(WinWindowFromID(dlg, 200)), "128");
        d.click(centre(up16).x, centre(up16).y);    // red 128 -> 144
        d.click(centre(down1).x, centre(down1).y);  // blue 128 -> 127
        EXPECT_EQ(text_of(WinWindowFromID(dlg, 200)), "144");
        EXPECT_EQ(text_of(WinWindowFromID(dlg, 202)), "127");
        EXPECT_EQ(text_of(WinWindowFromID(dlg, 10)), "#90807F") << "the preview follows";
        // The last click is left for the dialog's own loop to take.
        const HWND ok = WinWindowFromID(dlg, DID_OK);
        d.press(centre(ok).x, centre(ok).y);
        d.release(centre(ok).x, centre(ok).y);
        ran = true;
    });
    d.press(at.x, at.y);
    d.release(at.x, at.y);
    d.advance(50);
    d.press(at.x, at.y);
    d.release(at.x, at.y);
    d.pump();
    EXPECT_TRUE(ran);
    EXPECT_EQ(text_of(s), "#90807F");
    EXPECT_EQ(d.pixel(s, 10, 10), 0x90807Fu);
    EXPECT_TRUE(WinIsWindowEnabled(p));
    EXPECT_NE(file_text().find("8=#90807F\n"), std::string::npos) << file_text();

    // Cancel changes nothing.
    d.advance(1000);
    d.at_idle([&] { stroke(d, VK_ESC, 0x1B); });
    d.press(at.x, at.y);
    d.release(at.x, at.y);
    d.advance(50);
    d.press(at.x, at.y);
    d.release(at.x, at.y);
    d.pump();
    EXPECT_EQ(text_of(s), "#90807F");

    // The next palette, in this run or the next, shows the kept colour.
    WinDestroyWindow(p);
    EXPECT_EQ(text_of(swatch(colour_palette(), 8)), "#90807F");
}

// A program started from a menu has no terminal for "cannot keep the colour palette": a save that
// fails sounds the alarm and the palette's title says so until a save succeeds.
TEST_F(PaletteTest, AFailedSaveSoundsTheAlarmAndTheTitleSaysSoUntilOneSucceeds) {
    const HWND p = colour_palette();
    const HWND pclient = WinWindowFromID(p, FID_CLIENT);
    auto edit = [&](int index, const char* colour) {
        const HWND s = swatch(p, index);
        WinSetWindowText(s, colour);
        WinSendMsg(pclient, WM_CONTROL, MPFROM2SHORT(index + 1, 0), MPFROMHWND(s));
        d.pump();
    };
    EXPECT_EQ(text_of(p), "Colour palette");
    // The configuration directory's place is taken by a file.
    fs::remove_all(config / "pm");
    std::ofstream(config / "pm") << "in the way";
    const int before = d.host().alarms();
    edit(3, "#123456");
    EXPECT_EQ(d.host().alarms(), before + 1);
    EXPECT_EQ(text_of(p), "Colour palette (not saved)");
    edit(4, "#654321");
    EXPECT_EQ(d.host().alarms(), before + 2);
    EXPECT_EQ(text_of(p), "Colour palette (not saved)");
    fs::remove(config / "pm");
    edit(5, "#ABCDEF");
    EXPECT_EQ(text_of(p), "Colour palette");
    EXPECT_NE(file_text().find("5=#ABCDEF\n"), std::string::npos) << file_text();
}

// A planted directory no one may write: for root a read-only bind mount of it in a mount
// namespace of this thread's own (root writes through permissions), for anyone else its
// permissions. False when neither can be had.
bool make_read_only(const fs::path& dir) {
    if (::geteuid() != 0) return ::chmod(dir.c_str(), 0500) == 0;
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void make_writable(const fs::path& dir) {
    if (::geteuid() != 0) ::chmod(dir.c_str(), 0700);
    else ::umount2(dir.c_str(), MNT_DETACH);
}

// Besides the alarm and the title, the palette shows why its colours are not kept, in a line of
// text of its own above the swatches (the palette grows by it, its title bar staying where it
// is), until a save succeeds.
TEST_F(PaletteTest, AFailedSaveShowsALineSayingWhyUntilOneSucceeds) {
    const HWND p = colour_palette();
    const HWND pclient = WinWindowFromID(p, FID_CLIENT);
    auto edit = [&](int index, const char* colour) {
        const HWND s = swatch(p, index);
        WinSetWindowText(s, colour);
        WinSendMsg(pclient, WM_CONTROL, MPFROM2SHORT(index + 1, 0), MPFROMHWND(s));
        d.pump();
    };
    SWP before{};
    ASSERT_TRUE(WinQueryWindowPos(p, &before));
    EXPECT_EQ(WinWindowFromID(pclient, kPaletteUnsavedLineId), NULLHANDLE);
    const fs::path dir = config / "pm";
    fs::create_directories(dir);
    if (!make_read_only(dir)) GTEST_SKIP() << "no way to make a directory read-only here";

    const int alarms = d.host().alarms();
    edit(3, "#123456");
    SWP first{};
    WinQueryWindowPos(p, &first);
    edit(4, "#654321");   // a second failure keeps the one line
    const HWND line = WinWindowFromID(pclient, kPaletteUnsavedLineId);
    make_writable(dir);   // before any assertion can end the test
    ASSERT_NE(line, NULLHANDLE);
    EXPECT_EQ(d.host().alarms(), alarms + 2);
    EXPECT_EQ(text_of(p), "Colour palette (not saved)");
    EXPECT_TRUE(WinIsWindowVisible(line));
    const std::string said = text_of(line);
    EXPECT_EQ(said.rfind("Not saved: ", 0), 0u) << said;
    EXPECT_EQ(said.find(config.string()), std::string::npos) << "the reason first, not the file's name: " << said;
    EXPECT_NE(said.find(::geteuid() == 0 ? "Read-only file system" : "Permission denied"), std::string::npos) << said;
    SWP grown{};
    WinQueryWindowPos(p, &grown);
    EXPECT_GT(grown.cy, before.cy);
    EXPECT_EQ(std::tuple(grown.y, grown.cy), std::tuple(first.y, first.cy)) << "grown once";
    EXPECT_EQ(grown.y + grown.cy, before.y + before.cy) << "the title bar stays where it was";
    // The line lies between the swatches and the title bar, and its text is drawn.
    RECTL r{};
    WinQueryWindowRect(line, &r);
    EXPECT_GE(d.to_desktop(line, 0, 0).y, d.to_desktop(swatch(p, 0), 0, r.yTop).y);
    EXPECT_LE(d.to_desktop(line, 0, r.yTop).y, d.to_desktop(pclient, 0, 0).y + grown.cy);
    const auto background = d.pixel(line, 0, 0);
    bool drawn = false;
    for (LONG y = 0; y < r.yTop && !drawn; ++y)
        for (LONG x = 0; x < std::min<LONG>(r.xRight, 80) && !drawn; ++x) drawn = d.pixel(line, x, y) != background;
    EXPECT_TRUE(drawn) << "no text in the line";

    // A save that succeeds takes the line away and gives the palette its size again.
    edit(5, "#ABCDEF");
    EXPECT_EQ(WinWindowFromID(pclient, kPaletteUnsavedLineId), NULLHANDLE);
    EXPECT_EQ(text_of(p), "Colour palette");
    SWP after{};
    WinQueryWindowPos(p, &after);
    EXPECT_EQ(std::tuple(after.x, after.y, after.cx, after.cy), std::tuple(before.x, before.y, before.cx, before.cy));
    EXPECT_NE(file_text().find("5=#ABCDEF\n"), std::string::npos) << file_text();
}

TEST(PaletteSteps, StepsKeepTheChannelInRangeAndMeetTheSixteens) {
    struct {
        int value, step, want;
    } const cases[] = {
        {0, -1, 0},     {0, +1, 1},     {254, +1, 255}, {255, +1, 255}, {0, +16, 16},   {15, +16, 16},
        {16, +16, 32},  {240, +16, 255}, {250, +16, 255}, {255, +16, 255}, {255, -16, 240}, {240, -16, 224},
        {17, -16, 16},  {16, -16, 0},    {1, -16, 0},    {0, -16, 0},    {128, -1, 127},
    };
    for (const auto& c : cases) EXPECT_EQ(step_channel(c.value, c.step), c.want) << c.value << " " << c.step;
}

// The keys of a palette item in a grid of 24 in rows of 8 (and a column of 5, the font
// palette's shape): moves stop at the edges, Tab wraps, Enter applies (Ctrl: as text colour).
TEST(PaletteKeys, MovesStopAtTheEdgesTabWrapsAndEnterApplies) {
    using K = PaletteKey;
    constexpr USHORT V = KC_VIRTUALKEY;
    struct {
        USHORT fs, vk;
        int index, count, columns;
        K action;
        int want;
    } const cases[] = {
        {V, VK_RIGHT, 0, 24, 8, K::Move, 1},        {V, VK_RIGHT, 7, 24, 8, K::Move, 7},
        {V, VK_LEFT, 8, 24, 8, K::Move, 8},         {V, VK_LEFT, 9, 24, 8, K::Move, 8},
        {V, VK_DOWN, 3, 24, 8, K::Move, 11},        {V, VK_DOWN, 19, 24, 8, K::Move, 19},
        {V, VK_UP, 3, 24, 8, K::Move, 3},           {V, VK_UP, 11, 24, 8, K::Move, 3},
        {V, VK_TAB, 23, 24, 8, K::Move, 0},         {V | KC_SHIFT, VK_TAB, 0, 24, 8, K::Move, 23},
        {V, VK_BACKTAB, 0, 24, 8, K::Move, 23},     {V, VK_HOME, 13, 24, 8, K::Move, 0},
        {V, VK_END, 2, 24, 8, K::Move, 23},         {V, VK_DOWN, 4, 5, 1, K::Move, 4},
        {V, VK_DOWN, 1, 5, 1, K::Move, 2},          {V, VK_RIGHT, 1, 5, 1, K::Move, 1},
        {V, VK_NEWLINE, 5, 24, 8, K::Apply, 5},     {V, VK_ENTER, 5, 24, 8, K::Apply, 5},
        {V | KC_CTRL, VK_NEWLINE, 5, 24, 8, K::ApplyText, 5},
        {V, VK_F2, 5, 24, 8, K::Edit, 5},           {V | KC_CHAR, VK_SPACE, 5, 24, 8, K::Edit, 5},
        {V, VK_ESC, 5, 24, 8, K::Close, 5},
        // Not the palette's: key-ups, Alt and Ctrl chords (the frame's), characters.
        {V | KC_KEYUP, VK_RIGHT, 0, 24, 8, K::None, 0}, {V | KC_ALT, VK_RIGHT, 0, 24, 8, K::None, 0},
        {V | KC_CTRL, VK_RIGHT, 0, 24, 8, K::None, 0},  {KC_CHAR, 0, 0, 24, 8, K::None, 0},
        {V | KC_ALT, VK_NEWLINE, 0, 24, 8, K::None, 0}, {V, VK_RIGHT, 0, 0, 8, K::None, 0},
    };
    for (const auto& c : cases) {
        const PaletteKeyStep step = palette_key(c.fs, c.vk, c.index, c.count, c.columns);
        EXPECT_EQ(step.action, c.action) << "vk " << c.vk << " fs " << c.fs << " at " << c.index;
        if (c.action != K::None) {
            EXPECT_EQ(step.index, c.want) << "vk " << c.vk << " fs " << c.fs << " at " << c.index;
        }
    }
}

TEST_F(PaletteTest, F2AndSpaceEditTheCurrentSwatch) {
    const HWND p = colour_palette();
    for (USHORT vk : {USHORT(VK_F2), USHORT(VK_SPACE)}) {
        SCOPED_TRACE(vk == VK_F2 ? "F2" : "Space");
        WinSetFocus(HWND_DESKTOP, swatch(p, 8));
        bool ran = false;
        d.at_idle([&] {
            EXPECT_EQ(text_of(WinQueryActiveWindow(HWND_DESKTOP)), "Edit colour");
            stroke(d, VK_ESC, 0x1B);
            ran = true;
        });
        stroke(d, vk, vk == VK_SPACE ? ' ' : 0);
        d.pump();
        EXPECT_TRUE(ran);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), swatch(p, 8)) << "the keyboard comes back to the swatch";
    }
}

TEST(FontPaletteEntries, SystemFaceFirstThenTheOthersAtTenPoints) {
    const std::vector<std::string> faces = {"Alpha", "DejaVu Sans", "DejaVu Sans Bold", "DejaVu Serif", "Zeta Bold"};
    EXPECT_EQ(font_palette_entries(faces, "DejaVu Sans"),
              (std::vector<std::string>{"9.DejaVu Sans", "10.DejaVu Sans", "12.DejaVu Sans", "10.DejaVu Sans Bold",
                                        "12.DejaVu Sans Bold", "10.Alpha", "10.DejaVu Serif", "10.Zeta Bold"}));
    // No bold face: none offered.
    EXPECT_EQ(font_palette_entries({"DejaVu Sans"}, "DejaVu Sans"),
              (std::vector<std::string>{"9.DejaVu Sans", "10.DejaVu Sans", "12.DejaVu Sans"}));
    // Many faces: the list stops at its length.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("Face " + std::to_string(100 + i));
    EXPECT_EQ(font_palette_entries(many, "DejaVu Sans").size(), kMaxFontEntries);
}

TEST_F(PaletteTest, FontEntriesAreDrawnInTheFontTheyName) {
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_FONTPALETTE), nullptr);
    d.pump();
    const HWND fc = WinWindowFromID(find_palette(WC_FONTPALETTE), FID_CLIENT);
    std::vector<HWND> entries;
    for (HWND h = WinQueryWindow(fc, QW_BOTTOM); h; h = WinQueryWindow(h, QW_PREV)) entries.push_back(h);
    ASSERT_GE(entries.size(), 5u);
    EXPECT_EQ(text_of(entries[0]), "9.DejaVu Sans");
    EXPECT_EQ(text_of(entries[4]), "12.DejaVu Sans Bold");
    LONG last_top = 1 << 20;
    for (HWND e : entries) {
        SCOPED_TRACE(text_of(e));
        EXPECT_TRUE(is_class_name(e, WC_FONTENTRY));
        char pp[64] = {};
        WinQueryPresParam(e, PP_FONTNAMESIZE, 0, nullptr, sizeof pp, pp, QPF_NOINHERIT);
        EXPECT_EQ(std::string(pp), text_of(e));
        const Rect r = desktop_rect(e);
        EXPECT_LE(r.y1, last_top) << "one under the other, in order";
        last_top = r.y0;
    }
    // Bigger points, a taller entry; and the text shows dark on light.
    EXPECT_GT(desktop_rect(entries[2]).height(), desktop_rect(entries[0]).height());
    const Rect r = desktop_rect(entries[4]);
    bool ink = false;
    for (int32_t x = 0; x < r.width() && !ink; ++x)
        for (int32_t y = 0; y < r.height() && !ink; ++y) ink = d.pixel(entries[4], x, y) == sysclr(SYSCLR_WINDOWTEXT);
    EXPECT_TRUE(ink);
}

TEST(DragPointers, TheColourPointerShowsTheColourFramedAndTheArrow) {
    const pm::res::ColorPointer c = colour_drag_image(0x123456);
    ASSERT_EQ(c.width, 32);
    ASSERT_EQ(c.height, 32);
    auto at = [&](int x, int y) { return size_t(y) * 32 + size_t(x); };
    EXPECT_EQ(c.and_mask[at(22, 7)], 0);
    EXPECT_EQ(c.color[at(22, 7)], 0x123456u) << "the swatch";
    EXPECT_EQ(c.color[at(15, 7)], 0x000000u) << "its black frame";
    EXPECT_EQ(c.color[at(14, 7)], 0xFFFFFFu) << "white round the frame";
    EXPECT_EQ(c.and_mask[at(0, 0)], 1) << "transparent in the corner";
    EXPECT_EQ(c.hotspot_x, 1);
    EXPECT_GT(c.hotspot_y, 24) << "the arrow's tip at the top left";
    const pm::res::ColorPointer f = font_drag_image();
    int black = 0;
    for (int y = 2; y < 14; ++y)
        for (int x = 16; x < 30; ++x) black += f.and_mask[at(x, y)] == 0 && f.color[at(x, y)] == 0;
    EXPECT_GT(black, 15) << "an A in the label";
}

TEST_F(PaletteTest, PushButtonsClickFromTheMouseAndTheSpaceBar) {
    Recorder rec;
    const HWND b = WinCreateWindow(client, WC_BUTTON, "~Go", WS_VISIBLE, 10, 150, 80, 24, client, HWND_TOP, 42, nullptr, nullptr);
    ASSERT_NE(b, NULLHANDLE);
    d.pump();
    const POINTL p = centre(b);
    d.click(p.x, p.y);
    d.press(p.x, p.y);
    d.release(p.x + 200, p.y);  // released off the button: no click
    d.pump();
    stroke(d, VK_SPACE, ' ');
    d.pump();
    WinEnableWindow(b, FALSE);
    d.click(p.x, p.y);
    std::vector<std::pair<USHORT, USHORT>> got;
    for (const auto& l : rec.log())
        if (l.msg == WM_COMMAND) got.push_back({SHORT1FROMMP(l.mp1), SHORT2FROMMP(l.mp2)});
    EXPECT_EQ(got, (std::vector<std::pair<USHORT, USHORT>>{{42, TRUE}, {42, FALSE}}));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(b, WM_QUERYDLGCODE, nullptr, nullptr)) & DLGC_PUSHBUTTON, DLGC_PUSHBUTTON);
}

TEST_F(PaletteTest, ClassInfoAndTheInstalledFonts) {
    CLASSINFO ci{};
    EXPECT_TRUE(WinQueryClassInfo(d.hab(), kClient, &ci));
    EXPECT_EQ(ci.cbWindowData, 4u);
    EXPECT_TRUE(WinQueryClassInfo(d.hab(), WC_BUTTON, &ci));
    EXPECT_FALSE(WinQueryClassInfo(d.hab(), "NoSuchClass", &ci));
    EXPECT_FALSE(WinQueryClassInfo(d.hab(), kClient, nullptr));

    const HPS hps = WinGetPS(client);
    LONG n = 0;
    const LONG total = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), nullptr);
    ASSERT_GE(total, 2);
    EXPECT_EQ(n, 0);
    std::vector<FONTMETRICS> fm(static_cast<size_t>(total));
    n = total;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), fm.data()), 0);
    EXPECT_EQ(n, total);
    std::vector<std::string> names;
    for (const FONTMETRICS& m : fm) {
        names.emplace_back(m.szFacename);
        EXPECT_EQ(m.fsDefn, FM_DEFN_OUTLINE);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans Bold"), names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
    // One asked for by name; room for one of many; bad arguments.
    n = 5;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, "dejavu sans bold", &n, sizeof(FONTMETRICS), fm.data()), 0);
    EXPECT_EQ(n, 1);
    EXPECT_STREQ(fm[0].szFacename, "DejaVu Sans Bold");
    n = 1;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), fm.data()), total - 1);
    n = 1;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), nullptr), GPI_ALTERROR);
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, nullptr, sizeof(FONTMETRICS), nullptr), GPI_ALTERROR);
    WinReleasePS(hps);
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), fm.data()), GPI_ALTERROR);
}

}  // namespace

namespace {

// Windows mode: the desktop is the user's screen and each top-level window a native window. The
// palette is one of its own, and a drag from it reaches a frame in another one through the
// window system's capture.
TEST(PaletteWindowsMode, APaletteIsAWindowOfItsOwnAndItsDragsCrossToOtherWindows) {
    const pm::Rect work{0, 40, 1280, 1024};
    pm::test::Desktop d{1280, 1024, work};
    const fs::path config = fs::path(PM_TEST_OUTPUT_DIR) / "palette_test" / "windows_mode";
    fs::remove_all(config);
    pm::ctl::set_palette_config_home(config.string());
    register_client(d.hab());
    HWND client = NULLHANDLE;
    const HWND frame = make_frame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_TASKLIST, &client, "Target");
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_ACTIVATE);
    d.pump();
    stroke(d, VK_SPACE, ' ', KC_ALT);
    stroke(d, 0, 'p');
    d.pump();
    const HWND p = find_palette(WC_COLOURPALETTE);
    ASSERT_NE(p, NULLHANDLE);
    const Rect pr = desktop_rect(p);
    EXPECT_LE(pr.y1, work.y1);
    EXPECT_GE(pr.y0, work.y0);
    EXPECT_GT(pr.x0, 640) << "at the right of the screen";
    bool shown = false;
    d.on_present([&](const pm::Scene& scene) {
        for (const pm::SceneSurface& s : scene.surfaces)
            if (s.id == p) shown = s.visible && s.title == "Colour palette";
    });
    WinInvalidateRect(p, nullptr, TRUE);
    d.pump();
    d.frame();
    EXPECT_TRUE(shown) << "the palette is not a window of its own in the scene";

    const HWND blue = WinWindowFromID(WinWindowFromID(p, FID_CLIENT), 2);  // #0000FF
    const POINTL from = centre(blue), to = centre(client);
    d.press(from.x, from.y, 2);
    d.move((from.x + to.x) / 2, (from.y + to.y) / 2);
    d.release(to.x, to.y, 2);
    d.pump();
    ULONG rgb = 0;
    EXPECT_EQ(WinQueryPresParam(client, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof rgb, &rgb, QPF_NOINHERIT), sizeof rgb);
    EXPECT_EQ(rgb, 0x0000FFu);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

}  // namespace
