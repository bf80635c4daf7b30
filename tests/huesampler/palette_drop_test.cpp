// The window system's palettes used on HueSampler: each kind of drop (background, text colour,
// font) on a button, on the client, on the palette itself and on the desktop; who hears of it,
// exactly once, what repaints and what shows. And the palette's edit dialog, whose steps are
// GradButtons when the program has registered the class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "buttons/buttons.h"
#include "huesampler/hsapp.h"
#include "pm/ctl/palette.h"
#include "pm/ctl/palette_store.h"
#include "support/desktop.h"
#include "support/recorder.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Desktop;
using pm::test::Recorder;

// Row y of a raised button H pixels high: each channel k becomes k * (H + y) / 2 / H.
uint32_t row_colour(ULONG rgb, LONG H, LONG y) {
    // Row 0 gets half of each channel, and division rounds down. With H = 20 and y = 1, 0xFF gives
    // 255 * 21 = 5355, then 2677, then 133, so yellow 0xFFFF00 becomes 0x858500.
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) out |= uint32_t(LONG((rgb >> shift) & 0xFF) * (H + y) / 2 / H) << shift;
    return out;
}

POINTL centre(HWND hwnd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    POINTL p{r.xRight / 2, r.yTop / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

std::string text_of(HWND hwnd) {
    char buf[64] = {};
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
}

class PaletteDrop : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path config = fs::path(PM_TEST_OUTPUT_DIR) / "palette_drop" /
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(config);
        fs::create_directories(config);
        pm::ctl::set_palette_config_home(config.string());
        frame = CreateHueSamplerWindow(d.hab(), &client);
        ASSERT_NE(frame, NULLHANDLE);
        d.pump();
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(pm::ctl::SC_COLOURPALETTE), nullptr);
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(pm::ctl::SC_FONTPALETTE), nullptr);
        d.pump();
        colours = pm::ctl::find_palette(pm::ctl::WC_COLOURPALETTE);
        fonts = pm::ctl::find_palette(pm::ctl::WC_FONTPALETTE);
        ASSERT_NE(colours, NULLHANDLE);
        ASSERT_NE(fonts, NULLHANDLE);
    }
    HWND button(USHORT id) const { return WinWindowFromID(client, id); }
    HWND swatch(int index) const { return WinWindowFromID(WinWindowFromID(colours, FID_CLIENT), ULONG(index + 1)); }
    HWND font_entry(const std::string& name) const {
        for (HWND h = WinQueryWindow(WinWindowFromID(fonts, FID_CLIENT), QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            if (text_of(h) == name) return h;
        return NULLHANDLE;
    }
    void drag(HWND from, POINTL to, bool ctrl) {
        const POINTL p = centre(from);
        d.press(p.x, p.y, 2);
        d.move(to.x, to.y);
        if (ctrl) d.key_down(VK_CTRL, 0, KC_CTRL);
        d.release(to.x, to.y, 2);
        if (ctrl) d.key_up(VK_CTRL, 0, 0);
        d.pump();
        d.advance(1000);
    }
    // Row 1 of a button, in its middle column.
    uint32_t bottom_row(HWND b) {
        RECTL r;
        WinQueryWindowRect(b, &r);
        return d.pixel(b, r.xRight / 2 - 6, 1);
    }

    Desktop d;
    HWND frame = NULLHANDLE, client = NULLHANDLE, colours = NULLHANDLE, fonts = NULLHANDLE;
};

// Runs all twelve pairs of kind and target. Each is judged by which program windows got
// WM_PRESPARAMCHANGED and how often, which were painted, and what the pixels and font metrics
// show.
TEST_F(PaletteDrop, EachKindOnEachTargetReachesExactlyTheWindowsThatTakeIt) {
    enum Kind { Background, Foreground, Font };
    // The values index target_name, so both lists keep the same order. Within this test the name
    // Desktop means this enumerator, not the desktop type.
    enum Target { RedUp, Client, Palette, Desktop };
    const char* kind_name[] = {"background", "foreground", "font"};
    const char* target_name[] = {"red >", "client", "palette", "desktop"};
    constexpr ULONG kYellow = 0xFFFF00;  // swatch 6
    const std::string kFont = "12.DejaVu Sans Bold";

    for (int kind : {Background, Foreground, Font}) {
        for (int target : {RedUp, Client, Palette, Desktop}) {
            SCOPED_TRACE(std::string(kind_name[kind]) + " on " + target_name[target]);
            // A fresh program each time; the palettes stay.
            WinDestroyWindow(frame);
            // Both handles must be renewed before button() is used below, since it searches
            // client.
            frame = CreateHueSamplerWindow(d.hab(), &client);
            d.pump();
            std::vector<HWND> program{frame, client};
            for (USHORT id = 0; id < 10; ++id) program.push_back(button(id));
            std::map<HWND, uint32_t> before;
            // The baseline has to be sampled before the drop; a button that should keep its
            // shading is compared with its own entry.
            for (USHORT id = 0; id < 10; ++id) before[button(id)] = bottom_row(button(id));

            // This is both a drop point and the pixel read back later, so no window may cover it.
            const POINTL empty_desktop{700, 60};
            // The client point lies 200 left of the centre, to hit the client itself and not a
            // button. The palette case uses swatch 12, not swatch 6, where the colours are dragged
            // from.
            const POINTL to = target == RedUp    ? centre(button(IDB_REDUP))
                            : target == Client   ? POINTL{centre(client).x - 200, centre(client).y}
                            : target == Palette  ? centre(swatch(12))
                                                 : empty_desktop;
            // Recording starts only now, so messages from creating the window are not counted.
            Recorder rec;
            for (HWND h : program) rec.watch(h);
            const HWND from = kind == Font ? font_entry(kFont) : swatch(6);
            ASSERT_NE(from, NULLHANDLE);
            drag(from, to, kind == Foreground);

            const ULONG id = kind == Font ? PP_FONTNAMESIZE : kind == Foreground ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR;
            std::vector<HWND> want;
            // For the palette and the desktop the list stays empty: no program window may hear of
            // the drop. A drop on the client must reach its ten buttons too.
            if (target == RedUp) want = {button(IDB_REDUP)};
            if (target == Client) {
                want = {client};
                for (USHORT b = 0; b < 10; ++b) want.push_back(button(b));
            }
            std::map<HWND, int> heard;
            for (const auto& l : rec.log())
                if (l.msg == WM_PRESPARAMCHANGED && l.how != pm::test::How::Default) {
                    EXPECT_EQ(LONGFROMMP(l.mp1), id);
                    ++heard[l.hwnd];
                }
            // Comparing whole maps catches a window that was missed, one that should not have
            // heard, and one told twice, whose count would be 2.
            std::map<HWND, int> want_heard;
            for (HWND h : want) want_heard[h] = 1;
            EXPECT_EQ(heard, want_heard) << rec.dump();
            // Every window that took it is drawn again.
            for (HWND h : want) {
                bool painted = false;
                for (const auto& l : rec.log()) painted = painted || (l.hwnd == h && l.msg == WM_PAINT);
                EXPECT_TRUE(painted) << "window " << h << " was not repainted";
            }

            // What shows: a background recolours the buttons that take it; a text colour and a
            // font leave the shading alone.
            for (USHORT b = 0; b < 10; ++b) {
                const HWND h = button(b);
                RECTL r;
                WinQueryWindowRect(h, &r);
                // Only a background drop changes the shading, and only on buttons in want: one for
                // red ">", ten for the client, none otherwise.
                const bool recoloured = kind == Background && std::find(want.begin(), want.end(), h) != want.end();
                const uint32_t want_row = recoloured ? row_colour(kYellow, r.yTop, 1) : before[h];
                EXPECT_EQ(bottom_row(h), want_row) << "button " << b;
            }
            if (kind == Font && target != Palette && target != Desktop) {
                // Red ">" takes the font in both cases left here, directly or with the client.
                // Twelve points at 96 pixels to the inch are 12 * 96 / 72 = 16 pixels.
                const HPS hps = WinGetPS(button(IDB_REDUP));
                FONTMETRICS fm{};
                GpiQueryFontMetrics(hps, sizeof fm, &fm);
                WinReleasePS(hps);
                EXPECT_STREQ(fm.szFacename, "DejaVu Sans Bold");
                EXPECT_EQ(fm.lEmHeight, 16);
            }
            const uint32_t desk = d.frame().pixel(empty_desktop.x, empty_desktop.y);
            if (kind == Background) {
                if (target == Desktop) EXPECT_EQ(desk, kYellow);
                else EXPECT_NE(desk, kYellow);
            }
            // Dropped or not, the drag is over.
            EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
            // The desktop goes back to its own colour for the next case.
            WinRemovePresParam(WinQueryWindow(frame, QW_PARENT), PP_BACKGROUNDCOLOR);
            d.pump();
        }
    }
}

TEST_F(PaletteDrop, TheEditDialogsStepsAreGradButtonsTintedByChannel) {
    const HWND s = swatch(2);  // #FF0000
    const POINTL at = centre(s);
    bool ran = false;
    // Queued before the clicks, because the dialog runs while one of the later calls is still in
    // progress. A failed ASSERT leaves only the lambda, so ran stays false and the check at the
    // end reports it.
    d.at_idle([&] {
        const HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        ASSERT_EQ(text_of(dlg), "Edit colour");
        char cls[32] = {};
        for (ULONG id : {100u, 103u, 104u, 111u, ULONG(DID_OK), ULONG(DID_CANCEL)}) {
            WinQueryClassName(WinWindowFromID(dlg, id), sizeof cls, cls);
            EXPECT_STREQ(cls, "GradButton") << id;
        }
        // Red is at 255: its up steps are disabled, its down steps are not.
        EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, 103)));
        EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, 100)));
        // Each channel's steps are tinted with it (through PP_BACKGROUNDCOLOR).
        const HWND green_up = WinWindowFromID(dlg, 106);
        RECTL r;
        WinQueryWindowRect(green_up, &r);
        // The tint keeps green at 0xFF with red and blue at 0xCC; on a button 20 high, row 1 would
        // be 0x6B856B.
        EXPECT_EQ(d.pixel(green_up, r.xRight / 2 - 4, 1), row_colour(0xCCFFCC, r.yTop, 1));
        d.advance(1000);
        d.click(centre(green_up).x, centre(green_up).y);  // green 0 -> 1
        EXPECT_EQ(text_of(WinWindowFromID(dlg, 201)), "1");
        const HWND ok = WinWindowFromID(dlg, DID_OK);
        d.advance(1000);
        d.press(centre(ok).x, centre(ok).y);
        d.release(centre(ok).x, centre(ok).y);
        ran = true;
    });
    // The two clicks must follow closely on one spot to count as the double click that opens the
    // dialog.
    d.press(at.x, at.y);
    d.release(at.x, at.y);
    d.advance(50);
    d.press(at.x, at.y);
    d.release(at.x, at.y);
    d.pump();
    EXPECT_TRUE(ran);
    EXPECT_EQ(text_of(s), "#FF0100");
}

}  // namespace

namespace {

// The palettes by keyboard alone, as a user under a window manager that keeps Alt+Space: the
// focused button is where Enter applies, whatever the palette's own windows do with the keys.
TEST_F(PaletteDrop, TheKeyboardAloneAppliesAColourAndAFontToTheFocusedButton) {
    constexpr ULONG kYellow = 0xFFFF00;  // swatch 6
    const HWND red_up = button(IDB_REDUP);
    auto key = [&](USHORT vk, USHORT ch = 0, USHORT mods = 0) {
        d.key_down(vk, ch, mods);
        d.key_up(vk, ch, mods);
        d.pump();
    };
    WinSetActiveWindow(HWND_DESKTOP, frame);
    WinSetFocus(HWND_DESKTOP, red_up);
    d.pump();
    const std::string status = text_of(button(IDB_STATUS));

    key(0, 'C', KC_CTRL | KC_SHIFT);
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), swatch(0));
    // The current swatch shows the focus cue: dots of black on a light swatch, two lines in.
    for (int i = 0; i < 6; ++i) key(VK_RIGHT);
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), swatch(6));
    RECTL r;
    WinQueryWindowRect(red_up, &r);
    EXPECT_EQ(d.pixel(swatch(6), 3, 3), 0x000000u);
    EXPECT_EQ(d.pixel(swatch(6), 4, 3), kYellow);
    EXPECT_EQ(d.pixel(swatch(5), 3, 3), *pm::ctl::parse_colour_text(text_of(swatch(5)))) << "a swatch without the keyboard";

    key(VK_NEWLINE, '\r');
    EXPECT_EQ(bottom_row(red_up), row_colour(kYellow, r.yTop, 1)) << "the background of red >";
    key(VK_DOWN);
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), swatch(6 + 8));
    key(VK_NEWLINE, '\r', KC_CTRL);
    ULONG fg = 0;
    ASSERT_NE(WinQueryPresParam(red_up, PP_FOREGROUNDCOLOR, 0, nullptr, sizeof fg, &fg, QPF_NOINHERIT), 0u);
    EXPECT_EQ(fg, *pm::ctl::parse_colour_text(text_of(swatch(14))));

    // The font palette: Up and Down walk its column, Enter applies the entry.
    key(0, 'F', KC_CTRL | KC_SHIFT);
    const HWND entries = WinWindowFromID(fonts, FID_CLIENT);
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(entries, 1));
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_UP);
    const HWND second = WinWindowFromID(entries, 2);
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), second);
    key(VK_ENTER, '\r');
    char font[64] = {};
    ASSERT_NE(WinQueryPresParam(red_up, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, QPF_NOINHERIT), 0u);
    EXPECT_EQ(std::string(font), text_of(second));

    // Nothing pressed the button or reached the client's keys on the way.
    EXPECT_EQ(text_of(button(IDB_STATUS)), status);
    // Esc puts the palette away.
    key(VK_ESC, 0x1B);
    EXPECT_EQ(pm::ctl::find_palette(pm::ctl::WC_FONTPALETTE), NULLHANDLE);
}

}  // namespace
