// The GradButton class and its instance record against the real window manager: creation and
// destruction, the window text and the window-parameter messages, exhausted memory, messages that
// arrive while the window has no record, and icons loaded from the program's resources.
#include <gtest/gtest.h>

#include "support/colour.h"

#include <cstring>
#include <string>

#include "allochook.h"
#include "buttonp.h"
#include "world.h"

namespace buttons_test {
namespace {

// Each test creates buttons, drives them through window calls or messages, and inspects the
// ButtonData record behind the window. The fixture notes how many button blocks are live at the
// start, so a test can tell from the difference whether a path released what it allocated. Two
// hooks support this: one makes a chosen allocation fail, the other overwrites released blocks so
// that a late read shows up as wrong text. The last test wraps the class procedure to send
// messages on both sides of the record's lifetime.
class Class : public ButtonWorld {
protected:
    void SetUp() override {
        ButtonWorld::SetUp();
        // Taken after the base set-up, so blocks that exist by then do not count and the tests
        // compare with cLive plus a number.
        cLive = cButtonBlocksLive;
        fButtonScribbleFreed = TRUE;
    }
    void TearDown() override {
        // -1 means that no failure is pending. A test that stops early may leave a countdown
        // running, which would otherwise hit an allocation of the next test.
        cButtonAllocsBeforeFailure = -1;
        fButtonScribbleFreed = FALSE;
    }
    std::string Text(HWND hwnd) {
        char sz[256];
        LONG cch = WinQueryWindowText(hwnd, sizeof sz, sz);
        // Every text read through this helper also checks that the returned length leaves out the
        // terminator.
        EXPECT_EQ(cch, LONG(strlen(sz)));
        return sz;
    }
    LONG cLive = 0;
};

TEST_F(Class, CreationBuildsTheRecord) {
    char szText[] = "About";
    HWND hwnd = Create(0, szText);
    ASSERT_NE(hwnd, NULLHANDLE);
    ButtonData* pbd = Data(hwnd);
    ASSERT_NE(pbd, nullptr);
    EXPECT_EQ(pbd->fbState, 0);
    EXPECT_EQ(pbd->hptrIcon, NULLHANDLE);
    EXPECT_EQ(pbd->clrBase, ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)));
    EXPECT_STREQ(pbd->pszText, "About");
    // The copy is the button's own.
    EXPECT_NE(pbd->pszText, szText);
    szText[0] = 'X';
    EXPECT_EQ(Text(hwnd), "About");
    EXPECT_EQ(WinQueryWindowTextLength(hwnd), 5);
    // The record and its text.
    EXPECT_EQ(cButtonBlocksLive, cLive + 2);
}

TEST_F(Class, DestructionReleasesEverything) {
    HWND hwnd = Create(0, "Gone");
    HWND hwndIcon = Create(GBS_ICON, "100");
    ASSERT_NE(Data(hwndIcon)->hptrIcon, NULLHANDLE) << "test_buttons needs the program's pointer resources";
    // The handle is saved now, because the record that holds it is gone after the window is
    // destroyed.
    const HPOINTER hptr = Data(hwndIcon)->hptrIcon;
    // Two buttons with a record and a text each make 4. The icon is a system pointer and adds
    // nothing to this count, so its release is tested through the handle below.
    EXPECT_EQ(cButtonBlocksLive, cLive + 4);
    WinDestroyWindow(hwnd);
    WinDestroyWindow(hwndIcon);
    EXPECT_EQ(cButtonBlocksLive, cLive);
    // The icon went with its button: the handle is stale now.
    EXPECT_FALSE(WinDestroyPointer(hptr));
}

TEST_F(Class, IconTakenOffTheStyleIsStillReleased) {
    HWND hwnd = Create(GBS_ICON, "101");
    const HPOINTER hptr = Data(hwnd)->hptrIcon;
    ASSERT_NE(hptr, NULLHANDLE);
    // Clears the GBS_ICON bit and leaves the other style bits alone. Destruction therefore has to
    // go by the handle in the record: a release that asked the style first would leak the pointer.
    WinSetWindowBits(hwnd, QWL_STYLE, 0, GBS_ICON);
    WinDestroyWindow(hwnd);
    EXPECT_FALSE(WinDestroyPointer(hptr));
}

TEST_F(Class, IconIdFromTheText) {
    // The id is the number at the start of the text: a leading blank is skipped and reading stops
    // at the first character that is no digit, so " 100abc" gives 100. No digits, the number 0, or
    // a number without a pointer resource, such as 999, give no icon, yet the window is created in
    // each case.
    const struct {
        const char* psz;
        bool fIcon;
    } kCases[] = {{"100", true}, {" 100abc", true}, {"101", true}, {"abc", false}, {"", false},
                  {"999", false}, {"0", false}};
    for (const auto& c : kCases) {
        HWND hwnd = Create(GBS_ICON, c.psz);
        ASSERT_NE(hwnd, NULLHANDLE) << c.psz;
        EXPECT_EQ(Data(hwnd)->hptrIcon != NULLHANDLE, c.fIcon) << '"' << c.psz << '"';
        // The text stays the text it was given.
        EXPECT_EQ(Text(hwnd), c.psz);
        WinDestroyWindow(hwnd);
    }
    // " 100abc" is pointer 100 itself: both buttons show the same picture, and 101 another.
    HWND hwnd100 = Create(GBS_ICON, "100", 40, 40, 1, 20, 20);
    HWND hwndOdd = Create(GBS_ICON, " 100abc", 40, 40, 2, 80, 20);
    // The counter-check: without a button that must look different, the comparison would also pass
    // if no icon were painted at all.
    HWND hwnd101 = Create(GBS_ICON, "101", 40, 40, 3, 140, 20);
    desk.pump();
    // Both flags start true and are and-ed over all 1600 pixels, so a single difference turns one
    // false for good.
    bool fSame100 = true, fSame101 = true;
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 40; ++x) {
            fSame100 &= desk.pixel(hwnd100, x, y) == desk.pixel(hwndOdd, x, y);
            fSame101 &= desk.pixel(hwnd100, x, y) == desk.pixel(hwnd101, x, y);
        }
    EXPECT_TRUE(fSame100);
    EXPECT_FALSE(fSame101);
}

TEST_F(Class, ATextWithoutANumberPaintsNoIcon) {
    HWND hwnd = Create(GBS_ICON, "abc", 100, 36);
    // This button also has an icon style and no icon, but another text. Equal pixels show that
    // neither text is drawn as a label in place of the missing picture; the position differs so
    // that the windows do not overlap.
    HWND hwndPlain = Create(GBS_ICON | GBS_NOPUSH, "0", 100, 36, 8, 20, 100);
    desk.pump();
    for (LONG y = 0; y < 36; ++y)
        for (LONG x = 0; x < 100; ++x)
            ASSERT_EQ(desk.pixel(hwnd, x, y), desk.pixel(hwndPlain, x, y)) << x << "," << y;
}

TEST_F(Class, NullCreationTextIsEmpty) {
    HWND hwnd = Create(0, nullptr);
    ASSERT_NE(hwnd, NULLHANDLE);
    EXPECT_STREQ(Data(hwnd)->pszText, "");
    EXPECT_EQ(Text(hwnd), "");
    HWND hwndIcon = Create(GBS_ICON, nullptr);
    ASSERT_NE(hwndIcon, NULLHANDLE);
    EXPECT_EQ(Data(hwndIcon)->hptrIcon, NULLHANDLE);
    desk.pump();  // both paint
}

TEST_F(Class, SetTextReplacesAndRepaints) {
    HWND hwnd = Create(0, "Red: 0 Green: 0 Blue: 0");
    desk.pump();
    EXPECT_TRUE(WinSetWindowText(hwnd, "Red: 1 Green: 0 Blue: 0"));
    EXPECT_TRUE(Invalid(hwnd));
    EXPECT_EQ(Text(hwnd), "Red: 1 Green: 0 Blue: 0");
    // Still one record and one text: the replaced copy was released.
    EXPECT_EQ(cButtonBlocksLive, cLive + 2);
    EXPECT_TRUE(WinSetWindowText(hwnd, nullptr));
    EXPECT_EQ(Text(hwnd), "");
}

TEST_F(Class, SetTextOnAnIconButtonKeepsTheIcon) {
    HWND hwnd = Create(GBS_ICON, "100");
    const HPOINTER hptr = Data(hwnd)->hptrIcon;
    desk.pump();
    EXPECT_TRUE(WinSetWindowText(hwnd, "101"));
    EXPECT_TRUE(Invalid(hwnd));
    EXPECT_EQ(Text(hwnd), "101");
    // The number in the text is read at creation. A later "101" changes the text and asks for a
    // repaint, but the handle stays that of pointer 100.
    EXPECT_EQ(Data(hwnd)->hptrIcon, hptr);
}

TEST_F(Class, SetWindowParamsCutsToCchText) {
    HWND hwnd = Create(0, "x");
    WNDPARAMS wp = {};
    wp.fsStatus = WPM_TEXT | WPM_CCHTEXT | WPM_PRESPARAMS;
    // The first 6 characters of "Status bar" are "Status"; the button has to add the terminator
    // itself, since the source goes on.
    wp.cchText = 6;
    wp.pszText = const_cast<PSZ>("Status bar");
    EXPECT_EQ(WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, 0), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(hwnd), "Status");
    // A cchText past the string's end stops at its terminator.
    wp.cchText = 4000;
    wp.pszText = const_cast<PSZ>("ok");
    EXPECT_EQ(WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, 0), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(hwnd), "ok");
    EXPECT_EQ(WinQueryWindowTextLength(hwnd), 2);
}

TEST_F(Class, SetWindowParamsWithoutTextIsDefault) {
    HWND hwnd = Create(0, "Same");
    desk.pump();
    WNDPARAMS wp = {};
    // WPM_TEXT is missing, so the text and length filled in below must be ignored, and nothing is
    // repainted.
    wp.fsStatus = WPM_CTLDATA | WPM_PRESPARAMS;
    wp.pszText = const_cast<PSZ>("Other");
    wp.cchText = 5;
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, 0);
    EXPECT_EQ(Text(hwnd), "Same");
    EXPECT_FALSE(Invalid(hwnd));
}

TEST_F(Class, WindowParamsWithoutARecordOfThemGoToDefault) {
    HWND hwnd = Create(0, "Same");
    desk.pump();
    EXPECT_EQ(WinSendMsg(hwnd, WM_SETWINDOWPARAMS, nullptr, 0), nullptr);
    EXPECT_EQ(WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, nullptr, 0), nullptr);
    EXPECT_EQ(Text(hwnd), "Same");
}

TEST_F(Class, TextSetFromItsOwnCopy) {
    // The record's own text, or a part of it, is copied before the old copy is released (and
    // scribbled over by the test hook).
    HWND hwnd = Create(0, "Hello world");
    EXPECT_TRUE(WinSetWindowText(hwnd, Data(hwnd)->pszText));
    EXPECT_EQ(Text(hwnd), "Hello world");
    // Offset 6 in "Hello world" is the start of "world". The source lies inside the block being
    // replaced, so releasing that block first would copy scribbled bytes.
    EXPECT_TRUE(WinSetWindowText(hwnd, Data(hwnd)->pszText + 6));
    EXPECT_EQ(Text(hwnd), "world");
    // Starting at offset 1 of "world" and taking 3 characters gives "orl". This covers the
    // length-limited path with the same overlap.
    WNDPARAMS wp = {WPM_TEXT, 3, Data(hwnd)->pszText + 1, 0, nullptr, 0, nullptr};
    EXPECT_EQ(WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, 0), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(hwnd), "orl");
}

TEST_F(Class, QueryWindowParams) {
    HWND hwnd = Create(0, "Blue: 255");
    char buf[8];
    int dummy = 0;

    WNDPARAMS wp = {WPM_CCHTEXT, 0, nullptr, 0, nullptr, 0, nullptr};
    EXPECT_EQ(WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, 0), MRFROMLONG(TRUE));
    // "Blue: 255" has 9 characters; the terminator is not counted.
    EXPECT_EQ(wp.cchText, 9u);

    memset(buf, '~', sizeof buf);
    // A buffer of 8 takes 7 characters and the terminator, hence "Blue: 2". The 55 and the address
    // of dummy are markers: the button leaves the presentation-parameter fields as they came, even
    // though they were asked for.
    wp = {WPM_TEXT | WPM_PRESPARAMS, sizeof buf, buf, 55, &dummy, 0, nullptr};
    EXPECT_EQ(WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, 0), MRFROMLONG(TRUE));
    EXPECT_STREQ(buf, "Blue: 2");
    EXPECT_EQ(wp.cbPresParams, 55u);
    EXPECT_EQ(wp.pPresParams, &dummy);

    // Control data is answered as none: the markers 77 and the address of dummy must be
    // overwritten with zero and null.
    wp = {WPM_CTLDATA | WPM_CBCTLDATA, 0, nullptr, 0, nullptr, 77, &dummy};
    EXPECT_EQ(WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, 0), MRFROMLONG(TRUE));
    EXPECT_EQ(wp.pCtlData, nullptr);
    EXPECT_EQ(wp.cbCtlData, 0u);

    // A buffer of size 0 is not written, not even with a terminator.
    memset(buf, '~', sizeof buf);
    wp = {WPM_TEXT, 0, buf, 0, nullptr, 0, nullptr};
    EXPECT_EQ(WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, 0), MRFROMLONG(TRUE));
    // Compares all 8 bytes, so a single terminator written at the front would be noticed.
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '~'));
}


TEST_F(Class, CreationOutOfMemoryFailsCleanly) {
    // The value is the number of allocations that still succeed. With 0 the record fails; with 1
    // the record exists when the text copy fails, and has to be released again.
    for (LONG n : {0, 1}) {  // the record, then the text copy
        SCOPED_TRACE("allocation " + std::to_string(n + 1) + " fails");
        for (ULONG flStyle : {ULONG(0), ULONG(GBS_ICON)}) {
            cButtonAllocsBeforeFailure = n;
            EXPECT_EQ(Create(flStyle, "100"), NULLHANDLE);
            EXPECT_EQ(cButtonBlocksLive, cLive);
            // The hook goes back to -1 when it fires, which proves that creation failed at the
            // planned allocation and not for some other reason.
            EXPECT_EQ(cButtonAllocsBeforeFailure, -1);
        }
    }
    // Memory back: creation works.
    HWND hwnd = Create(0, "Fine");
    ASSERT_NE(hwnd, NULLHANDLE);
    desk.pump();
}

TEST_F(Class, TextChangeOutOfMemoryKeepsTheText) {
    HWND hwnd = Create(0, "Old");
    desk.pump();
    cButtonAllocsBeforeFailure = 0;
    // The new copy is allocated before the old one is given up, so a failure leaves the text, the
    // block count and the screen as they were.
    EXPECT_FALSE(WinSetWindowText(hwnd, "New"));
    EXPECT_EQ(Text(hwnd), "Old");
    EXPECT_FALSE(Invalid(hwnd));
    EXPECT_EQ(cButtonBlocksLive, cLive + 2);
    EXPECT_TRUE(WinSetWindowText(hwnd, "New"));
    EXPECT_EQ(Text(hwnd), "New");
}

TEST_F(Class, ResizeRepaintsTheWholeButton) {
    HWND hwnd = Create(0, "Size");
    desk.pump();
    // SWP_SIZE alone is given, so the zero position and the window to insert behind are ignored.
    WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 120, 40, SWP_SIZE);
    RECTL rcl;
    // The update rectangle must cover the full new size, because the gradient depends on the
    // height and a strip along the new edge would not match the rest. Its right and top edges are
    // exclusive.
    ASSERT_TRUE(WinQueryUpdateRect(hwnd, &rcl));
    EXPECT_EQ(rcl.xLeft, 0);
    EXPECT_EQ(rcl.yBottom, 0);
    EXPECT_EQ(rcl.xRight, 120);
    EXPECT_EQ(rcl.yTop, 40);
}

// A button whose procedure is wrapped so that messages reach it while it has no record: before
// WM_CREATE has stored it and after WM_DESTROY has released it.
struct Probe {
    MRESULT mrSetColor, mrPresParam, mrSetParams, mrDestroy;
    bool fRan = false;
};
// Globals, because the window procedure gets no pointer to the running test. The test resets them
// before it creates the window.
Probe g_probeBefore, g_probeAfter;

// Sends the button's messages one after another while no record exists, among them the mouse and
// space releases that would otherwise notify the owner.
void Poke(HWND hwnd, Probe& probe) {
    WNDPARAMS wp = {WPM_TEXT, 2, const_cast<PSZ>("zz"), 0, nullptr, 0, nullptr};
    char buf[8];
    WNDPARAMS wq = {WPM_TEXT | WPM_CCHTEXT, sizeof buf, buf, 0, nullptr, 0, nullptr};
    // Calls the class procedure directly. Sent to the window, the WM_DESTROY below would go
    // through ProbeProc, which would call Poke again without end.
    probe.mrSetColor = ButtonClassProc(hwnd, GBM_SETCOLOR, MPFROMLONG(0xFF0000), 0);
    probe.mrPresParam = ButtonClassProc(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(0), 0);
    probe.mrSetParams = ButtonClassProc(hwnd, WM_SETWINDOWPARAMS, &wp, 0);
    ButtonClassProc(hwnd, WM_QUERYWINDOWPARAMS, &wq, 0);
    ButtonClassProc(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    ButtonClassProc(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(1, 1), 0);
    ButtonClassProc(hwnd, WM_MOUSEMOVE, MPFROM2SHORT(1, 1), 0);
    ButtonClassProc(hwnd, WM_BUTTON1UP, MPFROM2SHORT(1, 1), 0);
    ButtonClassProc(hwnd, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_KEYUP, 1, 0x39), MPFROM2SHORT(' ', VK_SPACE));
    ButtonClassProc(hwnd, WM_SETFOCUS, 0, MPFROMLONG(TRUE));
    ButtonClassProc(hwnd, WM_ENABLE, MPFROMLONG(TRUE), 0);
    ButtonClassProc(hwnd, WM_PAINT, 0, 0);
    // A second WM_DESTROY, or one before creation, finds no record to release; a double release
    // would upset the block count checked in the test.
    probe.mrDestroy = ButtonClassProc(hwnd, WM_DESTROY, 0, 0);
    probe.fRan = true;
}

MRESULT EXPENTRY ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The order matters: before the class procedure sees WM_CREATE no record is stored yet, and
    // after it has handled WM_DESTROY the record is already gone.
    if (msg == WM_CREATE) Poke(hwnd, g_probeBefore);
    MRESULT mr = ButtonClassProc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) Poke(hwnd, g_probeAfter);
    return mr;
}

TEST_F(Class, MessagesWithoutARecordGoToDefaultProcessing) {
    ASSERT_TRUE(WinRegisterClass(desk.hab(), "ProbeButton", ProbeProc, CS_SIZEREDRAW, 4));
    g_probeBefore = g_probeAfter = Probe{};
    HWND hwnd = WinCreateWindow(hwndOwner, "ProbeButton", "Probe", WS_VISIBLE, 10, 10, 80, 30, hwndOwner,
                                HWND_TOP, 9, nullptr, nullptr);
    ASSERT_NE(hwnd, NULLHANDLE);
    // The messages before WM_CREATE changed nothing of the record made after them.
    EXPECT_STREQ(Data(hwnd)->pszText, "Probe");
    // Poke sent red and the text "zz" before creation. The grey here and the "Probe" above show
    // that neither was kept for the later record.
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0xCCCCCCu);
    desk.pump();
    WinDestroyWindow(hwnd);
    desk.pump();
    EXPECT_EQ(cButtonBlocksLive, cLive);
    for (const Probe* p : {&g_probeBefore, &g_probeAfter}) {
        EXPECT_TRUE(p->fRan);
        // The button's own replies would be TRUE; default processing gives FALSE for these.
        EXPECT_EQ(p->mrSetColor, MRFROMLONG(FALSE));
        EXPECT_EQ(p->mrPresParam, MRFROMLONG(FALSE));
    }
    // The only posted notification would have come from a record-less release: none came.
    EXPECT_TRUE(Commands().empty()) << rec.dump();
}

}  // namespace
}  // namespace buttons_test
