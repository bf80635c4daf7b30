// HueSampler end to end in the headless host: the program's own start-up, driven by mouse and
// keyboard input, judged by what shows on the desktop and what its windows report.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "buttons/buttons.h"
#include "huesampler/hsapp.h"
#include "support/desktop.h"
#include "support/recorder.h"

namespace {

// The colour of gradient row y of a raised button H pixels high: each channel k becomes
// k * (H + y) / 2 / H.
uint32_t row_colour(ULONG rgb, LONG H, LONG y) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        LONG k = LONG((rgb >> shift) & 0xFF);
        out |= uint32_t(k * (H + y) / 2 / H) << shift;
    }
    return out;
}

struct Placement {
    LONG x, y, cx, cy;
};

class App : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = CreateHueSamplerWindow(d.hab(), &m_client);
        ASSERT_NE(m_frame, NULLHANDLE);
        ASSERT_NE(m_client, NULLHANDLE);
        d.pump();
    }

    void TearDown() override {
        if (WinIsWindow(d.hab(), m_frame))
            WinDestroyWindow(m_frame);
    }

    HWND button(USHORT id) const { return WinWindowFromID(m_client, id); }

    Placement placement(HWND hwnd) const {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return {swp.x, swp.y, swp.cx, swp.cy};
    }

    // A window's rectangle in desktop coordinates.
    RECTL desktop_rect(HWND hwnd) const {
        RECTL rcl;
        WinQueryWindowRect(hwnd, &rcl);
        WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&rcl), 2);
        return rcl;
    }

    LONG client_width() const { return placement(m_client).cx; }
    LONG client_height() const { return placement(m_client).cy; }

    // The line height the client lays itself out with.
    LONG line_height() const {
        FONTMETRICS fm{};
        HPS hps = WinGetPS(m_client);
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        return fm.lMaxBaselineExt;
    }
    static LONG bw() { return WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER) + 4; }
    static LONG bh() { return WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER) + 4; }

    std::string text(HWND hwnd) const {
        char buf[128] = {};
        WinQueryWindowText(hwnd, sizeof buf, buf);
        return buf;
    }
    std::string status() const { return text(button(IDB_STATUS)); }

    // A click in the middle of a button, far enough in time from the last one that it is
    // never taken for a double click.
    void click(USHORT id) {
        HWND hwnd = button(id);
        RECTL rcl;
        WinQueryWindowRect(hwnd, &rcl);
        POINTL ptl = d.to_desktop(hwnd, rcl.xRight / 2, rcl.yTop / 2);
        d.advance(1000);
        d.click(ptl.x, ptl.y);
    }

    // Column x of a raised button shows the gradient of rgb on every row between the bottom
    // and top edges.
    ::testing::AssertionResult column_is_gradient(USHORT id, LONG x, ULONG rgb) {
        HWND hwnd = button(id);
        RECTL rcl;
        WinQueryWindowRect(hwnd, &rcl);
        const LONG H = rcl.yTop;
        for (LONG y = 1; y <= H - 2; ++y) {
            uint32_t got = d.pixel(hwnd, x, y);
            uint32_t want = row_colour(rgb, H, y);
            if (got != want) {
                char msg[160];
                std::snprintf(msg, sizeof msg, "button %u column %d row %d: 0x%06X, want 0x%06X",
                              id, x, y, got, want);
                return ::testing::AssertionFailure() << msg;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The About button is 2 BW x TH with both ends round; column r + 1 lies between its
    // rounded ends and left of its label.
    ::testing::AssertionResult about_shows(ULONG rgb) {
        RECTL rcl;
        WinQueryWindowRect(button(IDB_ABOUT), &rcl);
        return column_is_gradient(IDB_ABOUT, rcl.yTop / 2 + 1, rgb);
    }

    pm::test::Desktop d;
    HWND m_frame = NULLHANDLE;
    HWND m_client = NULLHANDLE;
};

TEST_F(App, StartsWithTenShadedButtonsLaidOutInTheClient) {
    char cls[32] = {};
    WinQueryClassName(m_client, sizeof cls, cls);
    EXPECT_STREQ(cls, "HueSampler");
    EXPECT_EQ(WinQueryWindow(m_client, QW_PARENT), m_frame);
    EXPECT_TRUE(WinIsWindowVisible(m_frame));

    // Every button is a GradButton with the style word, text and owner it was made with.
    struct {
        USHORT id;
        ULONG style;
        const char* text;
    } const want[CBUTTONS] = {
        {0, 0x80000024, "100"}, {1, 0x80000021, "101"},
        {2, 0x80000040, "Red: 204 Green: 204 Blue: 204"},
        {3, 0x80000004, "<"}, {4, 0x80000001, ">"}, {5, 0x80000004, "<"}, {6, 0x80000001, ">"},
        {7, 0x80000004, "<"}, {8, 0x80000001, ">"}, {9, 0x8000000A, "About"},
    };
    for (const auto& w : want) {
        SCOPED_TRACE(::testing::Message() << "button " << w.id);
        HWND hwnd = button(w.id);
        ASSERT_NE(hwnd, NULLHANDLE);
        WinQueryClassName(hwnd, sizeof cls, cls);
        EXPECT_STREQ(cls, "GradButton");
        EXPECT_EQ(WinQueryWindowULong(hwnd, QWL_STYLE), w.style);
        EXPECT_EQ(text(hwnd), w.text);
        EXPECT_EQ(WinQueryWindow(hwnd, QW_OWNER), m_client);
        EXPECT_TRUE(WinIsWindowEnabled(hwnd));
    }

    // The shell's size fits the shrink rule, or the shrink button would not be enabled.
    const LONG W = client_width(), H = client_height(), L = line_height();
    ASSERT_TRUE(ShrinkFits(W, H, L, bw(), bh()));

    // Placed for the client's size; the step and About buttons keep their creation sizes and
    // the status bar spans the bottom edge.
    BUTTONPLACE abp[CBUTTONS];
    LayoutButtons(W, H, L, bw(), bh(), abp);
    for (const BUTTONPLACE& p : abp) {
        SCOPED_TRACE(::testing::Message() << "button " << p.id);
        Placement got = placement(button(p.id));
        if (p.id == IDB_STATUS) {
            EXPECT_EQ(got.x, 0);
            EXPECT_EQ(got.y, 0);
            EXPECT_EQ(got.cx, W);
            EXPECT_EQ(got.cy, (5 * L) / 4);
            continue;
        }
        EXPECT_EQ(got.x, p.x);
        EXPECT_EQ(got.y, p.y);
        SIZEL want = ButtonCreateSize(abdButton[p.id].fsSize, L, bw(), bh());
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
    }
    // Each pair touches on the centre line.
    for (USHORT id : {USHORT(IDB_SHRINK), USHORT(IDB_REDDOWN), USHORT(IDB_GREENDOWN),
                      USHORT(IDB_BLUEDOWN)}) {
        Placement left = placement(button(id)), right = placement(button(id + 1));
        EXPECT_EQ(left.x + left.cx, right.x) << "pair " << id;
        EXPECT_EQ(right.x, W >> 1) << "pair " << id;
    }
}

TEST_F(App, StartsWithItsTintsAndTheCurrentColourOnAbout) {
    EXPECT_TRUE(about_shows(0x00CCCCCC));
    EXPECT_TRUE(column_is_gradient(IDB_REDDOWN, 2, 0x00FFCCCC));
    EXPECT_TRUE(column_is_gradient(IDB_REDUP, 2, 0x00FFCCCC));
    EXPECT_TRUE(column_is_gradient(IDB_GREENDOWN, 2, 0x00CCFFCC));
    EXPECT_TRUE(column_is_gradient(IDB_GREENUP, 2, 0x00CCFFCC));
    EXPECT_TRUE(column_is_gradient(IDB_BLUEDOWN, 2, 0x00CCCCFF));
    EXPECT_TRUE(column_is_gradient(IDB_BLUEUP, 2, 0x00CCCCFF));

    // The icon buttons and the status bar keep the control's default colour.
    const ULONG rgbDefault = ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    EXPECT_TRUE(column_is_gradient(IDB_SHRINK, bw() - 2, rgbDefault));
    EXPECT_TRUE(column_is_gradient(IDB_GROW, bw() - 2, rgbDefault));
    EXPECT_TRUE(column_is_gradient(IDB_STATUS, 2, rgbDefault));

    // The client's own background is pale grey: its top-left corner is above every button.
    EXPECT_EQ(d.pixel(m_client, 1, client_height() - 2), 0x00CCCCCCu);
}

TEST_F(App, OneClickOnRedUpRaisesRedAndRepaintsAbout) {
    RECTL before = desktop_rect(m_frame);
    click(IDB_REDUP);
    EXPECT_EQ(status(), "Red: 205 Green: 204 Blue: 204");
    EXPECT_TRUE(about_shows(0x00CDCCCC));
    RECTL after = desktop_rect(m_frame);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the frame moved";
    for (USHORT id = 0; id < CBUTTONS; ++id)
        EXPECT_TRUE(WinIsWindowEnabled(button(id))) << "button " << id;
}

TEST_F(App, FiftyOneClicksTopRedAndDisableUpUntilDownIsClicked) {
    for (int i = 0; i < 51; ++i)
        click(IDB_REDUP);
    EXPECT_EQ(status(), "Red: 255 Green: 204 Blue: 204");
    EXPECT_FALSE(WinIsWindowEnabled(button(IDB_REDUP)));
    EXPECT_TRUE(about_shows(0x00FFCCCC));

    // A disabled button sends nothing: red stays at the top and does not wrap.
    click(IDB_REDUP);
    EXPECT_EQ(status(), "Red: 255 Green: 204 Blue: 204");

    click(IDB_REDDOWN);
    EXPECT_EQ(status(), "Red: 254 Green: 204 Blue: 204");
    EXPECT_TRUE(WinIsWindowEnabled(button(IDB_REDUP)));
    EXPECT_TRUE(WinIsWindowEnabled(button(IDB_REDDOWN)));
    click(IDB_REDUP);
    EXPECT_EQ(status(), "Red: 255 Green: 204 Blue: 204");
}

TEST_F(App, TwoHundredFourClicksEmptyBlueAndDisableDown) {
    for (int i = 0; i < 203; ++i)
        click(IDB_BLUEDOWN);
    EXPECT_EQ(status(), "Red: 204 Green: 204 Blue: 1");
    EXPECT_TRUE(WinIsWindowEnabled(button(IDB_BLUEDOWN)));
    click(IDB_BLUEDOWN);
    EXPECT_EQ(status(), "Red: 204 Green: 204 Blue: 0");
    EXPECT_FALSE(WinIsWindowEnabled(button(IDB_BLUEDOWN)));
    EXPECT_TRUE(WinIsWindowEnabled(button(IDB_BLUEUP)));
    EXPECT_TRUE(about_shows(0x00CCCC00));

    click(IDB_BLUEDOWN);
    EXPECT_EQ(status(), "Red: 204 Green: 204 Blue: 0");
    click(IDB_BLUEUP);
    EXPECT_EQ(status(), "Red: 204 Green: 204 Blue: 1");
    EXPECT_TRUE(WinIsWindowEnabled(button(IDB_BLUEDOWN)));
}

TEST_F(App, SpaceBarStepsTheFocusedButton) {
    click(IDB_GREENUP);
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), button(IDB_GREENUP));
    EXPECT_EQ(status(), "Red: 204 Green: 205 Blue: 204");

    d.key_down(VK_SPACE, ' ');
    d.pump();
    d.key_down(VK_SPACE, ' ', 0, true);  // auto-repeat: no second step
    d.pump();
    EXPECT_EQ(status(), "Red: 204 Green: 205 Blue: 204");
    d.key_up(VK_SPACE, ' ');
    d.pump();
    EXPECT_EQ(status(), "Red: 204 Green: 206 Blue: 204");
    EXPECT_TRUE(about_shows(0x00CCCECC));
}

// System keys belong to the frame: with a button focused (red ">" after a click, or About),
// each key does the frame's thing, and the button sees neither the press nor the release (Alt+
// Space is no space bar, and About opens no dialog).
TEST_F(App, SystemKeysReachTheFrameAndNeverTheFocusedButton) {
    enum Effect { SystemMenu, WindowList, ColourPalette, FontPalette, Quits };
    const struct {
        const char* name;
        USHORT vk, ch, mods;
        Effect effect;
    } cases[] = {
        {"Alt+Space", VK_SPACE, ' ', KC_ALT, SystemMenu},
        {"F10", VK_F10, 0, 0, SystemMenu},
        {"Shift+F10", VK_F10, 0, KC_SHIFT, SystemMenu},
        {"Menu", VK_CONTEXTMENU, 0, 0, SystemMenu},
        {"Ctrl+Esc", VK_ESC, 0x1B, KC_CTRL, WindowList},
        {"Ctrl+Shift+C", 0, 'C', KC_CTRL | KC_SHIFT, ColourPalette},
        {"Ctrl+Shift+F", 0, 'F', KC_CTRL | KC_SHIFT, FontPalette},
        {"Alt+F4", VK_F4, 0, KC_ALT, Quits},
    };
    for (USHORT focus : {USHORT(IDB_REDUP), USHORT(IDB_ABOUT)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (focus == IDB_ABOUT ? " on About" : " on red >"));
            WinDestroyWindow(m_frame);
            m_frame = CreateHueSamplerWindow(d.hab(), &m_client);
            d.pump();
            if (focus == IDB_REDUP) click(IDB_REDUP);
            else WinSetFocus(HWND_DESKTOP, button(IDB_ABOUT));
            d.pump();
            ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), button(focus));
            const std::string before = status();
            pm::test::Recorder rec;
            rec.watch(button(focus));
            d.key_down(c.vk, c.ch, c.mods);
            const bool running = d.pump();
            d.key_up(c.vk, c.ch, c.mods);
            d.pump();
            for (const pm::test::Logged& l : rec.log())
                EXPECT_NE(l.msg, ULONG(WM_CHAR)) << rec.dump();
            if (c.effect == Quits) {
                EXPECT_FALSE(running);
                continue;
            }
            EXPECT_TRUE(running);
            EXPECT_EQ(status(), before);
            // The keyboard went to what opened, a top-level window of the window system's own.
            const char* want = c.effect == SystemMenu    ? "#4"
                             : c.effect == WindowList    ? "#66"
                             : c.effect == ColourPalette ? "#ColourPalette"
                                                         : "#FontPalette";
            const HWND desktop = WinQueryWindow(m_frame, QW_PARENT);
            HWND top = WinQueryFocus(HWND_DESKTOP);
            while (top && WinQueryWindow(top, QW_PARENT) != desktop) top = WinQueryWindow(top, QW_PARENT);
            char cls[32] = {};
            const HWND inner = WinWindowFromID(top, FID_CLIENT);
            WinQueryClassName(inner ? inner : top, sizeof cls, cls);
            EXPECT_STREQ(cls, want);
            // Esc puts a menu or a list away; the palettes stay for the next case to bring forward.
            d.key_down(VK_ESC, 0x1B);
            d.key_up(VK_ESC, 0x1B);
            d.pump();
        }
    }
}

TEST_F(App, ClickOnTheStatusBarRunsOnlyTheCommonTail) {
    click(IDB_REDDOWN);
    ASSERT_EQ(status(), "Red: 203 Green: 204 Blue: 204");
    RECTL before = desktop_rect(m_frame);

    pm::test::Recorder rec;
    rec.watch(button(IDB_STATUS));
    rec.watch(button(IDB_ABOUT));
    click(IDB_STATUS);

    // The unchanged text is written again and the unchanged colour posted to About.
    EXPECT_EQ(status(), "Red: 203 Green: 204 Blue: 204");
    bool fText = false, fColour = false;
    for (const pm::test::Logged& l : rec.log()) {
        if (l.hwnd == button(IDB_STATUS) && l.msg == WM_SETWINDOWPARAMS)
            fText = true;
        if (l.hwnd == button(IDB_ABOUT) && l.msg == GBM_SETCOLOR &&
            l.how == pm::test::How::Posted) {
            EXPECT_EQ(LONGFROMMP(l.mp1), 0x00CBCCCCu);
            fColour = true;
        }
    }
    EXPECT_TRUE(fText) << rec.dump();
    EXPECT_TRUE(fColour) << rec.dump();
    RECTL after = desktop_rect(m_frame);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the frame moved";
    EXPECT_TRUE(about_shows(0x00CBCCCC));
    // A status bar cannot be pushed, so it does not take the focus from the last button.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), button(IDB_REDDOWN));
}

TEST_F(App, CommandsFromOutsideStepAndWrapWithoutCarry) {
    for (int i = 0; i < 51; ++i)
        click(IDB_GREENUP);
    ASSERT_EQ(status(), "Red: 204 Green: 255 Blue: 204");
    ASSERT_FALSE(WinIsWindowEnabled(button(IDB_GREENUP)));

    // A disabled button sends nothing, but a command posted by someone else still steps.
    WinPostMsg(m_client, WM_COMMAND, MPFROMSHORT(IDB_GREENUP), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    d.pump();
    EXPECT_EQ(status(), "Red: 204 Green: 0 Blue: 204");
    EXPECT_FALSE(WinIsWindowEnabled(button(IDB_GREENUP)));
    EXPECT_TRUE(WinIsWindowEnabled(button(IDB_GREENDOWN)));
    EXPECT_TRUE(about_shows(0x00CC00CC));

    // Ids without an action of their own run only the common tail.
    RECTL before = desktop_rect(m_frame);
    pm::test::Recorder rec;
    rec.watch(button(IDB_ABOUT));
    for (USHORT id : {USHORT(10), USHORT(0xFFFF)})
        WinPostMsg(m_client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    d.pump();
    EXPECT_EQ(status(), "Red: 204 Green: 0 Blue: 204");
    int posts = 0;
    for (const pm::test::Logged& l : rec.log())
        posts += l.msg == ULONG(GBM_SETCOLOR) && LONGFROMMP(l.mp1) == 0x00CC00CCu;
    EXPECT_EQ(posts, 2) << rec.dump();
    RECTL after = desktop_rect(m_frame);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the frame moved";
}

TEST_F(App, ButtonsAreToldOnlyOfRealChangesOfTheirEnabledState) {
    pm::test::Recorder rec;
    for (USHORT id = 0; id < CBUTTONS; ++id)
        rec.watch(button(id));

    // A step away from the limits and a shrink that still fits enable or disable nothing.
    click(IDB_REDUP);
    click(IDB_REDDOWN);
    ASSERT_TRUE(ShrinkFits(client_width() * 9 / 10, client_height() * 9 / 10, line_height(), bw(),
                           bh()));
    click(IDB_SHRINK);
    ASSERT_TRUE(WinIsWindowEnabled(button(IDB_SHRINK)));
    for (const pm::test::Logged& l : rec.log())
        EXPECT_NE(l.msg, ULONG(WM_ENABLE)) << rec.dump();
}

TEST_F(App, ShrinkAndGrowKeepTheCentre) {
    RECTL c0 = desktop_rect(m_client);
    const LONG W0 = c0.xRight - c0.xLeft, H0 = c0.yTop - c0.yBottom;

    click(IDB_SHRINK);
    RECTL c1 = desktop_rect(m_client);
    EXPECT_EQ(c1.xLeft, c0.xLeft + W0 / 20);
    EXPECT_EQ(c1.xRight, c0.xRight - W0 / 20);
    EXPECT_EQ(c1.yBottom, c0.yBottom + H0 / 20);
    EXPECT_EQ(c1.yTop, c0.yTop - H0 / 20);
    // The frame is placed around the new client.
    RECTL f1 = c1;
    WinCalcFrameRect(m_frame, &f1, FALSE);
    RECTL fr = desktop_rect(m_frame);
    EXPECT_EQ(std::memcmp(&f1, &fr, sizeof fr), 0);
    EXPECT_EQ(status(), "Red: 204 Green: 204 Blue: 204");

    // The layout followed: the icon pair still meets on the new centre line.
    const LONG W1 = c1.xRight - c1.xLeft, H1 = c1.yTop - c1.yBottom;
    EXPECT_EQ(placement(button(IDB_GROW)).x, W1 >> 1);
    EXPECT_EQ(placement(button(IDB_STATUS)).cx, W1);

    click(IDB_GROW);
    RECTL c2 = desktop_rect(m_client);
    EXPECT_EQ(c2.xLeft, c1.xLeft - W1 / 20);
    EXPECT_EQ(c2.xRight, c1.xRight + W1 / 20);
    EXPECT_EQ(c2.yBottom, c1.yBottom - H1 / 20);
    EXPECT_EQ(c2.yTop, c1.yTop + H1 / 20);
}

TEST_F(App, ShrinkButtonIsDisabledOnceTheClientIsTooSmall) {
    const LONG L = line_height();
    int clicks = 0;
    while (WinIsWindowEnabled(button(IDB_SHRINK))) {
        ASSERT_LT(++clicks, 200) << "the shrink button never disabled itself";
        click(IDB_SHRINK);
        const LONG W = client_width(), H = client_height();
        EXPECT_EQ(WinIsWindowEnabled(button(IDB_SHRINK)) != FALSE,
                  ShrinkFits(W, H, L, bw(), bh()) != FALSE) << W << " x " << H;
    }
    EXPECT_GT(clicks, 1);

    // A click on the disabled button does nothing.
    RECTL before = desktop_rect(m_client);
    click(IDB_SHRINK);
    RECTL after = desktop_rect(m_client);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(WinIsWindowEnabled(button(IDB_GROW)));

    // Growing enables it again as soon as the client fits.
    for (int i = 0; i < 5 && !WinIsWindowEnabled(button(IDB_SHRINK)); ++i)
        click(IDB_GROW);
    EXPECT_TRUE(WinIsWindowEnabled(button(IDB_SHRINK)));
    EXPECT_TRUE(ShrinkFits(client_width(), client_height(), L, bw(), bh()));
}

// What the About dialog showed while it was up.
struct AboutSeen {
    bool up = false;
    HWND hwndDlg = NULLHANDLE;
    HWND hwndOwner = NULLHANDLE;
    HWND hwndFocus = NULLHANDLE;
    USHORT idFocus = 0;
    std::vector<std::string> texts;      // the text statics, top to bottom
    std::vector<HWND> icons;             // the icon statics, left to right
    std::string okText;
    ULONG okStyle = 0;
};

class About : public App {
protected:
    // Clicks About; while the dialog runs, records what it shows, then closes it with `close`.
    AboutSeen open_and_close(std::function<void(HWND hwndOk)> close) {
        AboutSeen seen;
        d.at_idle([&] {
            seen.hwndFocus = WinQueryFocus(HWND_DESKTOP);
            seen.idFocus = WinQueryWindowUShort(seen.hwndFocus, QWS_ID);
            seen.hwndDlg = WinQueryWindow(seen.hwndFocus, QW_PARENT);
            seen.up = seen.hwndDlg != NULLHANDLE && seen.hwndDlg != m_client;
            seen.hwndOwner = WinQueryWindow(seen.hwndDlg, QW_OWNER);
            std::vector<std::pair<LONG, std::string>> texts;
            std::vector<std::pair<LONG, HWND>> icons;
            for (HWND h = WinQueryWindow(seen.hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
                char cls[32] = {};
                WinQueryClassName(h, sizeof cls, cls);
                Placement p = placement(h);
                if (std::string(cls) == "GradButton") {
                    seen.okText = text(h);
                    seen.okStyle = WinQueryWindowULong(h, QWL_STYLE);
                } else if ((WinQueryWindowULong(h, QWL_STYLE) & 0xFFFF) == SS_ICON) {
                    icons.push_back({p.x, h});
                } else {
                    texts.push_back({-p.y, text(h)});
                }
            }
            std::sort(texts.begin(), texts.end());
            std::sort(icons.begin(), icons.end());
            for (auto& t : texts) seen.texts.push_back(t.second);
            for (auto& i : icons) seen.icons.push_back(i.second);
            // The icons' pixels, while they show.
            for (HWND h : seen.icons) {
                std::vector<uint32_t> px;
                for (LONG y = 0; y < 32; ++y)
                    for (LONG x = 0; x < 32; ++x) px.push_back(d.pixel(h, x, y));
                m_dialog_icons.push_back(px);
            }
            close(WinWindowFromID(seen.hwndDlg, DID_OK));
        });
        click(IDB_ABOUT);
        return seen;
    }

    // The 32 x 32 icon of an icon button, and which of its pixels belong to the icon (those
    // that do not show the button's gradient).
    void button_icon(USHORT id, std::vector<uint32_t>& px, std::vector<bool>& opaque) {
        RECTL rcl;
        WinQueryWindowRect(button(id), &rcl);
        const ULONG rgbDefault = ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
        const LONG x0 = half(rcl.xRight - 1) - 16, y0 = half(rcl.yTop - 1) - 16;
        for (LONG y = 0; y < 32; ++y)
            for (LONG x = 0; x < 32; ++x) {
                uint32_t c = d.pixel(button(id), x0 + x, y0 + y);
                px.push_back(c);
                opaque.push_back(c != row_colour(rgbDefault, rcl.yTop, y0 + y));
            }
    }

    ::testing::AssertionResult nothing_changed(const RECTL& frameBefore) {
        RECTL after = desktop_rect(m_frame);
        if (std::memcmp(&frameBefore, &after, sizeof after) != 0)
            return ::testing::AssertionFailure() << "the frame moved";
        if (status() != "Red: 204 Green: 204 Blue: 204")
            return ::testing::AssertionFailure() << "status " << status();
        return about_shows(0x00CCCCCC);
    }

    std::vector<std::vector<uint32_t>> m_dialog_icons;
};

TEST_F(About, ShowsNameIconsAndCreditAndOkClosesIt) {
    const RECTL frameBefore = desktop_rect(m_frame);
    pm::test::Recorder rec;
    rec.watch(button(IDB_ABOUT));
    rec.watch(button(IDB_STATUS));

    AboutSeen seen = open_and_close([&](HWND hwndOk) {
        RECTL rcl;
        WinQueryWindowRect(hwndOk, &rcl);
        POINTL p = d.to_desktop(hwndOk, rcl.xRight / 2, rcl.yTop / 2);
        d.press(p.x, p.y);
        d.release(p.x, p.y);
    });

    ASSERT_TRUE(seen.up) << "no dialog took the focus";
    EXPECT_EQ(seen.hwndOwner, m_client);
    // The OK button, the only tab stop, has the focus.
    EXPECT_EQ(seen.idFocus, DID_OK);
    EXPECT_EQ(seen.okText, "OK");
    EXPECT_EQ(seen.okStyle, 0x8003000Au);
    ASSERT_EQ(seen.texts.size(), 3u);
    EXPECT_EQ(seen.texts[0], "HueSampler");
    EXPECT_EQ(seen.texts[1], "Test for Shaded Buttons");
    EXPECT_FALSE(seen.texts[2].empty());
    ASSERT_EQ(seen.icons.size(), 2u);

    // Closed and gone; the main window as it was, and nothing was sent its way.
    EXPECT_FALSE(WinIsWindow(d.hab(), seen.hwndDlg));
    EXPECT_TRUE(nothing_changed(frameBefore));
    for (const pm::test::Logged& l : rec.log()) {
        EXPECT_NE(l.msg, ULONG(GBM_SETCOLOR)) << rec.dump();
        EXPECT_NE(l.msg, ULONG(WM_SETWINDOWPARAMS)) << rec.dump();
    }
}

TEST_F(About, ItsIconsAreTheIconButtonsImages) {
    ASSERT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER), 32);
    std::vector<uint32_t> shrink, grow;
    std::vector<bool> shrinkOpaque, growOpaque;
    button_icon(IDB_SHRINK, shrink, shrinkOpaque);
    button_icon(IDB_GROW, grow, growOpaque);

    AboutSeen seen = open_and_close([&](HWND hwndOk) {
        RECTL rcl;
        WinQueryWindowRect(hwndOk, &rcl);
        POINTL p = d.to_desktop(hwndOk, rcl.xRight / 2, rcl.yTop / 2);
        d.press(p.x, p.y);
        d.release(p.x, p.y);
    });
    ASSERT_EQ(m_dialog_icons.size(), 2u);

    // Left is 100 (shrink), right is 101 (grow): every pixel of the drawing matches.
    const std::vector<uint32_t>* want[2] = {&shrink, &grow};
    const std::vector<bool>* opaque[2] = {&shrinkOpaque, &growOpaque};
    for (int i = 0; i < 2; ++i) {
        int drawn = 0, differ = 0;
        for (size_t k = 0; k < want[i]->size(); ++k) {
            if (!(*opaque[i])[k]) continue;
            ++drawn;
            if (m_dialog_icons[i][k] != (*want[i])[k]) ++differ;
        }
        EXPECT_GT(drawn, 200) << "icon " << i;
        EXPECT_EQ(differ, 0) << "icon " << i << ": " << differ << " of " << drawn
                             << " pixels differ";
    }
    // And the two are different images.
    EXPECT_NE(shrink, grow);
}

TEST_F(About, SpaceBarOnOkClosesIt) {
    const RECTL frameBefore = desktop_rect(m_frame);
    AboutSeen seen = open_and_close([&](HWND) {
        d.key_down(VK_SPACE, ' ');
        d.key_up(VK_SPACE, ' ');
    });
    ASSERT_TRUE(seen.up);
    EXPECT_FALSE(WinIsWindow(d.hab(), seen.hwndDlg));
    EXPECT_TRUE(nothing_changed(frameBefore));

    // The program goes on as before.
    click(IDB_REDUP);
    EXPECT_EQ(status(), "Red: 205 Green: 204 Blue: 204");
}

TEST_F(About, EnterPressesOkAndEscCancels) {
    const RECTL frameBefore = desktop_rect(m_frame);
    for (USHORT vk : {USHORT(VK_NEWLINE), USHORT(VK_ENTER), USHORT(VK_ESC)}) {
        SCOPED_TRACE(::testing::Message() << "vk " << vk);
        pm::test::Recorder rec;
        AboutSeen seen = open_and_close([&](HWND hwndOk) {
            rec.watch(WinQueryWindow(hwndOk, QW_PARENT));
            d.key_down(vk, vk == VK_ESC ? 0x1B : '\r');
            d.key_up(vk, vk == VK_ESC ? 0x1B : '\r');
        });
        // Enter is OK's click, posted as the button posts it; Esc is Cancel.
        const auto commands = rec.filtered({WM_COMMAND});
        ASSERT_EQ(commands.size(), 1u) << rec.dump();
        EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), vk == VK_ESC ? DID_CANCEL : DID_OK);
        EXPECT_EQ(commands[0].how, vk == VK_ESC ? pm::test::How::Sent : pm::test::How::Posted);
        ASSERT_TRUE(seen.up);
        EXPECT_FALSE(WinIsWindow(d.hab(), seen.hwndDlg));
        EXPECT_TRUE(nothing_changed(frameBefore));
        // The focus is back on About, as after a click on OK.
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), button(IDB_ABOUT));
    }
}

TEST_F(About, EnterDoesNothingWhileOkIsDisabled) {
    bool fStillUp = false;
    d.at_idle([&] {
        const HWND hwndOk = WinQueryFocus(HWND_DESKTOP);
        WinEnableWindow(hwndOk, FALSE);
        d.key_down(VK_NEWLINE, '\r');
        d.key_up(VK_NEWLINE, '\r');
    });
    d.at_idle([&] {
        fStillUp = WinQueryActiveWindow(HWND_DESKTOP) != m_frame;
        // Esc still reaches the dialog from its disabled focus item.
        d.key_down(VK_ESC, 0x1B);
        d.key_up(VK_ESC, 0x1B);
    });
    click(IDB_ABOUT);
    EXPECT_TRUE(fStillUp);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), m_frame);
}

}  // namespace
