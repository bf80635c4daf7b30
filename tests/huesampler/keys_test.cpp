// The client's keys: the focus among the buttons by Tab, Shift+Tab and the arrows, the focus cue
// that only keyboard users see, and the buttons as mouse users see them.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "huesampler/hsapp.h"
#include "pm/host/headless/headless.h"
#include "pm/host/headless/script.h"
#include "shade.h"
#include "support/desktop.h"

namespace {

// Letters are matched by their character and Tab, the arrows and Insert by their virtual key, so
// the rows for Ctrl+C carry a vk of 0. Modifiers count as much as the key: Insert copies with
// Ctrl, pastes with Shift and does nothing with both. Space, Enter and Alt+F4 must give KA_NONE,
// which leaves them to whoever else handles them.
TEST(ClientKeyAction, TheKeysTheClientTakes) {
    struct Case {
        USHORT fs, ch, vk;
        ULONG ulAction;
    } const cases[] = {
        {KC_VIRTUALKEY | KC_CHAR, '\t', VK_TAB, KA_NEXT},
        {KC_VIRTUALKEY | KC_CHAR | KC_SHIFT, '\t', VK_BACKTAB, KA_PREV},
        {KC_VIRTUALKEY | KC_SHIFT, 0, VK_TAB, KA_PREV},
        {KC_VIRTUALKEY | KC_CTRL, '\t', VK_TAB, KA_NONE},
        {KC_VIRTUALKEY | KC_ALT, '\t', VK_TAB, KA_NONE},
        {KC_VIRTUALKEY, 0, VK_RIGHT, KA_NEXT},
        {KC_VIRTUALKEY, 0, VK_DOWN, KA_NEXT},
        {KC_VIRTUALKEY, 0, VK_LEFT, KA_PREV},
        {KC_VIRTUALKEY, 0, VK_UP, KA_PREV},
        {KC_VIRTUALKEY | KC_SHIFT, 0, VK_UP, KA_NONE},
        {KC_VIRTUALKEY | KC_KEYUP | KC_PREVDOWN, 0, VK_LEFT, KA_PREV},  // both halves are taken
        {KC_CHAR | KC_CTRL, 'c', 0, KA_COPY},
        {KC_CHAR | KC_CTRL, 'C', 0, KA_COPY},
        {KC_KEYUP | KC_CTRL, 'c', 0, KA_COPY},
        {KC_VIRTUALKEY | KC_CTRL, 0, VK_INSERT, KA_COPY},
        {KC_CHAR | KC_CTRL, 'v', 0, KA_PASTE},
        {KC_VIRTUALKEY | KC_SHIFT, 0, VK_INSERT, KA_PASTE},
        {KC_VIRTUALKEY | KC_CTRL | KC_SHIFT, 0, VK_INSERT, KA_NONE},
        {KC_CHAR | KC_CTRL | KC_ALT, 'v', 0, KA_NONE},
        {KC_CHAR, 'v', 0, KA_NONE},
        {KC_CHAR | KC_CTRL, 'x', 0, KA_NONE},
        {KC_VIRTUALKEY | KC_CHAR, ' ', VK_SPACE, KA_NONE},
        {KC_VIRTUALKEY | KC_CHAR, '\r', VK_NEWLINE, KA_NONE},
        {KC_VIRTUALKEY | KC_ALT, 0, VK_F4, KA_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientKeyAction(c.fs, c.ch, c.vk), c.ulAction)
            << "fs " << c.fs << " ch " << c.ch << " vk " << c.vk;
}

// Reading order is not the order of the ids: the six step buttons come first, then shrink and
// grow, whose ids are lower, then About. A change that walks the ids by plus or minus one would
// break the rows around IDB_BLUEUP and IDB_SHRINK.
TEST(FocusStep, ReadingOrderWrapsAndSkipsDisabledStops) {
    BOOL afAll[CBUTTONS], afSome[CBUTTONS], afNone[CBUTTONS] = {};
    for (int i = 0; i < CBUTTONS; ++i) {
        // IDB_STATUS is marked enabled here too, so the wrapping rows prove that the step passes
        // over it for what it is and not for its state.
        afAll[i] = TRUE;
        // With the first two stops off, a step forward from nowhere has to skip both and reach
        // green down, and a step back from green down has to skip both and wrap to About.
        afSome[i] = i != IDB_REDUP && i != IDB_SHRINK && i != IDB_REDDOWN;
    }
    struct Case {
        const BOOL* af;
        // An idFrom of -1 means that nothing has the focus: forward then starts at the first stop
        // and backward at the last. An idWant of -1 means that no stop is enabled.
        LONG idFrom, lDir, idWant;
    } const cases[] = {
        {afAll, -1, 1, IDB_REDDOWN},       {afAll, -1, -1, IDB_ABOUT},
        {afAll, IDB_REDDOWN, 1, IDB_REDUP}, {afAll, IDB_BLUEUP, 1, IDB_SHRINK},
        {afAll, IDB_GROW, 1, IDB_ABOUT},    {afAll, IDB_ABOUT, 1, IDB_REDDOWN},
        {afAll, IDB_REDDOWN, -1, IDB_ABOUT}, {afAll, IDB_SHRINK, -1, IDB_BLUEUP},
        {afAll, IDB_STATUS, 1, IDB_REDDOWN},  // the status bar is no stop
        {afSome, -1, 1, IDB_GREENDOWN},    {afSome, IDB_BLUEUP, 1, IDB_GROW},
        {afSome, IDB_GREENDOWN, -1, IDB_ABOUT}, {afSome, IDB_REDUP, 1, IDB_GREENDOWN},
        {afNone, -1, 1, -1},               {afNone, IDB_ABOUT, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusStep(c.idFrom, c.lDir, c.af), c.idWant) << "from " << c.idFrom << " dir " << c.lDir;
}

// Fixture with a fresh main window for each test. Tests send input through the desktop d and then
// read back focus, status text and pixels, so queued messages have to be pumped before a result is
// looked at.
class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = CreateHueSamplerWindow(d.hab(), &m_client);
        ASSERT_NE(m_frame, NULLHANDLE);
        // Handles what the creation left in the queue, so that a test starts from a settled
        // window.
        d.pump();
    }
    void TearDown() override {
        // The check lets a test close the window itself without a second destroy here.
        if (WinIsWindow(d.hab(), m_frame))
            WinDestroyWindow(m_frame);
    }

    // The buttons and the status bar are children of the client, not of the frame, so the lookup
    // has to start at m_client.
    HWND button(USHORT id) const { return WinWindowFromID(m_client, id); }

    // The id of the focused button; -1 when no button has the focus.
    LONG focused() const {
        const HWND hwnd = WinQueryFocus(HWND_DESKTOP);
        for (USHORT id = 0; id < CBUTTONS; ++id)
            if (hwnd == button(id)) return id;
        return -1;
    }

    std::string status() const {
        // Zero-filled, so a failed query reads as an empty string. The longest status, with three
        // values of 255, has 29 characters and fits easily.
        char buf[64] = {};
        WinQueryWindowText(button(IDB_STATUS), sizeof buf, buf);
        return buf;
    }

    // Strokes the keys named as the headless script names them, each down and up.
    void strokes(const std::string& names) {
        std::istringstream in(names);
        for (std::string name; in >> name;) {
            const std::optional<pm::KeySpec> k = pm::parse_key(name);
            // A fatal assertion in a helper leaves just the helper: after a misspelt name the
            // remaining keys are not sent, but the calling test runs on with its own checks.
            ASSERT_TRUE(k) << name;
            d.key_down(k->vk, k->ch, k->modifiers);
            d.key_up(k->vk, k->ch, k->modifiers);
            // Pumped after each key, because the next one has to meet the focus and the enabled
            // states that this one produced.
            d.pump();
        }
    }

    void click(HWND hwnd) {
        // A window's own rectangle starts at 0, 0, so xRight and yTop are its width and height,
        // and half of each is its centre.
        RECTL rcl;
        WinQueryWindowRect(hwnd, &rcl);
        const POINTL p = d.to_desktop(hwnd, rcl.xRight / 2, rcl.yTop / 2);
        d.advance(1000);
        d.click(p.x, p.y);
    }

    // Takes the rows from the bottom up, each from left to right. Two snapshots are equal only if
    // the window also kept its pixel count, since the vectors would otherwise differ in length.
    std::vector<uint32_t> pixels(HWND hwnd) {
        d.pump();
        RECTL rcl;
        WinQueryWindowRect(hwnd, &rcl);
        std::vector<uint32_t> px;
        for (LONG y = 0; y < rcl.yTop; ++y)
            for (LONG x = 0; x < rcl.xRight; ++x) px.push_back(d.pixel(hwnd, x, y));
        return px;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so d.hab() is valid in
    // both.
    pm::test::Desktop d;
    HWND m_frame = NULLHANDLE;
    HWND m_client = NULLHANDLE;
};

// One row of the focus table: a start colour, the keys to stroke and what must hold afterwards.
// The start colour matters because it decides which step buttons are disabled and so skipped.
struct KeySequence {
    ULONG rgbStart;      // the colour before the keys, set as a paste would
    const char* keys;
    LONG idFocus;        // the focused button afterwards, -1 for none
    const char* status;
};

// Makes a failing row print its colour and keys in place of raw bytes.
std::ostream& operator<<(std::ostream& os, const KeySequence& k) {
    char rgb[16];
    std::snprintf(rgb, sizeof rgb, "%06X", unsigned(k.rgbStart));
    return os << "{" << rgb << ": " << k.keys << "}";
}

class KeySequences : public Keys, public ::testing::WithParamInterface<KeySequence> {};

TEST_P(KeySequences, MoveTheFocusInReadingOrder) {
    const KeySequence& k = GetParam();
    // The window already starts with this colour, so those rows run without any colour change
    // before the keys.
    if (k.rgbStart != 0x00CCCCCC)
        ClientSetColor(m_client, k.rgbStart);
    d.pump();
    // The expected stops are counted from no focus at all; with a button focused beforehand, each
    // row would be off by some steps.
    ASSERT_EQ(focused(), -1) << "nothing has the focus at start";
    strokes(k.keys);
    EXPECT_EQ(focused(), k.idFocus);
    EXPECT_EQ(status(), k.status);
    // The cue has to be on exactly when a button ended up with the focus: "ctrl+tab a enter"
    // focuses nothing and so must not turn it on.
    EXPECT_EQ(WinQueryFocusCue(HWND_DESKTOP) != FALSE, k.idFocus >= 0);
}

// The start colour in decimal: CC is 204.
const char* const kStart = "Red: 204 Green: 204 Blue: 204";

// There are nine stops, so the tenth Tab is back on red down. With red at 0 there are eight, and
// eight steps back end on red up, the first one left. In the row from 0x00FECCCC, Space raises red
// from 254 to 255, which disables the focused red up, and the focus goes on to green down.
INSTANTIATE_TEST_SUITE_P(Client, KeySequences, ::testing::Values(
    KeySequence{0x00CCCCCC, "tab", IDB_REDDOWN, kStart},
    KeySequence{0x00CCCCCC, "tab tab", IDB_REDUP, kStart},
    KeySequence{0x00CCCCCC, "shift+tab", IDB_ABOUT, kStart},
    KeySequence{0x00CCCCCC, "tab shift+tab shift+tab", IDB_GROW, kStart},
    KeySequence{0x00CCCCCC, "tab tab tab tab tab tab tab", IDB_SHRINK, kStart},
    KeySequence{0x00CCCCCC, "tab tab tab tab tab tab tab tab tab", IDB_ABOUT, kStart},
    KeySequence{0x00CCCCCC, "tab tab tab tab tab tab tab tab tab tab", IDB_REDDOWN, kStart},
    KeySequence{0x00CCCCCC, "right right down", IDB_GREENDOWN, kStart},
    KeySequence{0x00CCCCCC, "up", IDB_ABOUT, kStart},
    KeySequence{0x00CCCCCC, "tab left up", IDB_GROW, kStart},
    KeySequence{0x00CCCCCC, "tab tab space", IDB_REDUP, "Red: 205 Green: 204 Blue: 204"},
    KeySequence{0x00CCCCCC, "ctrl+tab a enter", -1, kStart},
    // Disabled buttons are skipped: red ">" at 255, red "<" at 0.
    KeySequence{0x00FFCCCC, "tab tab", IDB_GREENDOWN, "Red: 255 Green: 204 Blue: 204"},
    KeySequence{0x00FFCCCC, "tab tab shift+tab", IDB_REDDOWN, "Red: 255 Green: 204 Blue: 204"},
    KeySequence{0x0000CCCC, "tab", IDB_REDUP, "Red: 0 Green: 204 Blue: 204"},
    KeySequence{0x0000CCCC, "shift+tab shift+tab shift+tab shift+tab shift+tab shift+tab shift+tab shift+tab",
                IDB_REDUP, "Red: 0 Green: 204 Blue: 204"},
    // A button that its own press disables hands the focus on to the next stop.
    KeySequence{0x00FECCCC, "tab tab space", IDB_GREENDOWN, "Red: 255 Green: 204 Blue: 204"},
    KeySequence{0x00CCCCFE, "up up up up space", IDB_SHRINK, "Red: 204 Green: 204 Blue: 255"},
    KeySequence{0x00CC01CC, "tab tab tab space", IDB_GREENUP, "Red: 204 Green: 0 Blue: 204"},
    KeySequence{0x00CC01CC, "tab tab tab space shift+tab", IDB_REDUP, "Red: 204 Green: 0 Blue: 204"}));

TEST_F(Keys, TheShrinkButtonHandsTheFocusOnWhenTheClientGetsTooSmall) {
    strokes("tab tab tab tab tab tab tab");
    ASSERT_EQ(focused(), IDB_SHRINK);
    // The limit turns a button that never gets disabled into a failure at the next assertion
    // instead of an endless loop.
    for (int i = 0; i < 200 && WinIsWindowEnabled(button(IDB_SHRINK)); ++i)
        strokes("space");
    ASSERT_FALSE(WinIsWindowEnabled(button(IDB_SHRINK)));
    EXPECT_EQ(focused(), IDB_GROW);
    // Going back from grow has to pass over the disabled shrink button and reach blue up.
    strokes("shift+tab");
    EXPECT_EQ(focused(), IDB_BLUEUP);
}

TEST_F(Keys, TheCueShowsForTheKeyboardAndGoesAtTheNextClick) {
    std::vector<std::vector<uint32_t>> before;
    // Taken before the first key, while no button has the focus or the cue. The index is the id,
    // which the comparisons below rely on.
    for (USHORT id = 0; id < CBUTTONS; ++id) before.push_back(pixels(button(id)));

    strokes("tab");
    for (USHORT id = 0; id < CBUTTONS; ++id) {
        if (id == IDB_REDDOWN)
            EXPECT_NE(pixels(button(id)), before[id]) << "no cue on red <";
        else
            EXPECT_EQ(pixels(button(id)), before[id]) << "button " << id;
    }
    // Its dots start in the corner two pixels in from the outline.
    EXPECT_EQ(d.pixel(button(IDB_REDDOWN), 2, 2), 0x000000u);
    // The dots alternate: the pixel next to the corner stays clear, and the one two rows further
    // is black again.
    EXPECT_NE(d.pixel(button(IDB_REDDOWN), 3, 2), 0x000000u);
    EXPECT_EQ(d.pixel(button(IDB_REDDOWN), 2, 4), 0x000000u);

    // A click on the client's background leaves the focus where it is, and hides the cue.
    const POINTL p = d.to_desktop(m_client, 2, 200);
    d.click(p.x, p.y);
    EXPECT_EQ(focused(), IDB_REDDOWN);
    // The focus is still on this button, so equal pixels show that focus without the cue leaves no
    // mark.
    EXPECT_EQ(pixels(button(IDB_REDDOWN)), before[IDB_REDDOWN]);
}

// Every stop, clicked with the mouse after the keyboard had shown the cue elsewhere, looks exactly
// as it did before anything had the focus.
class MouseClicks : public Keys, public ::testing::WithParamInterface<USHORT> {};

// Also guards the order of events: the snapshot has to come before the keys, or it could contain
// the cue that the click is meant to remove.
TEST_P(MouseClicks, LeaveEveryPixelAsItWas) {
    const USHORT id = GetParam();
    const std::vector<uint32_t> before = pixels(button(id));
    // Two steps back put the focus and the cue on grow. In the row for grow itself, the click
    // therefore lands on the button showing the cue and has to clear it.
    strokes("shift+tab shift+tab");
    ASSERT_TRUE(WinQueryFocusCue(HWND_DESKTOP));
    if (id == IDB_ABOUT) {
        // Set up before the click, because About opens a dialog that must be answered while the
        // click is being handled. The callback checks that OK has the focus without a cue, then
        // presses it at its centre.
        d.at_idle([&] {
            const HWND hwndOk = WinQueryFocus(HWND_DESKTOP);
            EXPECT_EQ(WinQueryWindowUShort(hwndOk, QWS_ID), DID_OK);
            EXPECT_FALSE(WinQueryFocusCue(HWND_DESKTOP));
            RECTL rcl;
            WinQueryWindowRect(hwndOk, &rcl);
            const POINTL p = d.to_desktop(hwndOk, rcl.xRight / 2, rcl.yTop / 2);
            d.press(p.x, p.y);
            d.release(p.x, p.y);
        });
    }
    click(button(id));
    // For About this also shows that the focus comes back from the dialog to the button that
    // opened it.
    EXPECT_EQ(focused(), LONG(id));
    EXPECT_FALSE(WinQueryFocusCue(HWND_DESKTOP));
    EXPECT_EQ(pixels(button(id)), before);
}

// The nine stops; the status bar is left out because it never takes the focus.
INSTANTIATE_TEST_SUITE_P(Client, MouseClicks,
                         ::testing::Values(USHORT(IDB_REDDOWN), USHORT(IDB_REDUP), USHORT(IDB_GREENDOWN),
                                           USHORT(IDB_GREENUP), USHORT(IDB_BLUEDOWN), USHORT(IDB_BLUEUP),
                                           USHORT(IDB_SHRINK), USHORT(IDB_GROW), USHORT(IDB_ABOUT)));

// Copy and paste through the headless host's clipboard.
class Clipboard : public Keys {
protected:
    pm::HeadlessHost& host() { return d.host(); }
    int alarms() { return d.host().alarms(); }
    // The enabled states of the six step buttons, "<><><>" style: '-' for a disabled one.
    std::string steps() const {
        std::string out;
        // Relies on the six ids being consecutive, with the down buttons odd and the up buttons
        // even. Red at 255 gives "<-<><>".
        for (USHORT id = IDB_REDDOWN; id <= IDB_BLUEUP; ++id)
            out += WinIsWindowEnabled(button(id)) ? (id % 2 ? '<' : '>') : '-';
        return out;
    }
    // About shows rgb: the gradient of a middle row, between its rounded ends and left of its label.
    uint32_t about_pixel() {
        d.pump();
        RECTL rcl;
        WinQueryWindowRect(button(IDB_ABOUT), &rcl);
        // With a height of 20 this is x 11, y 10: one pixel past a rounded end of radius 10.
        return d.pixel(button(IDB_ABOUT), rcl.yTop / 2 + 1, rcl.yTop / 2);
    }
    // Has to use the same height and row as about_pixel, since the gradient gives different rows
    // different colours.
    uint32_t about_should_be(ULONG rgb) {
        RECTL rcl;
        WinQueryWindowRect(button(IDB_ABOUT), &rcl);
        return ButtonRowColor(rgb, rcl.yTop, rcl.yTop / 2, FALSE);
    }
};

// Both copy keys are tried, with a step in between, so the second text cannot be left over from
// the first: red goes from 204 to 205, which is CD.
TEST_F(Clipboard, CopyPutsTheCurrentColourAsHexText) {
    strokes("ctrl+c");
    EXPECT_EQ(host().clipboard_text().value_or("<none>"), "#CCCCCC");
    strokes("tab tab space ctrl+insert");
    EXPECT_EQ(host().clipboard_text().value_or("<none>"), "#CDCCCC");
    EXPECT_EQ(focused(), IDB_REDUP);  // copying moves nothing
    EXPECT_EQ(alarms(), 0);

    // A clipboard that cannot be had sounds the alarm and keeps its text.
    ASSERT_TRUE(WinOpenClipbrd(d.hab()));
    // The test itself holds the clipboard open here, so the client's own attempt to open it fails.
    strokes("ctrl+c");
    EXPECT_EQ(alarms(), 1);
    WinCloseClipbrd(d.hab());
    EXPECT_EQ(host().clipboard_text().value_or("<none>"), "#CDCCCC");
}

// Another program's text is asked for and not waited on: Ctrl+V changes nothing until its answer
// is in, more Ctrl+V meanwhile ask nothing more, and the answer is pasted once it comes; a
// program that answers nothing sounds the alarm then.
TEST_F(Clipboard, APasteWaitsForAnotherProgramsAnswerWithoutAskingAgain) {
    const std::string before = status();
    host().hold_clipboard_elsewhere();
    strokes("ctrl+v ctrl+v shift+insert ctrl+v");
    EXPECT_EQ(host().clipboard_requests(), 1);
    EXPECT_EQ(status(), before);
    EXPECT_EQ(alarms(), 0);
    host().answer_clipboard("#102030");
    d.pump();
    EXPECT_EQ(status(), "Red: 16 Green: 32 Blue: 48");
    EXPECT_EQ(alarms(), 0);

    host().hold_clipboard_elsewhere();
    strokes("ctrl+v");
    EXPECT_EQ(host().clipboard_requests(), 2);
    host().answer_clipboard(std::nullopt);
    d.pump();
    EXPECT_EQ(status(), "Red: 16 Green: 32 Blue: 48");
    EXPECT_EQ(alarms(), 1);
}

// One clipboard text and its outcome. When status is null, steps is not read: the test compares
// with the state before the paste instead.
struct Pasted {
    std::string text;
    const char* status;   // null: refused, nothing changes and the alarm sounds
    const char* steps;
};

class Pastes : public Clipboard, public ::testing::WithParamInterface<Pasted> {};

// Starting with red up disabled makes both outcomes visible: a good paste must work out the
// enabled states anew, and a refused one must leave that odd state alone.
TEST_P(Pastes, SetTheColourAsTheButtonsWouldOrChangeNothing) {
    const Pasted& p = GetParam();
    // From a state the buttons made: red at 255, its ">" disabled.
    ClientSetColor(m_client, 0x00FFCCCC);
    d.pump();
    ASSERT_EQ(steps(), "<-<><>");
    const std::string statusBefore = status();
    const uint32_t aboutBefore = about_pixel();

    // Put on the clipboard through the host, so the text does not depend on the client's own copy.
    host().set_clipboard_text(p.text);
    strokes("tab ctrl+v");
    if (!p.status) {
        // Exactly one alarm, although the key goes down and up and ClientKeyAction gives KA_PASTE
        // for both halves.
        EXPECT_EQ(alarms(), 1);
        EXPECT_EQ(status(), statusBefore);
        EXPECT_EQ(steps(), "<-<><>");
        EXPECT_EQ(about_pixel(), aboutBefore);
        return;
    }
    EXPECT_EQ(alarms(), 0);
    EXPECT_EQ(status(), p.status);
    EXPECT_EQ(steps(), p.steps);
    ULONG rgb = 0;
    // The parser supplies the colour for the pixel check, while the status column holds the values
    // written out by hand, so a parser error would still be caught there.
    ASSERT_TRUE(ParseColorText(p.text.c_str(), &rgb));
    EXPECT_EQ(about_pixel(), about_should_be(rgb));
    // The clipboard keeps what was pasted from it.
    EXPECT_EQ(host().clipboard_text().value_or(""), p.text);
}

INSTANTIATE_TEST_SUITE_P(Client, Pastes, ::testing::Values(
    Pasted{"#FF8000", "Red: 255 Green: 128 Blue: 0", "<-<>->"},
    Pasted{"#000", "Red: 0 Green: 0 Blue: 0", "->->->"},
    Pasted{"#fff", "Red: 255 Green: 255 Blue: 255", "<-<-<-"},
    Pasted{"rgb(18, 52, 86)\n", "Red: 18 Green: 52 Blue: 86", "<><><>"},
    Pasted{"1 254 255", "Red: 1 Green: 254 Blue: 255", "<><><-"},
    Pasted{"256 0 0", nullptr, nullptr},
    Pasted{"rgb(1, 2, 300)", nullptr, nullptr},
    Pasted{"#12345", nullptr, nullptr},
    Pasted{"hello", nullptr, nullptr},
    Pasted{"", nullptr, nullptr},
    // A NUL inside: no zero-terminated text says it whole, so it is refused as a whole.
    Pasted{std::string("#FF0000\0#00FF00", 15), nullptr, nullptr},
    Pasted{std::string(200000, '1'), nullptr, nullptr},
    Pasted{std::string(CLIP_MAXTEXT + 1, ' ') + "#123456", nullptr, nullptr}));

// Red down has the focus when the paste sets red to 0 and disables it, so the focus moves to red
// up, as it does after a button's own press.
TEST_F(Clipboard, ShiftInsertPastesAndAFocusedButtonThatPasteDisablesHandsTheFocusOn) {
    strokes("tab");
    ASSERT_EQ(focused(), IDB_REDDOWN);
    host().set_clipboard_text("0 0 0");
    strokes("shift+insert");
    EXPECT_EQ(status(), "Red: 0 Green: 0 Blue: 0");
    EXPECT_EQ(steps(), "->->->");
    EXPECT_EQ(focused(), IDB_REDUP);
    // And back: every down button is enabled again.
    host().set_clipboard_text("#808080");
    // With 128 in each channel no value is at an end, so all six step buttons have to come back.
    strokes("ctrl+v");
    EXPECT_EQ(steps(), "<><><>");
    EXPECT_EQ(alarms(), 0);
}

}  // namespace
