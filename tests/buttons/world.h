// A small world for the component tests of GradButton: a headless desktop, the class, and one
// top-level owner window whose procedure records every message it gets. Buttons are made as its
// children, owned by it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "buttonp.h"
#include "support/desktop.h"
#include "support/recorder.h"

namespace buttons_test {

inline constexpr const char* kOwnerClass = "ButtonOwner";

class ButtonWorld : public ::testing::Test {
protected:
    // The owner fills the desktop but for a margin of 40 pixels on the right and at the top.
    explicit ButtonWorld(int32_t cxDesktop = 640, int32_t cyDesktop = 480)
        : desk(cxDesktop, cyDesktop), m_cxOwner(cxDesktop - 40), m_cyOwner(cyDesktop - 40) {}

    void SetUp() override {
        ASSERT_NE(desk.hab(), NULLHANDLE);
        ASSERT_TRUE(RegisterShadedButtonClass());
        pm::test::Recorder::register_class(desk.hab(), kOwnerClass);
        hwndOwner = WinCreateWindow(HWND_DESKTOP, kOwnerClass, "", WS_VISIBLE, 0, 0, m_cxOwner, m_cyOwner, NULLHANDLE,
                                    HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwndOwner, NULLHANDLE);
        desk.pump();
        rec.clear();
    }

    // A visible button at (x, y) in the owner, owned by it.
    HWND Create(ULONG flStyle, PCSZ pszText, LONG cx = 100, LONG cy = 36, ULONG id = 7, LONG x = 20,
                LONG y = 20, PVOID pPresParams = nullptr) {
        return WinCreateWindow(hwndOwner, WC_GRADBUTTON, pszText, WS_VISIBLE | flStyle, x, y, cx, cy, hwndOwner,
                               HWND_TOP, id, nullptr, pPresParams);
    }

    static ButtonData* Data(HWND hwnd) { return static_cast<ButtonData*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

    // Whether the window has an update area waiting (a repaint was asked for).
    static bool Invalid(HWND hwnd) {
        RECTL rcl;
        return WinQueryUpdateRect(hwnd, &rcl) != FALSE;
    }

    // The WM_COMMAND messages the owner received, in order.
    std::vector<pm::test::Logged> Commands() const { return rec.filtered({WM_COMMAND}); }

    // Where a point of a window is on the desktop.
    POINTL At(HWND hwnd, LONG x, LONG y) const { return desk.to_desktop(hwnd, x, y); }

    pm::test::Desktop desk;
    pm::test::Recorder rec;
    HWND hwndOwner = NULLHANDLE;

private:
    int32_t m_cxOwner, m_cyOwner;
};

// mp2 of the click notification.
inline MPARAM FromMouse() { return MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE); }
inline MPARAM FromKeyboard() { return MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE); }

}  // namespace buttons_test
