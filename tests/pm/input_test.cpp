// Input routing, capture, double clicks, keys, focus, enabling.
#include <gtest/gtest.h>

#include "support/desktop.h"
#include "support/recorder.h"
#include "pm/host/headless/headless.h"
#include "pm/win/testing.h"

namespace pm::test {
namespace {

// Captures the pointer on a press and releases it on the release, as a push button does.
MRESULT EXPENTRY CaptureProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The press is consumed here and never reaches WinDefWindowProc. The capture begins only when
    // the press is dispatched, so a test has to pump after desk.press() before it can rely on it.
    if (msg == WM_BUTTON1DOWN) {
        WinSetCapture(HWND_DESKTOP, hwnd);
        return 0;
    }
    // The release ends the capture without checking who holds it. Messages of other kinds, and
    // other buttons, fall through to default processing.
    if (msg == WM_BUTTON1UP) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Every test starts from the same layout. top covers 0 to 199 both ways, a covers 10 to 59, and b
// covers x 100 to 149 and y 10 to 59. So desktop point (20, 20) is (10, 10) in a, and (120, 20) is
// (20, 10) in b. top is both parent and owner of a and b, which the tests of key routing and focus
// depend on.
struct InputTest : ::testing::Test {
    Desktop desk{300, 300};
    Recorder rec;
    HWND top = NULLHANDLE, a = NULLHANDLE, b = NULLHANDLE;
    void SetUp() override {
        // The classes must exist before the first WinCreateWindow that names them. Only a's class
        // takes the capture; top and b use the recorder's plain class.
        Recorder::register_class(desk.hab(), "Rec");
        Recorder::register_class(desk.hab(), "Cap", CaptureProc);
        top = WinCreateWindow(HWND_DESKTOP, "Rec", "", WS_VISIBLE, 0, 0, 200, 200, NULLHANDLE, HWND_TOP, 1, nullptr,
                              nullptr);
        a = WinCreateWindow(top, "Cap", "", WS_VISIBLE, 10, 10, 50, 50, top, HWND_TOP, 2, nullptr, nullptr);
        b = WinCreateWindow(top, "Rec", "", WS_VISIBLE, 100, 10, 50, 50, top, HWND_TOP, 3, nullptr, nullptr);
        // Messages caused by creating and showing the windows are dispatched and then dropped, so
        // that a test's log starts empty.
        desk.pump();
        rec.clear();
    }
    // Narrows an expectation to one window. The expectation comes in by value, so the caller's own
    // object is not changed.
    Expect on(Expect e, HWND h) {
        e.hwnd = h;
        return e;
    }
};

TEST_F(InputTest, CapturedPressMoveOutMoveInRelease) {
    desk.press(20, 20);
    // CaptureProc has to handle the press before the pointer leaves a, or the moves below would be
    // routed by position.
    desk.pump();
    desk.move(5, 5);      // outside a, still captured: negative coordinates in a's frame
    desk.move(130, 20);   // over b, still to a
    desk.move(30, 30);
    desk.release(30, 30);
    desk.pump();
    // A press or a release is preceded by a move to the same point, which is why the list has two
    // moves at (20, 20) near its end. Every position is relative to a's origin at (10, 10),
    // wherever the pointer is: desktop (5, 5) gives (-5, -5), and (130, 20), which lies over b,
    // gives (120, 10).
    EXPECT_TRUE(rec.matches({
        with(on(posted(WM_MOUSEMOVE), a), MPFROM2SHORT(10, 10), MPFROM2SHORT(0, 0)),
        with(on(posted(WM_BUTTON1DOWN), a), MPFROM2SHORT(10, 10), MPFROM2SHORT(0, 0)),
        with(on(posted(WM_MOUSEMOVE), a), MPFROM2SHORT(-5, -5), MPFROM2SHORT(0, 0)),
        with(on(posted(WM_MOUSEMOVE), a), MPFROM2SHORT(120, 10), MPFROM2SHORT(0, 0)),
        with(on(posted(WM_MOUSEMOVE), a), MPFROM2SHORT(20, 20), MPFROM2SHORT(0, 0)),
        with(on(posted(WM_MOUSEMOVE), a), MPFROM2SHORT(20, 20), MPFROM2SHORT(0, 0)),
        with(on(posted(WM_BUTTON1UP), a), MPFROM2SHORT(20, 20), MPFROM2SHORT(0, 0)),
    }));
    // The release went to a although capture was the only reason for the earlier routing; handling
    // it gave the capture up.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(InputTest, APressOnADisabledWindowOrInsideOneIsDropped) {
    WinEnableWindow(b, FALSE);
    desk.press(110, 20);
    desk.release(110, 20);
    desk.pump();
    EXPECT_TRUE(rec.filtered({WM_BUTTON1DOWN, WM_BUTTON1UP}).empty()) << rec.dump();
    // One move comes from the press and one from the release. Disabling a window stops its button
    // messages but not its moves.
    EXPECT_EQ(rec.filtered({WM_MOUSEMOVE}).size(), 2u) << "moves still arrive, for the pointer shape";
    rec.clear();
    // a itself stays enabled. A disabled ancestor is enough to drop the press.
    WinEnableWindow(top, FALSE);
    desk.press(20, 20);
    desk.pump();
    EXPECT_TRUE(rec.filtered({WM_BUTTON1DOWN}).empty()) << "a is inside a disabled window";
}

TEST_F(InputTest, DisablingTheCaptureWindowTakesTheCaptureBack) {
    desk.press(20, 20);
    desk.pump();
    // Without this the check after disabling could pass simply because nothing had ever been
    // captured.
    ASSERT_EQ(WinQueryCapture(HWND_DESKTOP), a);
    WinEnableWindow(a, FALSE);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    // A disabled window cannot take the capture again while it stays disabled.
    EXPECT_FALSE(WinSetCapture(HWND_DESKTOP, a));
}

TEST_F(InputTest, SecondQuickPressIsADoubleClick) {
    // gap_ms is the time from the first release to the second press, and dx is how far the pointer
    // shifts between the presses. 100 ms with a shift of 3 still pairs up; either 600 ms or a
    // shift of 10 turns the second press into a plain one.
    struct Case {
        uint32_t gap_ms;
        int32_t dx;
        ULONG second;
    } cases[] = {{100, 0, WM_BUTTON1DBLCLK}, {100, 3, WM_BUTTON1DBLCLK}, {600, 0, WM_BUTTON1DOWN}, {100, 10, WM_BUTTON1DOWN}};
    for (const Case& c : cases) {
        // Puts the previous case's last press far enough back that it cannot pair with this case's
        // first one.
        desk.advance(5000);
        rec.clear();
        desk.press(120, 20);
        desk.release(120, 20);
        desk.advance(c.gap_ms);
        desk.press(120 + c.dx, 20);
        desk.release(120 + c.dx, 20);
        desk.pump();
        // Both kinds are collected in one list, so the order of arrival is kept and a missing or
        // extra press shows up in the size.
        auto presses = rec.filtered({WM_BUTTON1DOWN, WM_BUTTON1DBLCLK});
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ(presses[0].msg, ULONG(WM_BUTTON1DOWN));
        EXPECT_EQ(presses[1].msg, c.second) << "gap " << c.gap_ms << " dx " << c.dx;
    }
}

TEST_F(InputTest, KeysCarryExactFlags) {
    WinSetFocus(HWND_DESKTOP, b);
    rec.clear();
    // One press, two automatic repeats and one release. The last argument marks a repeat.
    desk.key_down(VK_SPACE, ' ');
    desk.key_down(VK_SPACE, ' ', 0, true);
    desk.key_down(VK_SPACE, ' ', 0, true);
    desk.key_up(VK_SPACE, ' ');
    desk.pump();
    std::vector<Logged> keys;
    for (const Logged& l : rec.filtered({WM_CHAR}))
        if (l.how == How::Posted) keys.push_back(l);  // b leaves them to default, which hands them on
    ASSERT_EQ(keys.size(), 4u);
    // The flags are compared as whole values, so an extra flag fails as surely as a missing one. A
    // repeat differs from the first press only by KC_PREVDOWN, which says that the key was already
    // down.
    const USHORT first = KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR;
    const USHORT repeat = first | KC_PREVDOWN;
    // A release carries KC_PREVDOWN as well, but not KC_CHAR, since letting go of a key types
    // nothing.
    const USHORT up = KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN;
    const USHORT want[] = {first, repeat, repeat, up};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(keys[i].hwnd, b);
        EXPECT_EQ(SHORT1FROMMP(keys[i].mp1), want[i]) << i;
        EXPECT_EQ(CHAR4FROMMP(keys[i].mp1), 0x39) << "scan code";
        // The character is present in the low half of mp2 for the release too, although its flags
        // do not include KC_CHAR.
        EXPECT_EQ(SHORT1FROMMP(keys[i].mp2), ' ');
        EXPECT_EQ(SHORT2FROMMP(keys[i].mp2), VK_SPACE);
    }
}

TEST_F(InputTest, KeysLeftToDefaultTravelToTheOwner) {
    WinSetFocus(HWND_DESKTOP, b);  // b's owner is top
    rec.clear();
    desk.key_down(VK_F4, 0, KC_ALT);
    desk.pump();
    // The key is posted once, to the focus window. Default processing in b then passes it to the
    // owner as a direct call, which the recorder logs as How::Default and not as a second posted
    // message.
    EXPECT_TRUE(rec.matches({on(posted(WM_CHAR), b), on(Expect{WM_CHAR, How::Default}, top)}));
}

TEST_F(InputTest, FocusChangeOrder) {
    WinSetFocus(HWND_DESKTOP, a);
    rec.clear();
    WinSetFocus(HWND_DESKTOP, b);
    // The window losing the focus is told first. In each message mp1 names the other window and
    // mp2 says whether the receiver gains the focus. Both are sent from inside WinSetFocus, so no
    // pump is needed before checking.
    EXPECT_TRUE(rec.matches({with(on(sent(WM_SETFOCUS), a), MPFROMHWND(b), MPFROMLONG(FALSE)),
                             with(on(sent(WM_SETFOCUS), b), MPFROMHWND(a), MPFROMLONG(TRUE))}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
    // A destroyed focus window gives the focus to its nearest surviving ancestor.
    WinDestroyWindow(b);
    // The focus goes up to b's parent, not back to a, which had it before b.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), top);
}

TEST_F(InputTest, EnableSendsEnableOnlyOnAChange) {
    // a was created enabled, so this call changes nothing and must stay silent.
    WinEnableWindow(a, TRUE);
    EXPECT_TRUE(rec.filtered({WM_ENABLE}).empty());
    WinEnableWindow(a, FALSE);
    WinEnableWindow(a, FALSE);
    WinEnableWindow(a, TRUE);
    // Three calls follow the silent one, but the second FALSE repeats the state and adds nothing,
    // which leaves one message for each real change.
    EXPECT_TRUE(rec.matches({with(sent(WM_ENABLE), MPFROMLONG(FALSE), 0), with(sent(WM_ENABLE), MPFROMLONG(TRUE), 0)}));
    EXPECT_TRUE(WinIsWindowEnabled(a));
}

TEST_F(InputTest, APressActivatesItsTopLevelWindow) {
    HWND other = WinCreateWindow(HWND_DESKTOP, "Rec", "", WS_VISIBLE, 250, 250, 40, 40, NULLHANDLE, HWND_TOP, 9,
                                 nullptr, nullptr);
    // top has to be inactive before the press, or there would be no activation to observe.
    WinSetActiveWindow(HWND_DESKTOP, other);
    rec.clear();
    desk.press(120, 20);
    desk.pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), top);
    // The old window is deactivated before the new one is activated, each message naming its
    // counterpart in mp2. Both are sent before the button message reaches b, so b handles the
    // press in an already active window.
    EXPECT_TRUE(rec.matches({with(on(sent(WM_ACTIVATE), other), MPFROMLONG(FALSE), MPFROMHWND(top)),
                             with(on(sent(WM_ACTIVATE), top), MPFROMLONG(TRUE), MPFROMHWND(other)),
                             on(posted(WM_BUTTON1DOWN), b)}));
}

TEST_F(InputTest, APressInTheActiveWindowTakesTheKeyboardBackFromAMenu) {
    WinSetActiveWindow(HWND_DESKTOP, top);
    HWND menu = WinCreateWindow(HWND_DESKTOP, WC_MENU, "", WS_VISIBLE, 250, 0, 40, 40, NULLHANDLE, HWND_TOP, 9,
                                nullptr, nullptr);
    ASSERT_TRUE(menu);
    // The menu now has the focus while top stays active. A press in top therefore changes no
    // activation, and the focus has to come back by another route.
    WinSetFocus(HWND_DESKTOP, menu);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top) << "a menu never takes the activation";
    desk.press(120, 20);
    desk.pump();
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    // Only the place of the focus inside top is checked, not which window there receives it.
    EXPECT_TRUE(WinIsChild(focus, top)) << "the keys come back to the active window";
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

TEST(PointerShape, TheHostShowsTheShapeTheProgramSet) {
    Desktop desk(100, 100);
    auto& host = desk.host();
    desk.move(50, 50);  // the desktop's default processing sets the arrow
    desk.pump();
    // What the host shows is read after a frame has been produced, here and again after the shape
    // is changed below.
    desk.frame();
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    EXPECT_EQ(host.shown_pointer(), arrow);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_SIZEWE, FALSE));
    desk.frame();
    EXPECT_EQ(host.shown_pointer(), WinQuerySysPointer(HWND_DESKTOP, SPTR_SIZEWE, FALSE));
    // Rules out the two system pointers sharing a handle, which would let the checks above pass
    // without any change of shape.
    EXPECT_NE(host.shown_pointer(), arrow);
}

// Moves the focus to the window in its window word 0 when a key reaches it, as a dialog's Tab does.
MRESULT EXPENTRY FocusMoverProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Releases go to default processing, so one keystroke moves the focus once.
    if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP)) {
        WinSetFocus(HWND_DESKTOP, WinQueryWindowULong(hwnd, 0));
        // TRUE reports the key as handled. Default processing is skipped, so the key does not
        // travel on to the owner.
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Adds a fourth window that passes the focus to b on a key. The focus starts on mover, put there
// by the program and not by a key, so the cue starts out hidden.
struct FocusCueTest : InputTest {
    HWND mover = NULLHANDLE;
    void SetUp() override {
        // The base part creates top and b, which the lines below use.
        InputTest::SetUp();
        Recorder::register_class(desk.hab(), "Mover", FocusMoverProc);
        mover = WinCreateWindow(top, "Mover", "", WS_VISIBLE, 160, 150, 30, 30, top, HWND_TOP, 4, nullptr, nullptr);
        // The target must be stored before any key arrives, because FocusMoverProc reads it on
        // each press. Tests can aim the mover elsewhere by rewriting this word.
        WinSetWindowULong(mover, 0, b);
        WinSetFocus(HWND_DESKTOP, mover);
        desk.pump();
        rec.clear();
    }
    void key() {
        desk.key_down(VK_TAB, '\t');
        desk.key_up(VK_TAB, '\t');
        desk.pump();
    }
};

TEST_F(FocusCueTest, AKeyThatMovesTheFocusShowsTheCueAndThePressAfterItHidesIt) {
    // Focus moved by a program, and keys that move nothing, show no cue.
    EXPECT_FALSE(WinQueryFocusCue(HWND_DESKTOP));
    EXPECT_TRUE(rec.filtered({WM_FOCUSCUE}).empty());

    key();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
    EXPECT_TRUE(WinQueryFocusCue(HWND_DESKTOP));
    // b hears that it got the focus with the cue already on, then of the cue itself.
    const auto seen = rec.filtered({WM_SETFOCUS, WM_FOCUSCUE});
    // The first of the three is the mover losing the focus.
    ASSERT_EQ(seen.size(), 3u) << rec.dump();
    EXPECT_EQ(seen[1].hwnd, b);
    EXPECT_EQ(seen[1].msg, ULONG(WM_SETFOCUS));
    EXPECT_EQ(seen[2].hwnd, b);
    EXPECT_EQ(seen[2].msg, ULONG(WM_FOCUSCUE));
    EXPECT_EQ(LONGFROMMP(seen[2].mp1), ULONG(TRUE));

    // A program moving the focus on keeps the cue; the next press of any button hides it, and
    // the window that has the focus is told.
    WinSetFocus(HWND_DESKTOP, a);
    EXPECT_TRUE(WinQueryFocusCue(HWND_DESKTOP));
    rec.clear();
    // Button 2 is used to show that the rule is not limited to button 1. The point lies in top
    // just above the mover, which ends at y 179.
    desk.press(180, 180, 2);
    desk.release(180, 180, 2);
    desk.pump();
    EXPECT_FALSE(WinQueryFocusCue(HWND_DESKTOP));
    // Only the focus window hears of the change; top, where the press landed, does not.
    const auto off = rec.filtered({WM_FOCUSCUE});
    ASSERT_EQ(off.size(), 1u) << rec.dump();
    EXPECT_EQ(off[0].hwnd, a);
    EXPECT_EQ(LONGFROMMP(off[0].mp1), ULONG(FALSE));

    // A key that sets the focus where it already is shows the cue too.
    WinSetWindowULong(mover, 0, mover);
    WinSetFocus(HWND_DESKTOP, mover);
    // The mover's target is now the mover itself, so the key calls WinSetFocus without changing
    // the focus.
    key();
    EXPECT_TRUE(WinQueryFocusCue(HWND_DESKTOP));
}

TEST_F(FocusCueTest, AKeyForADisabledWindowGoesToItsNearestEnabledAncestor) {
    WinEnableWindow(top, TRUE);
    const HWND inner = WinCreateWindow(mover, "Rec", "", WS_VISIBLE, 0, 0, 10, 10, mover, HWND_TOP, 5, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, inner);
    WinEnableWindow(inner, FALSE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), inner);  // a disabled window keeps the focus
    rec.clear();
    key();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);       // the mover took the key and moved it on
    // Checks that neither the press nor the release was delivered to the disabled window.
    for (const Logged& l : rec.filtered({WM_CHAR})) EXPECT_NE(l.hwnd, inner) << rec.dump();

    // Inside a disabled top-level window the key is dropped.
    WinSetFocus(HWND_DESKTOP, mover);
    // The mover itself is still enabled, yet top above it is not, so the search for an enabled
    // window must not stop at the mover.
    WinEnableWindow(top, FALSE);
    rec.clear();
    key();
    EXPECT_TRUE(rec.filtered({WM_CHAR}).empty()) << rec.dump();
    // The mover never saw the key; had it done so, the focus would now be on b.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), mover);
}

}  // namespace
}  // namespace pm::test
