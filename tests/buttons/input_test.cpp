// GradButton input against the real window manager: every row of the press table with the focus,
// the capture, the repaint and the posted notification it brings, then the cycles as a user makes
// them with the mouse and the space bar.
#include <gtest/gtest.h>

#include <string>

#include "buttonp.h"
#include "shade.h"
#include "world.h"

namespace buttons_test {
namespace {

using pm::test::How;

// Tests input at two levels. The table plants a state in a button's record, sends one message and
// checks state, focus, capture, repaint, notification and key forwarding; the Cycle tests then
// drive the pointer and keyboard so that the window manager decides which window gets what. Both
// read the message log kept by the fixture. Notifications are posted, so the queue must be pumped
// before they can be seen, while a repaint request has to be checked before a pump paints it away.
enum class Note { None, Mouse, Key };

// One row holds the situation before the message, the message itself, and the results expected
// after it.
struct InputRow {
    const char* name;
    ULONG flStyle;
    // Written straight into the record, so a row can start from a state without the input leading
    // to it. 0x01 is set while a mouse press is followed, 0x04 while the pointer is inside during
    // it, and 0x08 (GBF_KEYDOWN) while the space bar is held; 0x0D is all three.
    BYTE fbStart;
    bool fEnabled;
    bool fCaptured;  // the button holds the capture before the message
    ULONG msg;
    // Relative to the button's lower left corner, and signed, since a captured pointer can be left
    // of or below it. Inside means 0 to 99 across and 0 to 35 up: 100 and 36 are already outside.
    SHORT x, y;      // pointer messages
    USHORT fsflags;  // WM_CHAR
    USHORT usvk;     // WM_CHAR
    BYTE fbAfter;
    bool fFocus;          // the button has the focus afterwards (the owner had it before)
    bool fCaptureAfter;   // the button holds the capture afterwards
    bool fRepaint;
    Note note;
    bool fOwnerGetsChar;  // default processing handed the key on to the owner
};

constexpr USHORT kSpaceDown = KC_VIRTUALKEY | KC_SCANCODE;
// KC_PREVDOWN on a key-down marks an auto-repeat, which the button leaves to default processing.
constexpr USHORT kSpaceRepeat = KC_VIRTUALKEY | KC_SCANCODE | KC_PREVDOWN;
// A key-up carries KC_PREVDOWN too, as the key was down before it. The flag therefore means a
// repeat on key-downs alone; rejecting it everywhere would lose every release.
constexpr USHORT kSpaceUp = KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN;

// The button is 100 x 36.
const InputRow kRows[] = {
    {"down, no-push", GBS_NOPUSH, 0x00, true, false, WM_BUTTON1DOWN, 5, 5, 0, 0, 0x00, false, false, false, Note::None, false},
    {"down", 0, 0x00, true, false, WM_BUTTON1DOWN, 5, 5, 0, 0, 0x05, true, true, true, Note::None, false},
    {"down with the space bar held", 0, 0x08, true, false, WM_BUTTON1DOWN, 5, 5, 0, 0, 0x0D, true, true, true, Note::None, false},
    {"move, not tracking", 0, 0x00, true, false, WM_MOUSEMOVE, 200, 5, 0, 0, 0x00, false, false, false, Note::None, false},
    {"move inside, pressed", 0, 0x05, true, true, WM_MOUSEMOVE, 5, 5, 0, 0, 0x05, false, true, false, Note::None, false},
    {"move outside, raised", 0, 0x01, true, true, WM_MOUSEMOVE, -40, 5, 0, 0, 0x01, false, true, false, Note::None, false},
    {"move out to the left", 0, 0x05, true, true, WM_MOUSEMOVE, -1, 5, 0, 0, 0x01, false, true, true, Note::None, false},
    {"move out below", 0, 0x05, true, true, WM_MOUSEMOVE, 5, -1, 0, 0, 0x01, false, true, true, Note::None, false},
    {"move out at x = cx", 0, 0x05, true, true, WM_MOUSEMOVE, 100, 5, 0, 0, 0x01, false, true, true, Note::None, false},
    {"move out at y = cy", 0, 0x05, true, true, WM_MOUSEMOVE, 5, 36, 0, 0, 0x01, false, true, true, Note::None, false},
    {"move in at (0, 0)", 0, 0x01, true, true, WM_MOUSEMOVE, 0, 0, 0, 0, 0x05, false, true, true, Note::None, false},
    {"move in at (cx - 1, cy - 1)", 0, 0x01, true, true, WM_MOUSEMOVE, 99, 35, 0, 0, 0x05, false, true, true, Note::None, false},
    {"up, disabled", 0, 0x05, false, false, WM_BUTTON1UP, 5, 5, 0, 0, 0x05, false, false, false, Note::None, false},
    {"up outside", 0, 0x01, true, true, WM_BUTTON1UP, 150, 5, 0, 0, 0x00, false, false, true, Note::None, false},
    {"up on the left edge", 0, 0x05, true, true, WM_BUTTON1UP, 0, 20, 0, 0, 0x00, false, false, true, Note::Mouse, false},
    {"up on the bottom edge", 0, 0x05, true, true, WM_BUTTON1UP, 50, 0, 0, 0, 0x00, false, false, true, Note::Mouse, false},
    {"up inside, space held", 0, 0x0D, true, true, WM_BUTTON1UP, 99, 35, 0, 0, 0x00, false, false, true, Note::Mouse, false},
    {"up inside, press began elsewhere", 0, 0x00, true, false, WM_BUTTON1UP, 50, 20, 0, 0, 0x00, false, false, true, Note::Mouse, false},
    {"up inside, no-push", GBS_NOPUSH, 0x00, true, false, WM_BUTTON1UP, 50, 20, 0, 0, 0x00, false, false, true, Note::Mouse, false},
    {"char without KC_VIRTUALKEY", 0, 0x00, true, false, WM_CHAR, 0, 0, KC_CHAR, VK_SPACE, 0x00, false, false, false, Note::None, true},
    {"enter key", 0, 0x00, true, false, WM_CHAR, 0, 0, kSpaceDown, VK_ENTER, 0x00, false, false, false, Note::None, true},
    {"auto-repeated space", 0, 0x08, true, false, WM_CHAR, 0, 0, kSpaceRepeat, VK_SPACE, 0x08, false, false, false, Note::None, true},
    {"space down, disabled", 0, 0x00, false, false, WM_CHAR, 0, 0, kSpaceDown, VK_SPACE, 0x00, false, false, false, Note::None, true},
    {"space up, disabled", 0, 0x08, false, false, WM_CHAR, 0, 0, kSpaceUp, VK_SPACE, 0x08, false, false, false, Note::None, true},
    {"space down", 0, 0x00, true, false, WM_CHAR, 0, 0, kSpaceDown, VK_SPACE, 0x08, false, false, true, Note::None, false},
    {"space up", 0, 0x08, true, false, WM_CHAR, 0, 0, kSpaceUp, VK_SPACE, 0x00, false, false, true, Note::Key, false},
    {"space up, no key-down seen", 0, 0x00, true, false, WM_CHAR, 0, 0, kSpaceUp, VK_SPACE, 0x00, false, false, true, Note::Key, false},
    {"space up during a mouse press", 0, 0x0D, true, true, WM_CHAR, 0, 0, kSpaceUp, VK_SPACE, 0x00, false, true, true, Note::Key, false},
    {"focus", 0, 0x05, true, true, WM_SETFOCUS, 0, 0, 0, 0, 0x05, false, true, true, Note::None, false},
    {"enable", 0, 0x0D, true, false, WM_ENABLE, 0, 0, 0, 0, 0x0D, false, false, true, Note::None, false},
};

class Input : public ButtonWorld {};

TEST_F(Input, EveryRowOfThePressTable) {
    // Each row gets an id of its own, from 101 up, so a notification can be traced to its row by
    // the id in mp1.
    ULONG id = 100;
    for (const InputRow& row : kRows) {
        SCOPED_TRACE(row.name);
        HWND hwnd = Create(row.flStyle, "Row", 100, 36, ++id);
        ASSERT_NE(hwnd, NULLHANDLE);
        if (!row.fEnabled) WinEnableWindow(hwnd, FALSE);
        // The owner starts with the focus, so a button that has it afterwards must have taken it.
        // The pump then clears the paints from creation and disabling; anything invalid later
        // comes from the row's message.
        WinSetFocus(HWND_DESKTOP, hwndOwner);
        desk.pump();
        ASSERT_FALSE(Invalid(hwnd));
        // Set after the pump, so no earlier message can change the planted state.
        Data(hwnd)->fbState = row.fbStart;
        if (row.fCaptured) {
            ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, hwnd));
        }
        // Drops what the preparation logged, or its messages would be taken for results of the
        // row.
        rec.clear();

        // The focus and enable rows also take the pointer branch. With coordinates of 0 both
        // parameters are zero, which tells the button that it loses the focus or is disabled.
        MPARAM mp1 = row.msg == WM_CHAR ? MPFROMSH2CH(row.fsflags, 1, 0x39) : MPFROM2SHORT(row.x, row.y);
        MPARAM mp2 = row.msg == WM_CHAR ? MPFROM2SHORT(' ', row.usvk) : MPVOID;
        // Sent, not posted, so the message has been handled when the call returns and the state
        // can be checked at once.
        WinSendMsg(hwnd, row.msg, mp1, mp2);

        EXPECT_EQ(Data(hwnd)->fbState, row.fbAfter);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP) == hwnd, row.fFocus);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP) == hwnd, row.fCaptureAfter);
        // Must be read before the pump below, which would paint the button and make it valid
        // again.
        EXPECT_EQ(Invalid(hwnd), row.fRepaint);
        const auto chars = rec.filtered({WM_CHAR});
        EXPECT_EQ(!chars.empty() && chars.back().hwnd == hwndOwner, row.fOwnerGetsChar) << rec.dump();

        // Delivers the posted WM_COMMAND to the owner, where the log picks it up.
        desk.pump();
        const auto cmds = Commands();
        if (row.note == Note::None) {
            EXPECT_TRUE(cmds.empty()) << rec.dump();
        } else {
            ASSERT_EQ(cmds.size(), 1u) << rec.dump();
            EXPECT_EQ(cmds[0].hwnd, hwndOwner);
            EXPECT_EQ(cmds[0].how, How::Posted);
            EXPECT_EQ(cmds[0].mp1, MPFROMSHORT(id));
            EXPECT_EQ(cmds[0].mp2, row.note == Note::Mouse ? FromMouse() : FromKeyboard());
            // The low word is the source, 1 for a push button, and the high word is 1 when a
            // pointer was used. A mouse click is thus 0x00010001 and the space bar 0x00000001.
            EXPECT_EQ(LONGFROMMP(cmds[0].mp2), row.note == Note::Mouse ? 0x00010001u : 0x00000001u);
        }
        // Several rows end with the capture still held. It is given back here so that the next row
        // starts without one.
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        WinDestroyWindow(hwnd);
    }
}

// Cycles as a user makes them, through the window manager's input routing.
class Cycle : public ButtonWorld {
protected:
    void SetUp() override {
        ButtonWorld::SetUp();
        hwnd = Create(0, "Go", 100, 36, 42);
        ASSERT_NE(hwnd, NULLHANDLE);
        // With the button itself watched, the log also holds its paints and double clicks, and the
        // keys it passes on appear once for it and once for the owner.
        rec.watch(hwnd);
        desk.pump();
        // Removes the first paint, so paint counts and notification lists start from zero.
        rec.clear();
    }
    // A body pixel away from the label and the outline shows the pressed or raised gradient.
    bool Pressed() {
        desk.pump();
        const uint32_t px = desk.pixel(hwnd, 8, 30);
        const ULONG clr = Data(hwnd)->clrBase;
        // Checks that the pixel is one of the two expected shades. Without this a wrong colour
        // would simply count as raised.
        EXPECT_TRUE(px == ButtonRowColor(clr, 36, 30, TRUE) || px == ButtonRowColor(clr, 36, 30, FALSE))
            << std::hex << px;
        return px == ButtonRowColor(clr, 36, 30, TRUE);
    }
    // The point is given relative to the button and turned into desktop coordinates. It may lie
    // outside the button, as in Release(-5, -5).
    void Press(LONG x, LONG y) { const POINTL p = At(hwnd, x, y); desk.press(p.x, p.y); }
    void Move(LONG x, LONG y) { const POINTL p = At(hwnd, x, y); desk.move(p.x, p.y); }
    void Release(LONG x, LONG y) { const POINTL p = At(hwnd, x, y); desk.release(p.x, p.y); }
    // Compares the whole list of notifications since the last rec.clear(), so later calls in a
    // test repeat the earlier entries. Posted ones must have been pumped before; Pressed() does
    // that too.
    void ExpectClicks(std::initializer_list<MPARAM> mp2s) {
        std::vector<pm::test::Expect> want;
        for (MPARAM mp2 : mp2s) want.push_back(pm::test::with(pm::test::posted(WM_COMMAND), MPFROMSHORT(42), mp2));
        EXPECT_TRUE(rec.matches(want));
    }
    size_t Paints() const {
        size_t c = 0;
        // The log may hold paints of other windows, so the handle is compared.
        for (const auto& l : rec.filtered({WM_PAINT})) c += l.hwnd == hwnd;
        return c;
    }
    HWND hwnd = NULLHANDLE;
};

TEST_F(Cycle, ClickInside) {
    Press(50, 18);
    EXPECT_TRUE(Pressed());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwnd);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), hwnd);
    ExpectClicks({});
    Release(50, 18);
    EXPECT_FALSE(Pressed());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    ExpectClicks({FromMouse()});
    // The focus stays with the button.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwnd);
}

TEST_F(Cycle, OutAndBackInAndReleaseOutside) {
    Press(50, 18);
    EXPECT_TRUE(Pressed());
    Move(150, 18);  // over the owner, but the capture keeps the moves with the button
    EXPECT_FALSE(Pressed());
    Move(120, 60);
    EXPECT_FALSE(Pressed());
    // (99, 35) is the last pixel inside a 100 x 36 button, so the button goes down again; (0, -1)
    // is one row below it and raises it.
    Move(99, 35);
    EXPECT_TRUE(Pressed());
    Move(0, -1);
    EXPECT_FALSE(Pressed());
    // Released outside, the press ends without a notification, but state and capture are cleared
    // as after a click.
    Release(-5, -5);
    EXPECT_FALSE(Pressed());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(Data(hwnd)->fbState, 0);
    ExpectClicks({});
}

TEST_F(Cycle, MovesThatCrossNoEdgeAskForNoRepaint) {
    Press(50, 18);
    desk.pump();
    rec.clear();
    // All four points lie inside, the last two on the right and left edges. Pumping after each
    // move ties a stray paint to the move that caused it.
    for (LONG x : {10, 60, 99, 0}) {
        Move(x, 10);
        desk.pump();
        EXPECT_EQ(Paints(), 0u) << "moved to " << x << "\n" << rec.dump();
    }
    Move(100, 10);  // off the right edge: one repaint
    desk.pump();
    EXPECT_EQ(Paints(), 1u);
    Release(100, 10);
    desk.pump();
}

TEST_F(Cycle, NoPushButton) {
    HWND hwndStatus = Create(GBS_NOPUSH, "Red: 0", 200, 20, 2, 20, 100);
    // Gives the focus to the owner first, so the check below can tell whether the press moved it.
    WinSetFocus(HWND_DESKTOP, hwndOwner);
    desk.pump();
    const POINTL p = At(hwndStatus, 100, 10);
    desk.press(p.x, p.y);
    desk.pump();
    EXPECT_NE(WinQueryFocus(HWND_DESKTOP), hwndStatus);
    EXPECT_NE(WinQueryCapture(HWND_DESKTOP), hwndStatus);
    EXPECT_EQ(Data(hwndStatus)->fbState, 0);
    // The press was ignored, yet the release notifies: a release inside does not ask whether a
    // press came before it.
    desk.release(p.x, p.y);
    desk.pump();
    EXPECT_TRUE(rec.matches({pm::test::with(pm::test::posted(WM_COMMAND), MPFROMSHORT(2), FromMouse())}));
}

TEST_F(Cycle, ReleaseOverAButtonWhosePressBeganElsewhere) {
    // The point is well away from the button. The button gets no capture from this press, so the
    // release goes to it just because the pointer is over it.
    const POINTL pOwner = desk.to_desktop(hwndOwner, 300, 300);
    desk.press(pOwner.x, pOwner.y);
    desk.pump();
    EXPECT_NE(WinQueryCapture(HWND_DESKTOP), hwnd);
    Release(30, 10);
    desk.pump();
    ExpectClicks({FromMouse()});
    EXPECT_FALSE(Pressed());
}

TEST_F(Cycle, DoubleClick) {
    Press(50, 18);
    Release(50, 18);
    Press(50, 18);  // within the double-click time: WM_BUTTON1DBLCLK
    desk.pump();
    EXPECT_FALSE(rec.filtered({WM_BUTTON1DBLCLK}).empty()) << rec.dump();
    // The second press arrives as WM_BUTTON1DBLCLK, which does not start a press: no capture and
    // no pressed look. Its release still notifies, which makes two notifications for the double
    // click.
    EXPECT_NE(WinQueryCapture(HWND_DESKTOP), hwnd);
    EXPECT_FALSE(Pressed());
    Release(50, 18);
    desk.pump();
    ExpectClicks({FromMouse(), FromMouse()});
}

TEST_F(Cycle, SpaceBar) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    desk.key_down(VK_SPACE, ' ');
    EXPECT_TRUE(Pressed());
    // The last argument marks the key-down as an auto-repeat.
    desk.key_down(VK_SPACE, ' ', 0, true);
    desk.key_down(VK_SPACE, ' ', 0, true);
    EXPECT_TRUE(Pressed());
    // The repeats were not taken: default processing passed them on to the owner.
    std::vector<pm::test::Logged> chars;
    for (const auto& l : rec.filtered({WM_CHAR}))
        if (l.hwnd == hwndOwner) chars.push_back(l);
    // Two repeats reach the owner. The first key-down does not, because the button took it.
    EXPECT_EQ(chars.size(), 2u) << rec.dump();
    ExpectClicks({});
    desk.key_up(VK_SPACE, ' ');
    EXPECT_FALSE(Pressed());
    ExpectClicks({FromKeyboard()});
}

TEST_F(Cycle, SpaceKeyUpWithoutItsKeyDown) {
    // The key went down while the owner had the focus; the button then got the focus.
    WinSetFocus(HWND_DESKTOP, hwndOwner);
    desk.key_down(VK_SPACE, ' ');
    desk.pump();
    WinSetFocus(HWND_DESKTOP, hwnd);
    // The button's state has no key down at this point, and the release notifies all the same.
    desk.key_up(VK_SPACE, ' ');
    desk.pump();
    ExpectClicks({FromKeyboard()});
}

TEST_F(Cycle, OtherKeysPassOnToTheOwner) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    desk.key_down(VK_ENTER);
    desk.key_up(VK_ENTER);
    desk.key_down(0, 'a');
    desk.key_up(0, 'a');
    desk.pump();
    EXPECT_FALSE(Pressed());
    ExpectClicks({});
    size_t cOwner = 0;
    for (const auto& l : rec.filtered({WM_CHAR})) cOwner += l.hwnd == hwndOwner;
    // Enter and 'a' each give a key-down and a key-up, four in all. Copies logged for the button
    // are left out by the handle test above.
    EXPECT_EQ(cOwner, 4u) << rec.dump();
}

TEST_F(Cycle, MouseReleaseWhileTheSpaceBarIsHeld) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    desk.key_down(VK_SPACE, ' ');
    EXPECT_TRUE(Pressed());
    Press(50, 18);
    // The state goes from 0x08 to 0x0D with the press and to 0 with this release. The later key-up
    // still notifies, so holding both gives two notifications.
    Release(50, 18);
    EXPECT_FALSE(Pressed());  // the release cleared GBF_KEYDOWN too
    desk.key_up(VK_SPACE, ' ');
    desk.pump();
    ExpectClicks({FromMouse(), FromKeyboard()});
}

TEST_F(Cycle, SpaceReleaseDuringAMousePress) {
    Press(50, 18);
    desk.key_down(VK_SPACE, ' ');
    // The key-up clears the tracking bits as well, so the button rises although the mouse button
    // is still down.
    desk.key_up(VK_SPACE, ' ');
    EXPECT_FALSE(Pressed());
    ExpectClicks({FromKeyboard()});
    // The capture stays, but moves are no longer followed.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), hwnd);
    Move(200, 200);
    Move(50, 18);
    EXPECT_FALSE(Pressed());
    // With tracking gone the release is handled like one whose press began elsewhere: inside it
    // notifies, and it gives back the capture.
    Release(50, 18);
    desk.pump();
    ExpectClicks({FromKeyboard(), FromMouse()});
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(Cycle, FocusOnlyRepaints) {
    Press(50, 18);
    desk.pump();
    rec.clear();
    WinSetFocus(HWND_DESKTOP, hwndOwner);  // loses the focus
    // Read before Pressed(), which pumps and so paints. The same holds for the check after the
    // focus returns.
    EXPECT_TRUE(Invalid(hwnd));
    EXPECT_EQ(Data(hwnd)->fbState, 0x05);
    EXPECT_TRUE(Pressed());
    WinSetFocus(HWND_DESKTOP, hwnd);  // gains it
    EXPECT_TRUE(Invalid(hwnd));
    EXPECT_EQ(Data(hwnd)->fbState, 0x05);
    // Losing and regaining the focus leaves the capture alone, so the release below completes the
    // click.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), hwnd);
    Release(50, 18);
    desk.pump();
    ExpectClicks({FromMouse()});
}

TEST_F(Cycle, EnableDuringAPressOnlyRepaints) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    desk.key_down(VK_SPACE, ' ');
    desk.pump();
    WinEnableWindow(hwnd, FALSE);
    EXPECT_TRUE(Invalid(hwnd));
    EXPECT_EQ(Data(hwnd)->fbState, GBF_KEYDOWN);
    EXPECT_TRUE(Pressed());
    // The button has to be enabled before the key-up: a disabled one leaves the space bar to
    // default processing and would neither notify nor clear GBF_KEYDOWN.
    WinEnableWindow(hwnd, TRUE);
    EXPECT_EQ(Data(hwnd)->fbState, GBF_KEYDOWN);
    desk.key_up(VK_SPACE, ' ');
    desk.pump();
    ExpectClicks({FromKeyboard()});
}

TEST_F(Cycle, DisabledWhileTracking) {
    // The window system takes the capture from a window it disables, so the pointer is not held
    // by a button that can no longer be released; the button itself keeps its state, and the
    // release, which no disabled window gets, notifies nobody.
    Press(50, 18);
    desk.pump();
    WinEnableWindow(hwnd, FALSE);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(Data(hwnd)->fbState, 0x05);
    Release(50, 18);
    desk.pump();
    ExpectClicks({});
    rec.clear();
    const POINTL pOwner = desk.to_desktop(hwndOwner, 300, 300);
    // A click elsewhere has to reach the owner, which it could not if the button still held the
    // capture.
    desk.click(pOwner.x, pOwner.y);
    EXPECT_EQ(rec.filtered({WM_BUTTON1DOWN}).size(), 1u) << rec.dump();
    // Enabled again, the next release over it ends the press.
    WinEnableWindow(hwnd, TRUE);
    // The state was still 0x05 from before the button was disabled. This release resets it to 0,
    // so the button is raised again without a new press.
    Release(50, 18);
    desk.pump();
    EXPECT_EQ(Data(hwnd)->fbState, 0);
    EXPECT_FALSE(Pressed());
}

}  // namespace
}  // namespace buttons_test
