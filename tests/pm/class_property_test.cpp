// What the window manager knows a class's windows to be comes from the properties the class was
// registered with, not from its name: a class of its own with the frame property takes close
// requests and activation as a frame does; one without takes neither.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "pm/host/scene.h"
#include "pm/win/class_api.h"
#include "pm/win/system.h"
#include "support/desktop.h"

namespace pm::test {
namespace {

std::vector<HWND> g_closed;  // the windows that got WM_CLOSE, in order

MRESULT EXPENTRY ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CLOSE) {
        // Recorded, not handed on: WinDefWindowProc would post WM_QUIT.
        g_closed.push_back(hwnd);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

constexpr ULONG kDialogStyle = 0x0080;  // a style bit of the probe class that makes a dialog

struct Case {
    const char* name;
    ClassProperties properties;
    ULONG style;        // of the probe windows, beside WS_VISIBLE
    bool frame;         // takes close requests and activation
    SurfaceKind kind;   // of its native window
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"frame", {ClassProperty::Frame, kDialogStyle}, 0, true, SurfaceKind::Frame},
    {"dialog", {ClassProperty::Frame, kDialogStyle}, kDialogStyle, true, SurfaceKind::Dialog},
    {"menu", {ClassProperty::Menu}, 0, false, SurfaceKind::Menu},
    {"window_list", {ClassProperty::WindowList}, 0, false, SurfaceKind::Other},
    // A dialog style bit means nothing to a class that did not say so.
    {"plain", {}, kDialogStyle, false, SurfaceKind::Other},
};

class ClassPropertyTest : public ::testing::TestWithParam<Case> {
protected:
    Desktop d{400, 300};
    HWND a = NULLHANDLE, b = NULLHANDLE;

    void SetUp() override {
        g_closed.clear();
        const Case& c = GetParam();
        ASSERT_TRUE(register_window_class(*System::current(), "Probe", ProbeProc, 0, 0, c.properties));
        a = WinCreateWindow(HWND_DESKTOP, "Probe", "A", WS_VISIBLE | c.style, 10, 10, 100, 80, NULLHANDLE,
                            HWND_TOP, 1, nullptr, nullptr);
        b = WinCreateWindow(HWND_DESKTOP, "Probe", "B", WS_VISIBLE | c.style, 200, 10, 100, 80, NULLHANDLE,
                            HWND_TOP, 2, nullptr, nullptr);
        ASSERT_TRUE(a && b);
        d.pump();
    }
};

TEST_P(ClassPropertyTest, CloseRequestsReachOnlyFrames) {
    const bool frame = GetParam().frame;
    d.client().close_window(a);
    d.pump();
    EXPECT_EQ(g_closed, frame ? std::vector<HWND>{a} : std::vector<HWND>{});
    g_closed.clear();
    d.client().close_all();
    d.pump();
    EXPECT_EQ(g_closed.size(), frame ? 2u : 0u);
    g_closed.clear();
    // Nothing active: the topmost frame gets the request.
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
    d.client().close_active();
    d.pump();
    EXPECT_EQ(g_closed, frame ? std::vector<HWND>{b} : std::vector<HWND>{});
}

TEST_P(ClassPropertyTest, TheWindowManagerActivatesOnlyFrames) {
    d.client().window_activated(a);
    d.pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), GetParam().frame ? a : NULLHANDLE);
}

TEST_P(ClassPropertyTest, ActivationPassesOnlyToAFrame) {
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, a));
    d.pump();
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
    ASSERT_TRUE(WinDestroyWindow(a));
    d.pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), GetParam().frame ? b : NULLHANDLE);
}

TEST_P(ClassPropertyTest, TheNativeWindowIsOfTheClassesKind) {
    bool seen = false;
    d.on_present([&](const Scene& scene) {
        for (const SceneSurface& s : scene.surfaces)
            if (s.id == a) {
                seen = true;
                EXPECT_EQ(int(s.kind), int(GetParam().kind));
            }
    });
    WinInvalidateRect(a, nullptr, TRUE);
    d.pump();
    d.frame();
    EXPECT_TRUE(seen);
}

// The desktop is made of the class registered as the desktop's, and no other window can be of
// such a class, whatever its name.
TEST(DesktopClassTest, NoWindowIsOfTheDesktopsClass) {
    Desktop d{100, 100};
    char name[16] = {};
    ASSERT_GT(WinQueryClassName(HWND_DESKTOP, sizeof name, name), 0);
    EXPECT_STREQ(name, "#64");
    ASSERT_TRUE(register_window_class(*System::current(), "Root", ProbeProc, 0, 0, {ClassProperty::Desktop}));
    ASSERT_TRUE(register_window_class(*System::current(), "Plain", ProbeProc, 0, 0));
    for (PCSZ cls : {WC_DESKTOP, "Root"})
        EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, cls, "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr),
                  NULLHANDLE)
            << cls;
    EXPECT_NE(WinCreateWindow(HWND_DESKTOP, "Plain", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr),
              NULLHANDLE);
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassPropertyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pm::test
