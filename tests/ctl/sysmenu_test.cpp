// The system menu and the frame's keys: opening, states, choosing with the mouse and the keys,
// and closing the program.
#include <gtest/gtest.h>

#include "pm/win/testing.h"
#include "world.h"

namespace {

using namespace ctltest;
using pm::Rect;
using pm::test::Desktop;
using pm::test::Recorder;

// Opens a frame's system menu by mouse, keyboard and host request, and checks what is shown, what
// can be chosen and where focus and activation end up. The fixture finds the menu button and its
// popup once, and the tests then send input and read window state. Tests that end the program
// leave their last input queued, so that the real message loop in loop_ends() meets it. One group
// uses a bare menu window to check the item messages without a frame.
constexpr ULONG kFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;

// Holds one frame covering 200, 200 to 600, 500, the rectangle that tests compare with to show
// that nothing moved or that Restore worked.
class SysMenuTest : public ::testing::Test {
protected:
    SysMenuTest() {
        register_client(d.hab());
        frame = make_frame(kFlags, &client);
        WinSetWindowPos(frame, NULLHANDLE, 200, 200, 400, 300, SWP_MOVE | SWP_SIZE);
        d.pump();
        button = WinWindowFromID(frame, FID_SYSMENU);
        MENUITEM mi{};
        // The popup is the submenu of the button's single item. `mi` starts zeroed, so a failed
        // query leaves `popup` null, which the first test asserts against.
        WinSendMsg(button, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&mi));
        popup = mi.hwndSubMenu;
    }
    bool disabled(USHORT id) {
        // The mask limits the answer to the disabled bit, so a checked item doesn't count.
        return LONGFROMMR(WinSendMsg(popup, MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE), MPFROMSHORT(MIA_DISABLED))) != 0;
    }
    void open_by_click() {
        const POINTL p = centre(button);
        d.click(p.x, p.y);
    }
    // The popup's items are SV_CYMENU high (separators half that) under a one-line border:
    // Restore, Move, Size, Minimize, Maximize, -, Close, -, Window list.
    POINTL item_point(int text_items_above, int separators_above) {
        const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
        const Rect r = desktop_rect(popup);
        // Measures from the popup's top edge to the middle of the item. With h = 20, Close has
        // five items and one separator above it: 1 + 100 + 10 + 10 = 121. It is subtracted from y1
        // because y grows upwards.
        const LONG from_top = 1 + text_items_above * h + separators_above * (h / 2) + h / 2;
        return {r.x0 + 20, r.y1 - from_top};
    }
    // Runs the program's message loop; true when WinGetMsg ended it with FALSE.
    bool loop_ends() {
        QMSG q;
        // The bound turns a program that keeps getting messages without quitting into a false
        // result.
        for (int i = 0; i < 100000; ++i) {
            if (!WinGetMsg(d.hab(), &q, NULLHANDLE, 0, 0)) return true;
            WinDispatchMsg(d.hab(), &q);
        }
        return false;
    }
    Desktop d;
    HWND frame = NULLHANDLE, client = NULLHANDLE, button = NULLHANDLE, popup = NULLHANDLE;
};

TEST_F(SysMenuTest, AClickOpensThePopupUnderTheButtonWithoutDeactivatingTheFrame) {
    ASSERT_NE(popup, NULLHANDLE);
    EXPECT_FALSE(WinIsWindowVisible(popup));
    open_by_click();
    EXPECT_TRUE(WinIsWindowVisible(popup));
    const Rect pr = desktop_rect(popup), br = desktop_rect(button);
    EXPECT_EQ(pr.x0, br.x0);
    // The popup's top edge meets the button's bottom edge, as y1 is the upper side of a rectangle.
    EXPECT_EQ(pr.y1, br.y0);
    // Focus and activation are separate here: the popup takes the keyboard while the frame stays
    // active and its title bar highlighted.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), popup);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(WinWindowFromID(frame, FID_TITLEBAR), TBM_QUERYHILITE, nullptr, nullptr)));
}

TEST_F(SysMenuTest, ItemsAreEnabledAsTheFramesStateAllows) {
    open_by_click();
    EXPECT_TRUE(disabled(SC_RESTORE));
    EXPECT_FALSE(disabled(SC_MOVE));
    EXPECT_FALSE(disabled(SC_SIZE));
    EXPECT_FALSE(disabled(SC_MINIMIZE));
    EXPECT_FALSE(disabled(SC_MAXIMIZE));
    EXPECT_FALSE(disabled(SC_CLOSE));
    EXPECT_FALSE(disabled(SC_TASKMANAGER));
    // The popup has to be closed first, since a click on the button while it is open would close
    // it instead of opening it again.
    stroke(d, VK_ESC);
    d.pump();

    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    open_by_click();
    EXPECT_FALSE(disabled(SC_RESTORE));
    EXPECT_TRUE(disabled(SC_MOVE));
    EXPECT_TRUE(disabled(SC_SIZE));
    EXPECT_TRUE(disabled(SC_MAXIMIZE));
    EXPECT_FALSE(disabled(SC_MINIMIZE));
}

TEST_F(SysMenuTest, ADisabledItemCannotBeChosen) {
    stroke(d, VK_SPACE, ' ', KC_ALT);
    stroke(d, 0, 'r');  // Restore's mnemonic; Restore is disabled
    d.pump();
    EXPECT_TRUE(WinIsWindowVisible(popup));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(parent_rect(frame), (Rect{200, 200, 600, 500}));
    const POINTL p = item_point(0, 0);
    d.click(p.x, p.y);
    EXPECT_TRUE(WinIsWindowVisible(popup));
}

TEST_F(SysMenuTest, EscClosesThePopupAndGivesTheFocusBack) {
    stroke(d, VK_SPACE, ' ', KC_ALT);
    d.pump();
    EXPECT_TRUE(WinIsWindowVisible(popup));
    stroke(d, VK_ESC);
    d.pump();
    EXPECT_FALSE(WinIsWindowVisible(popup));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    // A capture left behind would keep sending mouse input to the hidden popup.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(SysMenuTest, APressOutsideClosesThePopupWithoutACommand) {
    Recorder rec;
    rec.watch(frame);
    open_by_click();
    // Well to the right of the frame and below it, so the press hits neither the frame nor its
    // popup.
    d.click(900, 100);
    EXPECT_FALSE(WinIsWindowVisible(popup));
    for (const auto& m : rec.log()) EXPECT_NE(m.msg, ULONG(WM_SYSCOMMAND));
    EXPECT_EQ(parent_rect(frame), (Rect{200, 200, 600, 500}));
}

TEST_F(SysMenuTest, ArrowKeysSkipDisabledItemsAndSeparatorsAndEnterChooses) {
    stroke(d, VK_SPACE, ' ', KC_ALT);   // on Move
    stroke(d, VK_DOWN);                 // Size
    stroke(d, VK_DOWN);                 // Minimize
    stroke(d, VK_DOWN);                 // Maximize
    stroke(d, VK_ENTER);
    d.pump();
    // Three steps down from Move reach Maximize only if every item between is enabled, so the
    // style also confirms the path taken.
    EXPECT_TRUE(style_of(frame) & WS_MAXIMIZED);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);

    stroke(d, VK_SPACE, ' ', KC_ALT);   // on Restore, enabled now
    stroke(d, VK_UP);                   // wraps round to Font palette
    stroke(d, VK_DOWN);                 // and back to Restore
    stroke(d, VK_ENTER);
    d.pump();
    // Restore must bring back the rectangle from before the maximize, not just clear the style.
    EXPECT_EQ(parent_rect(frame), (Rect{200, 200, 600, 500}));
}

TEST_F(SysMenuTest, AMnemonicChoosesItsItem) {
    stroke(d, VK_SPACE, ' ', KC_ALT);
    // No virtual key is given, only the character, so the item is found by its mnemonic; the
    // capital letter must match as well.
    stroke(d, 0, 'X');
    d.pump();
    EXPECT_TRUE(style_of(frame) & WS_MAXIMIZED);
    EXPECT_FALSE(WinIsWindowVisible(popup));
}

TEST_F(SysMenuTest, CloseFromTheMenuEndsTheMessageLoop) {
    Recorder rec;
    open_by_click();
    const POINTL p = item_point(5, 1);  // Close
    // click() would process the messages itself. A plain press and release leave them for
    // loop_ends(), where WinGetMsg has to return FALSE.
    d.press(p.x, p.y);
    d.release(p.x, p.y);
    EXPECT_TRUE(loop_ends());
    bool client_closed = false;
    // The close must reach the client as WM_CLOSE, not stop at the frame.
    for (const auto& m : rec.log()) client_closed |= m.hwnd == client && m.msg == WM_CLOSE;
    EXPECT_TRUE(client_closed);
}

TEST_F(SysMenuTest, AltF4EndsTheMessageLoop) {
    stroke(d, VK_F4, 0, KC_ALT);
    EXPECT_TRUE(loop_ends());
}

TEST_F(SysMenuTest, AltF4WhileThePopupIsOpenStillCloses) {
    stroke(d, VK_SPACE, ' ', KC_ALT);
    // The popup has the focus at this point, so the key arrives there and must both dismiss it and
    // still close the frame.
    stroke(d, VK_F4, 0, KC_ALT);
    EXPECT_TRUE(loop_ends());
    EXPECT_FALSE(WinIsWindowVisible(popup));
}

TEST_F(SysMenuTest, TheHostsCloseRequestEndsTheMessageLoop) {
    d.client().close_active();
    EXPECT_TRUE(loop_ends());
}

TEST_F(SysMenuTest, ASecondClickOnTheButtonClosesThePopup) {
    open_by_click();
    open_by_click();
    EXPECT_FALSE(WinIsWindowVisible(popup));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

TEST_F(SysMenuTest, DraggingFromTheButtonOntoAnItemChoosesIt) {
    const POINTL b = centre(button);
    d.press(b.x, b.y);
    // item_point() reads the popup's place on the desktop, so the press must be processed and the
    // popup opened before it is called.
    d.pump();
    const POINTL p = item_point(4, 0);  // Maximize
    d.move(p.x, p.y);
    d.release(p.x, p.y);
    d.pump();
    EXPECT_TRUE(style_of(frame) & WS_MAXIMIZED);
}

TEST(MenuItemsTest, InsertQueryAndDeleteItems) {
    Desktop d;
    const HWND menu = WinCreateWindow(HWND_DESKTOP, WC_MENU, nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(menu, NULLHANDLE);
    // `a` is appended and `b` goes in at position 0, so "Ten" moves from 0 to 1. Each insert
    // returns the position the item got, which is 0 both times.
    MENUITEM a{MIT_END, MIS_TEXT, 0, 10, NULLHANDLE, 0};
    MENUITEM b{0, MIS_TEXT, MIA_CHECKED, 20, NULLHANDLE, 0};
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&a), MPFROMP(const_cast<char*>("~Ten")))), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&b), MPFROMP(const_cast<char*>("Twenty")))), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)), 2);
    MENUITEM q{};
    ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(10, FALSE), MPFROMP(&q)));
    EXPECT_EQ(q.iPosition, 1);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(20, FALSE), MPFROMSHORT(0xFFFF))), MIA_CHECKED);
    // The low half is the mask and the high half the new values. Both bits are in the mask but
    // only MIA_DISABLED is in the values, so the check mark is cleared and the item disabled.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(20, FALSE), MPFROM2SHORT(MIA_CHECKED | MIA_DISABLED, MIA_DISABLED));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(20, FALSE), MPFROMSHORT(0xFFFF))), MIA_DISABLED);
    // The reply is the number of items left.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(20, FALSE), nullptr)), 1);
    EXPECT_FALSE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(20, FALSE), MPFROMP(&q)));
    // A null item is refused. The cast puts the negative MIT_ERROR in the same unsigned 16-bit
    // form as the extracted reply.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, nullptr, nullptr)), USHORT(MIT_ERROR));
}

TEST_F(SysMenuTest, ItemsOfTheSubmenuAreFoundFromTheButton) {
    MENUITEM q{};
    // The second half of the parameter says whether submenus are searched: with FALSE the button
    // knows only its own item, with TRUE the query reaches the popup's Close.
    EXPECT_FALSE(WinSendMsg(button, MM_QUERYITEM, MPFROM2SHORT(SC_CLOSE, FALSE), MPFROMP(&q)));
    ASSERT_TRUE(WinSendMsg(button, MM_QUERYITEM, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROMP(&q)));
    EXPECT_EQ(q.id, SC_CLOSE);
    EXPECT_TRUE(q.afStyle & MIS_SYSCOMMAND);
}

TEST_F(SysMenuTest, DestroyingTheFrameDestroysItsPopup) {
    // The popup is a top-level window and not a child of the frame, so it doesn't disappear merely
    // as part of the frame's child tree.
    WinDestroyWindow(frame);
    EXPECT_FALSE(WinIsWindow(d.hab(), popup));
}

}  // namespace
