// The press state machine, row by row, and the ordinary cycles through it.
#include <gtest/gtest.h>

#include <string>

#include "buttonp.h"
#include "press.h"

namespace {

// Exercises ButtonPressStep, which takes a state byte, a message with its two parameters, the
// style, and the enabled and inside flags, and returns the next state, the actions to carry out
// and two flags. One test checks single transitions from a table, comparing the results as text.
// Another feeds the returned state into the next call, so that whole gestures are followed from a
// button at rest. ButtonIsSpaceKey, the filter for keyboard messages, is also called directly. No
// window is created: position and enabled state arrive as plain arguments.
MPARAM CharVk(USHORT vk) { return MPFROM2SHORT(0, vk); }

constexpr USHORT kDown = KC_VIRTUALKEY;                        // a first key-down
// Differs from a first key-down only by KC_PREVDOWN, and that bit alone makes the space bar
// ignored here.
constexpr USHORT kRepeat = KC_VIRTUALKEY | KC_PREVDOWN;        // an auto-repeat
// A release carries KC_PREVDOWN too, so that bit can mark a repeat only when KC_KEYUP is absent.
constexpr USHORT kUp = KC_VIRTUALKEY | KC_KEYUP | KC_PREVDOWN;  // a key-up

// The rows fill this by position: the inputs come first, then the four expected results from
// fbAfter on. Neighbouring BOOL fields swapped by mistake would still compile.
struct Row {
    const char* name;
    // In the table 0x01 stays set while a mouse press is tracked, 0x04 comes and goes with the
    // pointer being inside, and 0x08 marks the space bar held. A press with the key down is
    // therefore 0x08 + 0x05 = 0x0D, and moving out leaves 0x09.
    BYTE fbState;
    ULONG msg;
    USHORT fsflags;  // WM_CHAR only
    USHORT usvk;     // WM_CHAR only
    ULONG flStyle;
    // Matters for a button release and for the space bar; a WM_BUTTON1DOWN gives the same result
    // either way.
    BOOL fEnabled;
    // Decides moves and releases. A button-down row with FALSE still expects 0x05, because the
    // press itself counts as inside.
    BOOL fInside;
    BYTE fbAfter;
    // Compared as a whole, so an unexpected extra action fails the row just as a missing one does.
    ULONG flActions;
    // TRUE only where a mouse release inside notifies; a notification from the space bar expects
    // FALSE, even with the pointer inside.
    BOOL fPointer;
    // Not the opposite of having actions: a move that repaints still expects TRUE.
    BOOL fDefault;
};

constexpr ULONG kNone = 0;
constexpr ULONG kDownActions = PA_FOCUS | PA_CAPTURE | PA_REPAINT;

// One or more rows per line of the state table, with the states that matter around it.
const Row kRows[] = {
    // WM_BUTTON1DOWN
    {"down on a no-push button", 0x00, WM_BUTTON1DOWN, 0, 0, GBS_NOPUSH, TRUE, TRUE, 0x00, kNone, FALSE, TRUE},
    {"down on a no-push button keeps the key", 0x08, WM_BUTTON1DOWN, 0, 0, GBS_NOPUSH | GBS_ICON, TRUE, TRUE, 0x08, kNone, FALSE, TRUE},
    {"down", 0x00, WM_BUTTON1DOWN, 0, 0, 0, TRUE, FALSE, 0x05, kDownActions, FALSE, FALSE},
    {"down keeps the key bit", 0x08, WM_BUTTON1DOWN, 0, 0, GBS_ROUNDLEFT, TRUE, FALSE, 0x0D, kDownActions, FALSE, FALSE},
    {"down while tracking outside", 0x01, WM_BUTTON1DOWN, 0, 0, 0, TRUE, FALSE, 0x05, kDownActions, FALSE, FALSE},
    {"down reads no enabled state", 0x00, WM_BUTTON1DOWN, 0, 0, 0, FALSE, FALSE, 0x05, kDownActions, FALSE, FALSE},
    // WM_MOUSEMOVE
    {"move without tracking", 0x00, WM_MOUSEMOVE, 0, 0, 0, TRUE, TRUE, 0x00, kNone, FALSE, TRUE},
    {"move without tracking, key down", 0x08, WM_MOUSEMOVE, 0, 0, 0, TRUE, FALSE, 0x08, kNone, FALSE, TRUE},
    {"move inside while pressed", 0x05, WM_MOUSEMOVE, 0, 0, 0, TRUE, TRUE, 0x05, kNone, FALSE, TRUE},
    {"move outside while raised", 0x01, WM_MOUSEMOVE, 0, 0, 0, TRUE, FALSE, 0x01, kNone, FALSE, TRUE},
    {"move out", 0x05, WM_MOUSEMOVE, 0, 0, 0, TRUE, FALSE, 0x01, PA_REPAINT, FALSE, TRUE},
    {"move back in", 0x01, WM_MOUSEMOVE, 0, 0, 0, TRUE, TRUE, 0x05, PA_REPAINT, FALSE, TRUE},
    {"move out keeps the key bit", 0x0D, WM_MOUSEMOVE, 0, 0, 0, TRUE, FALSE, 0x09, PA_REPAINT, FALSE, TRUE},
    // WM_BUTTON1UP
    {"up on a disabled button", 0x05, WM_BUTTON1UP, 0, 0, 0, FALSE, TRUE, 0x05, kNone, FALSE, TRUE},
    {"up outside", 0x01, WM_BUTTON1UP, 0, 0, 0, TRUE, FALSE, 0x00, PA_RELEASE | PA_REPAINT, FALSE, FALSE},
    {"up inside", 0x05, WM_BUTTON1UP, 0, 0, 0, TRUE, TRUE, 0x00, PA_RELEASE | PA_NOTIFY | PA_REPAINT, TRUE, FALSE},
    {"up inside clears the key bit", 0x0D, WM_BUTTON1UP, 0, 0, 0, TRUE, TRUE, 0x00, PA_RELEASE | PA_NOTIFY | PA_REPAINT, TRUE, FALSE},
    {"up inside without a press", 0x00, WM_BUTTON1UP, 0, 0, 0, TRUE, TRUE, 0x00, PA_RELEASE | PA_NOTIFY | PA_REPAINT, TRUE, FALSE},
    {"up inside a no-push button", 0x00, WM_BUTTON1UP, 0, 0, GBS_NOPUSH, TRUE, TRUE, 0x00, PA_RELEASE | PA_NOTIFY | PA_REPAINT, TRUE, FALSE},
    // WM_CHAR: not taken
    {"char without KC_VIRTUALKEY", 0x00, WM_CHAR, KC_CHAR, VK_SPACE, 0, TRUE, FALSE, 0x00, kNone, FALSE, TRUE},
    {"char of another key", 0x00, WM_CHAR, kDown, VK_ENTER, 0, TRUE, FALSE, 0x00, kNone, FALSE, TRUE},
    {"key-up of another key", 0x08, WM_CHAR, kUp, VK_TAB, 0, TRUE, FALSE, 0x08, kNone, FALSE, TRUE},
    {"auto-repeated space", 0x08, WM_CHAR, kRepeat, VK_SPACE, 0, TRUE, FALSE, 0x08, kNone, FALSE, TRUE},
    {"space down on a disabled button", 0x00, WM_CHAR, kDown, VK_SPACE, 0, FALSE, FALSE, 0x00, kNone, FALSE, TRUE},
    {"space up on a disabled button", 0x08, WM_CHAR, kUp, VK_SPACE, 0, FALSE, FALSE, 0x08, kNone, FALSE, TRUE},
    // WM_CHAR: taken
    {"space down", 0x00, WM_CHAR, kDown, VK_SPACE, 0, TRUE, FALSE, 0x08, PA_REPAINT, FALSE, FALSE},
    {"space down with a character", 0x00, WM_CHAR, kDown | KC_CHAR | KC_SCANCODE, VK_SPACE, 0, TRUE, FALSE, 0x08, PA_REPAINT, FALSE, FALSE},
    {"space down during a mouse press", 0x05, WM_CHAR, kDown, VK_SPACE, 0, TRUE, FALSE, 0x0D, PA_REPAINT, FALSE, FALSE},
    {"space up", 0x08, WM_CHAR, kUp, VK_SPACE, 0, TRUE, FALSE, 0x00, PA_NOTIFY | PA_REPAINT, FALSE, FALSE},
    {"space up without KC_PREVDOWN", 0x08, WM_CHAR, KC_VIRTUALKEY | KC_KEYUP, VK_SPACE, 0, TRUE, FALSE, 0x00, PA_NOTIFY | PA_REPAINT, FALSE, FALSE},
    {"space up without a key-down", 0x00, WM_CHAR, kUp, VK_SPACE, 0, TRUE, FALSE, 0x00, PA_NOTIFY | PA_REPAINT, FALSE, FALSE},
    {"space up during a mouse press", 0x0D, WM_CHAR, kUp, VK_SPACE, 0, TRUE, TRUE, 0x00, PA_NOTIFY | PA_REPAINT, FALSE, FALSE},
    // WM_SETFOCUS and WM_ENABLE
    {"focus", 0x05, WM_SETFOCUS, 0, 0, 0, TRUE, FALSE, 0x05, PA_REPAINT, FALSE, FALSE},
    {"enable", 0x0D, WM_ENABLE, 0, 0, 0, FALSE, FALSE, 0x0D, PA_REPAINT, FALSE, FALSE},
    // Anything else, a double click included
    {"double click", 0x00, WM_BUTTON1DBLCLK, 0, 0, 0, TRUE, TRUE, 0x00, kNone, FALSE, TRUE},
    {"button 2", 0x05, WM_BUTTON2DOWN, 0, 0, 0, TRUE, TRUE, 0x05, kNone, FALSE, TRUE},
    {"paint", 0x08, WM_PAINT, 0, 0, 0, TRUE, TRUE, 0x08, kNone, FALSE, TRUE},
};

// Joins all four results into one string, so a single comparison covers them and a failure shows
// the complete step beside the wanted one.
std::string Describe(const PRESSSTEP& s) {
    char sz[96];
    // The casts make the arguments match %X and %u whatever the width of ULONG and BOOL; fbState
    // is promoted to int by itself.
    snprintf(sz, sizeof sz, "{fbState 0x%02X, actions 0x%02X, fPointer %u, default %u}", s.fbState,
             (unsigned)s.flActions, (unsigned)s.fPointer, (unsigned)s.fDefault);
    return sz;
}

TEST(PressStep, EveryRowOfTheTable) {
    for (const Row& row : kRows) {
        // The mouse position is the same 10, 5 in every mouse row, whether inside or outside, so
        // the expected differences can come only from fInside. For WM_CHAR the flags are the low
        // half, and the high half is filled to show that it does not disturb them.
        MPARAM mp1 = row.msg == WM_CHAR ? MPFROM2SHORT(row.fsflags, 0x0139) : MPFROM2SHORT(10, 5);
        // The low half is a space character even in the rows for other keys, so those rows fail if
        // the character is taken for the virtual key.
        MPARAM mp2 = row.msg == WM_CHAR ? MPFROM2SHORT(' ', row.usvk) : MPVOID;
        PRESSSTEP step = ButtonPressStep(row.fbState, row.msg, mp1, mp2, row.flStyle, row.fEnabled,
                                         row.fInside);
        PRESSSTEP want = {row.fbAfter, row.flActions, row.fPointer, row.fDefault};
        EXPECT_EQ(Describe(step), Describe(want)) << row.name;
    }
}

TEST(PressStep, SpaceKeyNeedsAllThreeTests) {
    // The tests on the key come before the enabled state: only a space-bar press or release
    // that a button takes makes the window procedure ask whether it is enabled.
    EXPECT_TRUE(ButtonIsSpaceKey(MPFROMSHORT(kDown), CharVk(VK_SPACE)));
    EXPECT_TRUE(ButtonIsSpaceKey(MPFROMSHORT(kUp), CharVk(VK_SPACE)));
    // Only KC_KEYUP separates this from the accepted release above.
    EXPECT_FALSE(ButtonIsSpaceKey(MPFROMSHORT(kRepeat), CharVk(VK_SPACE)));
    // Without KC_VIRTUALKEY the key code in mp2 does not count, even when it is VK_SPACE.
    EXPECT_FALSE(ButtonIsSpaceKey(MPFROMSHORT(KC_CHAR), CharVk(VK_SPACE)));
    EXPECT_FALSE(ButtonIsSpaceKey(MPFROMSHORT(kDown), CharVk(VK_ESC)));
    // The virtual key is the high half of mp2; a space character in the low half is not one.
    EXPECT_FALSE(ButtonIsSpaceKey(MPFROMSHORT(kDown | KC_CHAR), MPFROM2SHORT(VK_SPACE, 0)));
}

// A cycle: a sequence of (message, inside) steps and the state after each.
struct Step {
    ULONG msg;
    // Used for WM_CHAR only; RunCycle passes MPVOID as mp1 for other messages.
    USHORT fsflags;
    BOOL fInside;
    BYTE fbAfter;
    // Only the PA_NOTIFY bit is checked in a cycle; the other actions are covered by the table.
    BOOL fNotify;
};

// Plays the steps on an enabled button that starts at state 0. WM_CHAR steps always stand for the
// space bar, so a cycle cannot contain another key.
void RunCycle(const char* name, std::initializer_list<Step> steps, ULONG flStyle = 0) {
    BYTE fbState = 0;
    int i = 0;
    for (const Step& s : steps) {
        MPARAM mp1 = s.msg == WM_CHAR ? MPFROMSHORT(s.fsflags) : MPVOID;
        MPARAM mp2 = s.msg == WM_CHAR ? MPFROM2SHORT(0, VK_SPACE) : MPVOID;
        PRESSSTEP step = ButtonPressStep(fbState, s.msg, mp1, mp2, flStyle, TRUE, s.fInside);
        EXPECT_EQ(step.fbState, s.fbAfter) << name << ", step " << i;
        // Both sides are reduced to bool first, since the masked value is PA_NOTIFY itself and not
        // TRUE.
        EXPECT_EQ((step.flActions & PA_NOTIFY) != 0, s.fNotify != FALSE) << name << ", step " << i;
        // Carries on from the returned state, not the expected one. After a wrong step the later
        // ones may fail as well, so the first failure reported is the one to look at.
        fbState = step.fbState;
        ++i;
    }
}

TEST(PressStep, Cycles) {
    // The press and the move report nothing; the one notification comes with the release.
    RunCycle("click", {{WM_BUTTON1DOWN, 0, TRUE, 0x05, FALSE},
                       {WM_MOUSEMOVE, 0, TRUE, 0x05, FALSE},
                       {WM_BUTTON1UP, 0, TRUE, 0x00, TRUE}});
    // Leaving clears 0x04 but keeps 0x01, which is why coming back restores 0x05. The second move
    // outside changes nothing, and the release outside ends the press without notifying.
    RunCycle("out, in, release outside", {{WM_BUTTON1DOWN, 0, TRUE, 0x05, FALSE},
                                          {WM_MOUSEMOVE, 0, FALSE, 0x01, FALSE},
                                          {WM_MOUSEMOVE, 0, FALSE, 0x01, FALSE},
                                          {WM_MOUSEMOVE, 0, TRUE, 0x05, FALSE},
                                          {WM_MOUSEMOVE, 0, FALSE, 0x01, FALSE},
                                          {WM_BUTTON1UP, 0, FALSE, 0x00, FALSE}});
    // Repeats leave 0x08 alone, so holding the key down still notifies just once, at the key-up.
    RunCycle("space bar", {{WM_CHAR, kDown, FALSE, 0x08, FALSE},
                           {WM_CHAR, kRepeat, FALSE, 0x08, FALSE},
                           {WM_CHAR, kRepeat, FALSE, 0x08, FALSE},
                           {WM_CHAR, kUp, FALSE, 0x00, TRUE}});
    // A release of button 1 while the space bar is held clears the key bit; the later key-up
    // notifies again.
    RunCycle("mouse release during the space bar", {{WM_CHAR, kDown, FALSE, 0x08, FALSE},
                                                    {WM_BUTTON1DOWN, 0, TRUE, 0x0D, FALSE},
                                                    {WM_BUTTON1UP, 0, TRUE, 0x00, TRUE},
                                                    {WM_CHAR, kUp, FALSE, 0x00, TRUE}});
    // A space key-up during a mouse press ends the tracking: moves are no longer followed, and
    // the release over the button notifies again.
    RunCycle("space release during a mouse press", {{WM_BUTTON1DOWN, 0, TRUE, 0x05, FALSE},
                                                    {WM_CHAR, kDown, FALSE, 0x0D, FALSE},
                                                    {WM_CHAR, kUp, FALSE, 0x00, TRUE},
                                                    {WM_MOUSEMOVE, 0, FALSE, 0x00, FALSE},
                                                    {WM_MOUSEMOVE, 0, TRUE, 0x00, FALSE},
                                                    {WM_BUTTON1UP, 0, TRUE, 0x00, TRUE}});
    // A double click: the second press is no WM_BUTTON1DOWN, but its release notifies again.
    RunCycle("double click", {{WM_BUTTON1DOWN, 0, TRUE, 0x05, FALSE},
                              {WM_BUTTON1UP, 0, TRUE, 0x00, TRUE},
                              {WM_BUTTON1DBLCLK, 0, TRUE, 0x00, FALSE},
                              {WM_BUTTON1UP, 0, TRUE, 0x00, TRUE}});
    // The press leaves the state at 0, so the move is not tracked, yet the release inside
    // notifies: that depends on where the button is released, not on an earlier press.
    RunCycle("no-push button", {{WM_BUTTON1DOWN, 0, TRUE, 0x00, FALSE},
                                {WM_MOUSEMOVE, 0, FALSE, 0x00, FALSE},
                                {WM_BUTTON1UP, 0, TRUE, 0x00, TRUE}},
             GBS_NOPUSH);
}

}  // namespace
