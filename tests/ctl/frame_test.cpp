// The standard frame: WinCreateStdWindow, its controls and client, WinCalcFrameRect, activation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pm/ctl/stdwindow.h"
#include "pm/win/testing.h"
#include "world.h"

namespace {

using namespace ctltest;
using pm::Rect;
using pm::test::Desktop;
using pm::test::Recorder;
using pm::test::sent;
using pm::test::with;

// The shell flag has the frame placed and sized as it is created, so tests that pass this mask
// need no WinSetWindowPos before they use the client or its pixels. A mask without it yields a
// frame of 0 x 0 at the origin until the test places it.
constexpr ULONG kMainFlags = 0x00000C3B;  // title bar, system menu, sizing border, min, max, shell, task list

// A new fixture, and with it a new desktop, is built for each test, so window counts, activation
// and the cascade start afresh.
class FrameTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the desktop's hab already exists when the
    // client class is registered on it. make_frame needs that class.
    FrameTest() { register_client(d.hab()); }
    Desktop d;
};

// Creating a visible frame must also activate it and give the focus to its client, not to the
// frame window itself. FID_MENU has to be missing because the mask does not ask for a menu.
TEST_F(FrameTest, BuildsTheFrameControlsAndTheClient) {
    HWND client = NULLHANDLE;
    const HWND frame = make_frame(kMainFlags, &client);
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    for (USHORT id : {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_CLIENT}) {
        const HWND ctl = WinWindowFromID(frame, id);
        ASSERT_NE(ctl, NULLHANDLE) << std::hex << id;
        EXPECT_TRUE(WinIsWindowVisible(ctl)) << std::hex << id;
    }
    EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
    EXPECT_EQ(WinWindowFromID(frame, FID_MENU), NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_EQ(text_of(WinWindowFromID(frame, FID_TITLEBAR)), "Test frame");
}

// The recorder must exist before make_frame, as both messages are sent while the frame is being
// created. WM_SIZE carries the old size in its first parameter and the new one in its second, so 0
// x 0 there shows that the client had no earlier size.
TEST_F(FrameTest, ClientGetsCreateThenItsFirstSizeOnceTheFrameHasItsSize) {
    Recorder rec;
    HWND client = NULLHANDLE;
    const HWND frame = make_frame(kMainFlags, &client);
    ASSERT_NE(frame, NULLHANDLE);
    RECTL rcl;
    WinQueryWindowRect(frame, &rcl);
    // TRUE turns a frame rectangle into its client rectangle. The input is the frame in its own
    // coordinates, and only the width and height of the result are used.
    WinCalcFrameRect(frame, &rcl, TRUE);
    const LONG cx = rcl.xRight - rcl.xLeft, cy = rcl.yTop - rcl.yBottom;
    const pm::test::Expect expected[] = {
        sent(WM_CREATE),
        with(sent(WM_SIZE), MPFROM2SHORT(0, 0), MPFROM2SHORT(cx, cy)),
    };
    EXPECT_TRUE(rec.matches(expected));
    // The shell gives the program room: at 1024 x 768 the client is at least 300 x 200.
    EXPECT_GE(cx, 300);
    EXPECT_GE(cy, 200);
}

// Four borders times sixteen combinations of title-row parts make 64 frames. Each one compares the
// calculation with the window that the frame really laid out.
TEST_F(FrameTest, CalcFrameRectMatchesTheRealClientForEveryFlagSet) {
    const ULONG parts[] = {FCF_TITLEBAR, FCF_SYSMENU, FCF_MINBUTTON, FCF_MAXBUTTON};
    // The casts give the list a single element type, which a range-for over a braced list needs.
    for (ULONG border : {ULONG(0), ULONG(FCF_SIZEBORDER), ULONG(FCF_DLGBORDER), ULONG(FCF_BORDER)}) {
        for (ULONG mask = 0; mask < 16; ++mask) {
            // Bit i of mask selects parts[i]: mask 5 (binary 0101) adds FCF_TITLEBAR and
            // FCF_MINBUTTON to the border.
            ULONG f = border;
            for (int i = 0; i < 4; ++i)
                if (mask & (1u << i)) f |= parts[i];
            HWND client = NULLHANDLE;
            const HWND frame = make_frame(f, &client);
            ASSERT_NE(frame, NULLHANDLE) << std::hex << f;
            // None of these masks has the shell flag, so the frame is still empty here and needs a
            // real size. It becomes {50, 60, 383, 282}.
            WinSetWindowPos(frame, NULLHANDLE, 50, 60, 333, 222, SWP_MOVE | SWP_SIZE);
            const Rect frame_rect = parent_rect(frame);
            // RECTL lists left, bottom, right, top, the same order as x0, y0, x1, y1, so the
            // corners can be copied straight across.
            RECTL r{frame_rect.x0, frame_rect.y0, frame_rect.x1, frame_rect.y1};
            ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
            // The client rectangle it gives is where the client really is.
            EXPECT_EQ(pm::Rect(r.xLeft, r.yBottom, r.xRight, r.yTop), desktop_rect(client)) << std::hex << f;
            // r still holds the client rectangle from the first call. Feeding it back with FALSE
            // has to return the frame it came from, so the two directions must undo each other
            // exactly.
            ASSERT_TRUE(WinCalcFrameRect(frame, &r, FALSE));
            EXPECT_EQ(pm::Rect(r.xLeft, r.yBottom, r.xRight, r.yTop), frame_rect) << std::hex << f;
            WinDestroyWindow(frame);
        }
    }
}

// Both a real window that is no frame and a null handle are refused, and the failed calls leave
// the caller's right edge at 10.
TEST_F(FrameTest, CalcFrameRectRefusesWhatIsNotAFrame) {
    HWND client = NULLHANDLE;
    make_frame(FCF_TITLEBAR, &client);
    RECTL r{0, 0, 10, 10};
    EXPECT_FALSE(WinCalcFrameRect(client, &r, TRUE));
    EXPECT_FALSE(WinCalcFrameRect(NULLHANDLE, &r, TRUE));
    EXPECT_EQ(r.xRight, 10);
}

// An unsupported flag fails the whole call rather than being dropped. FCF_STANDARD is a composite
// that includes the menu, icon and accelerator bits, so it is refused as well.
TEST_F(FrameTest, UnsupportedFlagsFailAndLeaveNothingBehind) {
    for (ULONG bad : {ULONG(FCF_MENU), ULONG(FCF_ICON), ULONG(FCF_ACCELTABLE), ULONG(FCF_VERTSCROLL),
                      ULONG(FCF_HORZSCROLL), ULONG(FCF_SYSMODAL), ULONG(FCF_STANDARD)}) {
        const size_t before = pm::testing::window_count();
        // A handle that is not null going in shows that a failed call writes NULLHANDLE to the out
        // parameter instead of leaving it alone.
        HWND client = HWND(0x1234);
        EXPECT_EQ(make_frame(kMainFlags | bad, &client), NULLHANDLE) << std::hex << bad;
        EXPECT_EQ(client, NULLHANDLE);
        EXPECT_EQ(pm::testing::window_count(), before) << std::hex << bad;
    }
}

// The flags are all supported, so only the class name can make the call fail. The unchanged count
// means that no frame or control outlives the missing client.
TEST_F(FrameTest, AClientClassThatDoesNotExistFailsAndLeavesNothingBehind) {
    const size_t before = pm::testing::window_count();
    ULONG f = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND client = NULLHANDLE;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &f, "NoSuchClass", "x", 0, NULLHANDLE, 0, &client),
              NULLHANDLE);
    EXPECT_EQ(pm::testing::window_count(), before);
}

TEST_F(FrameTest, WithoutShellPositionTheFrameWaitsForTheProgramToPlaceIt) {
    Recorder rec;
    HWND client = NULLHANDLE;
    const HWND frame = make_frame(FCF_TITLEBAR | FCF_SIZEBORDER, &client);
    EXPECT_EQ(parent_rect(frame), (Rect{0, 0, 0, 0}));
    EXPECT_TRUE(rec.matches({sent(WM_CREATE)}));
    rec.clear();
    // The client becomes 192 x 122: 8 pixels go across for two borders of 4, and 28 go down for
    // the same borders and a title row of 20. The old size is 0 x 0, as no WM_SIZE came before.
    WinSetWindowPos(frame, NULLHANDLE, 10, 20, 200, 150, SWP_MOVE | SWP_SIZE);
    EXPECT_TRUE(rec.matches({with(sent(WM_SIZE), MPFROM2SHORT(0, 0), MPFROM2SHORT(192, 122))}));
}

// The names are compared without regard to case, and on a match the class's spelling is used. An
// empty program name also gives the class name; anything else keeps the program's name. The whole
// name must match, so "huesampler2" is not taken for HueSampler.
TEST(UntitledFrameTest, TakesTheProgramsNameSpeltAsTheClientClass) {
    using pm::ctl::untitled_frame_title;
    EXPECT_EQ(untitled_frame_title("huesampler", "HueSampler"), "HueSampler");
    EXPECT_EQ(untitled_frame_title("HUESAMPLER", "HueSampler"), "HueSampler");
    EXPECT_EQ(untitled_frame_title("test_ctl", "CtlTestClient"), "test_ctl");
    EXPECT_EQ(untitled_frame_title("", "HueSampler"), "HueSampler");
    EXPECT_EQ(untitled_frame_title("huesampler2", "HueSampler"), "huesampler2");
}

TEST(UntitledFrameTest, TheProgramsNameSurvivesItsFileBeingReplaced) {
    using pm::ctl::executable_file_name;
    EXPECT_EQ(executable_file_name("/usr/bin/huesampler"), "huesampler");
    // Upgraded while it runs: /proc/self/exe names the old file, gone.
    EXPECT_EQ(executable_file_name("/usr/bin/huesampler (deleted)"), "huesampler");
    EXPECT_EQ(executable_file_name("/"), "");
    // The file system's UTF-8 becomes the window system's Latin-1; what Latin-1 lacks shows as ?.
    EXPECT_EQ(executable_file_name("/opt/F\xC3\xA4rg"), "F\xE4rg");
    EXPECT_EQ(executable_file_name("/opt/\xE8\x89\xB2\xE5\xBD\xA9"), "??");
    // A program whose file really has that name keeps it.
    char dir[] = "/tmp/pm-exe-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/tool (deleted)";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(executable_file_name(file), "tool (deleted)");
    std::remove(file.c_str());
    rmdir(dir);
}

TEST_F(FrameTest, AnUntitledTaskListFrameShowsTheProgramsName) {
    const HWND frame = make_frame(kMainFlags, nullptr, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    // This is the name of the test binary itself, so renaming the build target breaks the test.
    EXPECT_EQ(pm::ctl::executable_name(), "test_ctl");
    EXPECT_EQ(text_of(frame), "test_ctl");
    EXPECT_EQ(text_of(WinWindowFromID(frame, FID_TITLEBAR)), "test_ctl");
    // Without a task-list entry an untitled frame stays untitled.
    const HWND plain = make_frame(FCF_TITLEBAR, nullptr, nullptr);
    EXPECT_EQ(text_of(plain), "");
}

TEST_F(FrameTest, SettingTheFrameTextRetitlesItsTitleBar) {
    const HWND frame = make_frame(kMainFlags);
    WinSetWindowText(frame, "Renamed");
    EXPECT_EQ(text_of(WinWindowFromID(frame, FID_TITLEBAR)), "Renamed");
    EXPECT_EQ(text_of(frame), "Renamed");
}

// The second frame is active at first because it was created last. One click on the first frame's
// title bar must then change activation, focus, stacking order and both titles.
TEST_F(FrameTest, ClickActivatesTheFrameBringsItToTheTopAndRedrawsBothTitles) {
    HWND c1 = NULLHANDLE, c2 = NULLHANDLE;
    const HWND f1 = make_frame(kMainFlags, &c1, "One");
    const HWND f2 = make_frame(kMainFlags, &c2, "Two");
    // Pixels are sampled below, so pending painting has to be done first.
    d.pump();
    const HWND t1 = WinWindowFromID(f1, FID_TITLEBAR), t2 = WinWindowFromID(f2, FID_TITLEBAR);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f2);
    EXPECT_EQ(d.pixel(t2, 2, 10), sysclr(SYSCLR_ACTIVETITLE));
    EXPECT_EQ(d.pixel(t1, 2, 10), sysclr(SYSCLR_INACTIVETITLE));

    // f1's title bar peeks out at the top left of the cascade.
    const POINTL p = d.to_desktop(t1, 2, 10);
    d.click(p.x, p.y);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f1);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c1);
    EXPECT_EQ(d.pixel(t1, 2, 10), sysclr(SYSCLR_ACTIVETITLE));
    // The first frame now covers the sampled spot of the second title bar, so its highlight state
    // is asked for by message instead of by pixel.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(t2, TBM_QUERYHILITE, nullptr, nullptr)));  // now under f1
    // Above the other frame now (the window list stays above both).
    bool f1_first = false;
    // The walk goes from the topmost desktop child downwards and stops at whichever frame it meets
    // first. Other windows on the way, such as the window list, are passed over.
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        if (h == f1) { f1_first = true; break; }
        if (h == f2) break;
    }
    EXPECT_TRUE(f1_first);
}

// Activation must return the focus to the child that last held it, not merely to the client, which
// is where a new frame's focus starts.
TEST_F(FrameTest, ActivationGivesTheFocusBackToTheWindowThatHadIt) {
    HWND c1 = NULLHANDLE;
    const HWND f1 = make_frame(kMainFlags, &c1, "One");
    // A child of the client takes the focus, then another frame is activated and left again.
    const HWND child = WinCreateWindow(c1, kClient, "", WS_VISIBLE, 10, 10, 20, 20, c1, HWND_TOP, 7, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, child);
    const HWND f2 = make_frame(kMainFlags, nullptr, "Two");
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f2);
    WinSetActiveWindow(HWND_DESKTOP, f1);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), child);
}

TEST_F(FrameTest, ClientBackgroundIsErasedWithTheWindowColour) {
    HWND client = NULLHANDLE;
    make_frame(kMainFlags, &client);
    d.pump();
    EXPECT_EQ(d.pixel(client, 5, 5), sysclr(SYSCLR_WINDOW));
    // The client is at least 300 x 200 under this mask, so this point lies inside it, far from the
    // corner sampled above.
    EXPECT_EQ(d.pixel(client, 250, 150), sysclr(SYSCLR_WINDOW));
}

TEST_F(FrameTest, BorderShowsTheBorderColourBetweenFrameLines) {
    const HWND frame = make_frame(kMainFlags);
    d.pump();
    // With a border of 4 the samples fall at x = 0, 2 and 3: outer line, coloured band, inner
    // line. Half the frame's height keeps them clear of the corners. The frame must be active for
    // the band to have the active colour.
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    const Rect r = parent_rect(frame);
    EXPECT_EQ(d.pixel(frame, 0, r.height() / 2), sysclr(SYSCLR_WINDOWFRAME));
    EXPECT_EQ(d.pixel(frame, b / 2, r.height() / 2), sysclr(SYSCLR_ACTIVEBORDER));
    EXPECT_EQ(d.pixel(frame, b - 1, r.height() / 2), sysclr(SYSCLR_WINDOWFRAME));
}

}  // namespace
