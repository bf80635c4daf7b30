// Presentation parameters and system colours.
#include <gtest/gtest.h>

#include "support/colour.h"

#include "support/desktop.h"
#include "support/recorder.h"

namespace pm::test {
namespace {

// Values are inherited along owners: grandchild looks to child, then to owner. own has the same
// owner as child but carries its own blue background, which shields it from changes made higher
// up.
struct PresParamTest : ::testing::Test {
    Desktop desk{200, 200};
    Recorder rec;
    HWND owner = NULLHANDLE, child = NULLHANDLE, grandchild = NULLHANDLE, own = NULLHANDLE;
    void SetUp() override {
        Recorder::register_class(desk.hab(), "Rec");
        owner = mk(HWND_DESKTOP, NULLHANDLE);
        child = mk(owner, owner);
        grandchild = mk(child, child);
        own = mk(owner, owner);
        ULONG blue = 0x0000FF;
        WinSetPresParam(own, PP_BACKGROUNDCOLOR, 4, &blue);
        // Setting blue on own would otherwise leave its notification in the log that the change
        // test reads.
        rec.clear();
    }
    HWND mk(HWND parent, HWND ow) {
        return WinCreateWindow(parent, "Rec", "", WS_VISIBLE, 0, 0, 10, 10, ow, HWND_TOP, 1, nullptr, nullptr);
    }
};

TEST_F(PresParamTest, OwnInheritedIndexAndNothing) {
    ULONG red = 0xFF0000;
    WinSetPresParam(owner, PP_BACKGROUNDCOLOR, 4, &red);
    ULONG got = 0x12345678, id = 0;
    // The call accepts either the RGB attribute or the index one. It returns the length of the
    // value and puts into id the attribute that was found. child has no value at this point, so
    // owner's red is found two steps up.
    EXPECT_EQ(WinQueryPresParam(grandchild, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &id, 4, &got, QPF_ID2COLORINDEX), 4u);
    EXPECT_EQ(pm::test::Rgb(got), 0xFF0000u) << "inherited through the owner chain";
    EXPECT_EQ(id, ULONG(PP_BACKGROUNDCOLOR));
    got = 0x12345678;
    // With QPF_NOINHERIT only grandchild itself is searched, and it has no value, so the result is
    // 0.
    EXPECT_EQ(WinQueryPresParam(grandchild, PP_BACKGROUNDCOLOR, 0, nullptr, 4, &got, QPF_NOINHERIT), 0u);
    EXPECT_EQ(pm::test::Rgb(got), 0x12345678u) << "nothing found: the buffer is untouched";
    LONG index = CLR_PALEGRAY;
    WinSetPresParam(child, PP_BACKGROUNDCOLORINDEX, 4, &index);
    // child is nearer than owner, so its index wins even though owner holds the attribute named
    // first. QPF_ID2COLORINDEX turns the index found under the second attribute into RGB.
    EXPECT_EQ(WinQueryPresParam(grandchild, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &id, 4, &got, QPF_ID2COLORINDEX), 4u);
    EXPECT_EQ(pm::test::Rgb(got), 0xCCCCCCu) << "the nearest window wins, and its index comes back as RGB";
    EXPECT_EQ(id, ULONG(PP_BACKGROUNDCOLORINDEX));
    index = SYSCLR_BUTTONMIDDLE;
    WinSetPresParam(child, PP_BACKGROUNDCOLORINDEX, 4, &index);
    // The index attribute is now the first one asked for, so the conversion flag is the one for
    // the first. A system colour index is resolved to that colour's current value.
    WinQueryPresParam(child, PP_BACKGROUNDCOLORINDEX, 0, nullptr, 4, &got, QPF_ID1COLORINDEX);
    EXPECT_EQ(got, ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)));
}

TEST_F(PresParamTest, ChangeReachesExactlyTheInheritingWindows) {
    ULONG red = 0xFF0000;
    WinSetPresParam(owner, PP_BACKGROUNDCOLOR, 4, &red);
    auto changed = rec.filtered({WM_PRESPARAMCHANGED});
    std::vector<HWND> got;
    for (auto& l : changed) {
        EXPECT_EQ(LONGFROMMP(l.mp1), ULONG(PP_BACKGROUNDCOLOR));
        got.push_back(l.hwnd);
    }
    // Both lists are sorted because the order of notification is not part of the check. The lists
    // are compared whole, so a window told twice fails too.
    std::sort(got.begin(), got.end());
    std::vector<HWND> want{owner, child, grandchild};  // not `own`: it has a value of its own
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << rec.dump();
}

TEST_F(PresParamTest, AWindowWhoseFontChangesIsRepaintedByDefaultProcessing) {
    // Side by side, so that each shows whole: a, b owned by a, c owned by b, and d owned by a
    // with a font of its own.
    auto top = [&](LONG x, HWND ow) {
        // All four are children of the desktop, so any inheritance between them can come only from
        // the owner.
        return WinCreateWindow(HWND_DESKTOP, "Rec", "", WS_VISIBLE, x, 100, 30, 30, ow, HWND_TOP, 1, nullptr, nullptr);
    };
    const HWND a = top(0, NULLHANDLE), b = top(40, a), c = top(80, b), dd = top(120, a);
    char small[] = "8.DejaVu Sans";
    WinSetPresParam(dd, PP_FONTNAMESIZE, sizeof small, small);
    // Clears the update regions left by creation and by d's own font, so that those found below
    // come from the change on a.
    desk.pump();
    char font[] = "12.DejaVu Sans Bold";
    WinSetPresParam(a, PP_FONTNAMESIZE, sizeof font, font);
    // The recording procedure hands WM_PRESPARAMCHANGED to WinDefWindowProc, which invalidates
    // every window that now draws in another font, and only those.
    RECTL r;
    for (HWND h : {a, b, c}) EXPECT_TRUE(WinQueryUpdateRect(h, &r)) << h;
    EXPECT_FALSE(WinQueryUpdateRect(dd, &r));
    // Repaints a, b and c, so that the colour check below starts with nothing invalid.
    desk.pump();
    ULONG red = 0xFF0000;
    WinSetPresParam(a, PP_BACKGROUNDCOLOR, 4, &red);
    for (HWND h : {a, b, c}) EXPECT_FALSE(WinQueryUpdateRect(h, &r)) << "a colour is the window's to show";
    // c has no font of its own; a's reaches its presentation space through b.
    const HPS hps = WinGetPS(c);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    EXPECT_STREQ(fm.szFacename, "DejaVu Sans Bold");
}

TEST_F(PresParamTest, SetSysColorsReachesEveryWindowOnce) {
    // An index followed by its RGB value. The count passed below is the number of array elements,
    // 2, and not the number of pairs.
    LONG pair[2] = {SYSCLR_BUTTONMIDDLE, 0x112233};
    ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_INDRGB, 0, 2, pair));
    EXPECT_EQ(pm::test::Rgb(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)), 0x112233);
    auto changed = rec.filtered({WM_SYSCOLORCHANGE});
    std::vector<HWND> got;
    for (auto& l : changed) got.push_back(l.hwnd);
    // adjacent_find sees duplicates only when equal handles are neighbours, and binary_search
    // needs sorted input too.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "once each";
    for (HWND h : {owner, child, grandchild, own}) EXPECT_TRUE(std::binary_search(got.begin(), got.end(), h));
    LONG bad[2] = {5, 0};
    // 5 is not accepted as a system colour index, and the whole call reports failure.
    EXPECT_FALSE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_INDRGB, 0, 2, bad));
}

TEST(SysValues, FollowTheDeviceScale) {
    for (int32_t scale : {1, 2}) {
        Desktop desk(320, 240, scale);
        // The pointer size grows with the scale, 32 and then 64, while the screen size stays as it
        // was passed to Desktop.
        EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER), 32 * scale);
        EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER), 32 * scale);
        EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 320);
        EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 240);
        // An unknown index gives 0.
        EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, 10000), 0);
        EXPECT_EQ(pm::test::Rgb(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)), 0xCCCCCC);
    }
}

}  // namespace
}  // namespace pm::test
