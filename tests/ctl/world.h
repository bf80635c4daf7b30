// Helpers shared by the window-system class tests: a client class, standard frames, positions in
// desktop coordinates and whole key strokes.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <pm/pm.h>

#include "pm/base/geometry.h"
#include "support/desktop.h"
#include "support/recorder.h"

namespace ctltest {

inline constexpr PCSZ kClient = "CtlTestClient";

// Registers kClient (recording its messages when a Recorder exists).
inline void register_client(HAB hab) { pm::test::Recorder::register_class(hab, kClient, nullptr, 0, 4); }

inline HWND make_frame(ULONG fcf, HWND* client = nullptr, PCSZ title = "Test frame", ULONG style = WS_VISIBLE) {
    HWND c = NULLHANDLE;
    ULONG flags = fcf;
    const HWND f = WinCreateStdWindow(HWND_DESKTOP, style, &flags, kClient, title, 0, NULLHANDLE, 0, &c);
    if (client) *client = c;
    return f;
}

// A window's rectangle in desktop coordinates.
inline pm::Rect desktop_rect(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    POINTL p{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return pm::Rect::from_size(p.x, p.y, swp.cx, swp.cy);
}

inline pm::Rect parent_rect(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return pm::Rect::from_size(swp.x, swp.y, swp.cx, swp.cy);
}

inline POINTL centre(HWND hwnd) {
    const pm::Rect r = desktop_rect(hwnd);
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

inline void stroke(pm::test::Desktop& d, USHORT vk, USHORT ch = 0, USHORT modifiers = 0) {
    d.key_down(vk, ch, modifiers);
    d.key_up(vk, ch, modifiers);
}

inline ULONG style_of(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

inline std::string text_of(HWND hwnd) {
    char buf[256] = {};
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
}

inline bool is_class_name(HWND hwnd, const char* name) {
    char buf[64] = {};
    WinQueryClassName(hwnd, sizeof buf, buf);
    return std::string(buf) == name;
}

inline uint32_t sysclr(LONG i) { return uint32_t(WinQuerySysColor(HWND_DESKTOP, i, 0)) & 0xFFFFFF; }

}  // namespace ctltest

// Rectangles print as (x0, y0)-(x1, y1) in failures.
namespace pm {
inline void PrintTo(const Rect& r, std::ostream* os) { *os << "(" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")"; }
}  // namespace pm
