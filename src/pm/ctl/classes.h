// The window system's own window classes: desktop, frame and frame controls, menu, static,
// window list. register_system_classes runs once in every new System, before the desktop exists.
//
// Every class here keeps the first eight bytes of its window words free for the program, as PM
// does (QWL_USER of a frame, a static or a menu is the program's to use, also as a pointer), and
// keeps its own instance record with the window manager.
#pragma once

#include <string>

#include <pm/pm.h>

#include "pm/win/class_api.h"

#include "pm/base/geometry.h"

namespace pm::ctl {

void register_system_classes(System& sys);

MRESULT EXPENTRY DesktopWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY MinMaxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY WindowListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Window words of the classes above: QWL_USER (bytes 0 to 7, room for a pointer) is the
// program's. The class's own record is kept by the window manager, out of the program's reach.
inline constexpr ULONG kCtlWindowWords = 8;

// Messages the classes post to themselves. They lie below WM_USER, in the window system's own
// range, and never reach a program's procedure except through a subclassed frame, which hands
// them on unchanged.
inline constexpr ULONG WM_CTL_ACTIVATENEXT = 0x0F80;   // frame: it was minimised; move activation on
inline constexpr ULONG WM_CTL_ACTIVATEOWNED = 0x0F81;  // frame: it is disabled; bring its modal window forward

// Style bits of the min/max control (the low 16 bits are the class's): which buttons it shows.
inline constexpr ULONG MMS_MINBUTTON = 0x0001;
inline constexpr ULONG MMS_MAXBUTTON = 0x0002;

// The window's own record, a ClassData of the window's class; the window owns it.
template <class T>
T* ctl_data(HWND hwnd) {
    return static_cast<T*>(window_class_data(hwnd));
}
// Gives the window a fresh record of type T and returns it; null for an invalid window.
template <class T>
T* make_ctl_data(HWND hwnd) {
    auto data = std::make_unique<T>();
    T* raw = data.get();
    return set_window_class_data(hwnd, std::move(data)) ? raw : nullptr;
}
// Takes the record away from the window, for a last use before it goes.
template <class T>
std::unique_ptr<T> take_ctl_data(HWND hwnd) {
    return std::unique_ptr<T>(static_cast<T*>(take_window_class_data(hwnd).release()));
}
inline void free_ctl_data(HWND hwnd) { set_window_class_data(hwnd, nullptr); }

// True when hwnd's class is the predefined or registered class `cls`.
bool is_class(HWND hwnd, PCSZ cls);
// The child of the desktop that holds hwnd (hwnd itself when it is one); NULLHANDLE for the
// desktop or an invalid window.
HWND top_level_of(HWND hwnd);
// True when hwnd is `ancestor` or lies inside it.
bool is_within(HWND hwnd, HWND ancestor);
// The frame a frame control serves: its owner, else its parent.
HWND frame_of_control(HWND control);

std::string window_text(HWND hwnd);
// The pointer position of a mouse message (mp1: two signed 16-bit halves).
inline Point pointer_point(MPARAM mp1) { return {SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))}; }

}  // namespace pm::ctl
