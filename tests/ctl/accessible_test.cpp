// The accessible tree of the window system's classes: role, name and states per class and
// style, extents on the screen, the action "click", and the program's accessibility calls.
#include <gtest/gtest.h>

#include "pm/a11y/tree.h"
#include "pm/win/accessible.h"
#include "pm/win/system.h"
#include "world.h"

namespace {

using namespace ctltest;
using pm::a11y::Role;
using pm::test::Desktop;
using pm::test::Recorder;
namespace a11y = pm::a11y;

pm::a11y::Tree tree() { return pm::accessible_tree(*pm::System::current()); }

class AccessibleTest : public ::testing::Test {
protected:
    AccessibleTest() {
        register_client(d.hab());
        frame = make_frame(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER, &client, "Main");
        WinSetWindowPos(frame, NULLHANDLE, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
        d.pump();
    }
    HWND child(PCSZ cls, PCSZ text, ULONG style, USHORT id) {
        return WinCreateWindow(client, cls, text, style, 10, 10 + 20 * id, 80, 18, client, HWND_BOTTOM, id, nullptr,
                               nullptr);
    }
    Desktop d;
    Recorder rec;
    HWND frame = NULLHANDLE, client = NULLHANDLE;
};

TEST_F(AccessibleTest, RoleNameAndStatesFollowClassAndStyle) {
    const HWND push = child(WC_BUTTON, "Push", WS_VISIBLE | BS_PUSHBUTTON, 1);
    const HWND def = child(WC_BUTTON, "Go", WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT, 2);
    const HWND off = child(WC_BUTTON, "Off", WS_VISIBLE | WS_DISABLED, 3);
    const HWND label = child(WC_STATIC, "Label", WS_VISIBLE | SS_TEXT, 4);
    const HWND icon = child(WC_STATIC, "#100", WS_VISIBLE | SS_ICON, 5);
    const HWND rect = child(WC_STATIC, "", WS_VISIBLE | SS_FGNDRECT, 6);
    const HWND named = child(kClient, "x", WS_VISIBLE, 7);
    const HWND status = child(kClient, "Ready", WS_VISIBLE, 8);
    WinSetAccessibleName(named, "Named panel");
    WinSetAccessibleRole(status, ACCR_STATUSBAR);
    HWND dialog_client = NULLHANDLE;
    const HWND dialog = make_frame(FCF_DLGBORDER, &dialog_client, "", WS_VISIBLE | FS_DLGBORDER);
    WinSetFocus(HWND_DESKTOP, push);
    d.pump();

    using namespace pm::a11y;
    struct Case {
        const char* what;
        HWND hwnd;
        Role role;
        const char* name;
        uint32_t has;
        uint32_t lacks;
        bool click;
    };
    const uint32_t on = kEnabled | kSensitive | kShowing | kVisible;
    const Case cases[] = {
        {"frame", frame, Role::Frame, "Main", on | kActive, kFocusable, false},
        {"client", client, Role::Panel, "", on, kFocusable | kFocused, false},
        {"push button", push, Role::PushButton, "Push", on | kFocusable | kFocused, kDefault | kPressed, true},
        {"default push button", def, Role::PushButton, "Go", on | kFocusable | kDefault, kFocused, true},
        {"disabled push button", off, Role::PushButton, "Off", kFocusable | kShowing, kEnabled | kSensitive, true},
        {"text", label, Role::Label, "Label", on, kFocusable, false},
        {"icon", icon, Role::Image, "", on, kFocusable, false},
        {"rectangle", rect, Role::Filler, "", on, 0, false},
        {"named program window", named, Role::Panel, "Named panel", on, 0, false},
        {"program window as status bar", status, Role::StatusBar, "Ready", on, kFocusable, false},
        {"dialog", dialog, Role::Dialog, "", on, kActive, false},
    };
    const a11y::Tree t = tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Object* o = t.find(c.hwnd);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(role_name(o->role), role_name(c.role));
        EXPECT_EQ(o->name, c.name);
        EXPECT_EQ(o->states & c.has, c.has) << format_tree(t);
        EXPECT_EQ(o->states & c.lacks, 0u) << format_tree(t);
        EXPECT_EQ(o->click, c.click);
    }
    EXPECT_TRUE(t.find(label)->has_text);
    EXPECT_EQ(t.find(label)->text, "Label");
    EXPECT_EQ(t.find(status)->text, "Ready");
}

TEST_F(AccessibleTest, FrameControlsAndHiddenWindows) {
    const HWND hidden = child(WC_STATIC, "Hidden", SS_TEXT, 1);
    const HWND under_hidden = WinCreateWindow(hidden, WC_STATIC, "Under", WS_VISIBLE | SS_TEXT, 0, 0, 10, 10, hidden,
                                              HWND_TOP, 2, nullptr, nullptr);
    d.pump();
    const a11y::Tree t = tree();
    EXPECT_EQ(t.find(hidden), nullptr);
    EXPECT_EQ(t.find(under_hidden), nullptr);
    const a11y::Object* f = t.find(frame);
    ASSERT_NE(f, nullptr);
    std::vector<std::string> kids;
    for (uint32_t c : f->children) {
        const a11y::Object* o = t.find(c);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->parent, frame);
        EXPECT_EQ(o->top, frame);
        kids.push_back(std::string(a11y::role_name(o->role)) + " " + o->name);
    }
    // The frame's children in z-order, topmost first, as the frame stacks them.
    std::vector<HWND> z;
    for (HWND h = WinQueryWindow(frame, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) z.push_back(h);
    ASSERT_EQ(f->children.size(), z.size());
    for (size_t i = 0; i < z.size(); ++i) EXPECT_EQ(f->children[i], z[i]) << i;
    EXPECT_NE(std::find(kids.begin(), kids.end(), "title bar Main"), kids.end());
    EXPECT_NE(std::find(kids.begin(), kids.end(), "menu System menu"), kids.end());
}

TEST_F(AccessibleTest, ExtentsAreOnTheScreenWithYDown) {
    const HWND b = child(WC_BUTTON, "B", WS_VISIBLE, 1);
    d.pump();
    const a11y::Tree t = tree();
    for (HWND h : {frame, client, b}) {
        const pm::Rect r = desktop_rect(h);
        const a11y::Object* o = t.find(h);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->extents, pm::Rect::from_size(r.x0, 768 - r.y1, r.width(), r.height()));
    }
}

TEST_F(AccessibleTest, ClickDoesWhatTheSpaceBarDoes) {
    struct Case {
        const char* what;
        ULONG style;
        bool disable_frame;
        bool acts;
    };
    const Case cases[] = {
        {"enabled push button", WS_VISIBLE, false, true},
        {"disabled push button", WS_VISIBLE | WS_DISABLED, false, false},
        {"hidden push button", 0, false, false},
        {"push button in a disabled frame", WS_VISIBLE, true, false},
    };
    USHORT id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND b = child(WC_BUTTON, "B", c.style, id);
        WinEnableWindow(frame, !c.disable_frame);
        d.pump();
        rec.clear();
        EXPECT_EQ(pm::accessible_click(*pm::System::current(), b), c.acts);
        d.pump();
        const std::vector<pm::test::Logged> got = rec.filtered({WM_COMMAND});
        if (c.acts) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].hwnd, client);
            EXPECT_EQ(SHORT1FROMMP(got[0].mp1), id);
            EXPECT_EQ(SHORT1FROMMP(got[0].mp2), CMDSRC_PUSHBUTTON);
            EXPECT_EQ(SHORT2FROMMP(got[0].mp2), FALSE);  // from the keyboard
        } else {
            EXPECT_TRUE(got.empty());
        }
        WinDestroyWindow(b);
        ++id;
    }
    const HWND label = child(WC_STATIC, "L", WS_VISIBLE | SS_TEXT, 9);
    EXPECT_FALSE(pm::accessible_click(*pm::System::current(), label));
    EXPECT_FALSE(pm::accessible_click(*pm::System::current(), NULLHANDLE));
    EXPECT_FALSE(pm::accessible_click(*pm::System::current(), HWND_DESKTOP));
}

TEST_F(AccessibleTest, ProgramCallsChangeOnlyWhatIsTold) {
    const HWND w = child(kClient, "Text", WS_VISIBLE, 1);
    d.pump();
    rec.clear();
    EXPECT_TRUE(WinSetAccessibleName(w, "Spoken"));
    EXPECT_TRUE(WinSetAccessibleDescription(w, "Longer"));
    EXPECT_TRUE(WinSetAccessibleRole(w, ACCR_PUSHBUTTON));
    EXPECT_TRUE(WinSetAccessibleState(w, ACCS_PRESSED, ACCS_PRESSED));
    EXPECT_TRUE(rec.log().empty());
    EXPECT_EQ(text_of(w), "Text");
    a11y::Tree t = tree();
    EXPECT_EQ(t.find(w)->name, "Spoken");
    EXPECT_EQ(t.find(w)->description, "Longer");
    EXPECT_EQ(t.find(w)->role, Role::PushButton);
    EXPECT_TRUE(t.find(w)->states & a11y::kPressed);

    EXPECT_TRUE(WinSetAccessibleName(w, ""));
    EXPECT_TRUE(WinSetAccessibleState(w, 0, ACCS_PRESSED));
    t = tree();
    EXPECT_EQ(t.find(w)->name, "Text");
    EXPECT_FALSE(t.find(w)->states & a11y::kPressed);

    EXPECT_FALSE(WinSetAccessibleName(NULLHANDLE, "x"));
    EXPECT_FALSE(WinSetAccessibleName(HWND_DESKTOP, "x"));
    EXPECT_FALSE(WinSetAccessibleRole(w, 99));
    EXPECT_FALSE(WinSetAccessibleState(w, 0, 0x8000));
    const HWND gone = child(kClient, "", WS_VISIBLE, 2);
    WinDestroyWindow(gone);
    EXPECT_FALSE(WinSetAccessibleDescription(gone, "x"));
}

}  // namespace
