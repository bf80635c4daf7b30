// What the window system's own classes (ctl) need of the window manager beyond the PM calls:
// registering a class with what the window manager is to know of its windows, and the record a
// class keeps for each of its windows. The handle tables, the queue and the compositor stay
// win's own (system.h is not for ctl).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include <pm/pmdef.h>

namespace pm {

class System;

// What the window manager treats a class's windows as, beyond what their procedure does. The
// window system's own classes say it when they register (ctl/classes.cpp); a program's classes
// have none, whatever their name.
enum class ClassProperty : uint32_t {
    None = 0,
    // A top-level one is a frame: activation passes to it when the active window goes, the host's
    // close requests (a native window's close button, close_active, close_all) are posted to it
    // as WM_CLOSE, the user's window manager moves, sizes, maximises, minimises and activates it,
    // and its native window is a frame's. Other windows get none of these: WinDefWindowProc
    // answers WM_CLOSE by posting WM_QUIT.
    Frame = 1u << 0,
    // A menu: a press in it does not activate it, its native window is a pop-up's, and the focus
    // leaves it when another program takes the keyboard.
    Menu = 1u << 1,
    // The window list: a press in it does not activate it, and it keeps to the bottom of the
    // desktop when the desktop's height changes.
    WindowList = 1u << 2,
    // For assistive technologies: a title bar; a push button (BS_DEFAULT in its style makes it the
    // default one); a static control (its SS_* style says whether it is text, an image or a box).
    TitleBar = 1u << 3,
    PushButton = 1u << 4,
    Static = 1u << 5,
    // The desktop's class: the window manager makes the desktop and the object window of it when
    // a world starts, and no other window can be of it.
    Desktop = 1u << 6,
};

constexpr ClassProperty operator|(ClassProperty a, ClassProperty b) {
    return ClassProperty(uint32_t(a) | uint32_t(b));
}
constexpr bool has(ClassProperty set, ClassProperty p) { return (uint32_t(set) & uint32_t(p)) != 0; }

struct ClassProperties {
    ClassProperty is = ClassProperty::None;
    // The style bits that make a window of the class a dialog (FS_DLGBORDER of a frame): its
    // native window and its accessible role are a dialog's. 0 for none.
    ULONG dialog_style = 0;
};

// Registers (or registers again, replacing procedure, style, window words and properties) a
// window class of the window system's own; names beginning with '#' are allowed here, unlike in
// WinRegisterClass. False for an empty name, a null procedure or more than 1024 window bytes.
bool register_window_class(System& sys, std::string_view name, PFNWP proc, ULONG style, ULONG cb_words,
                           ClassProperties properties = {});

// The record a window-system class keeps for a window, out of reach of the program's window
// words. The window owns it: it goes when the class replaces it or the window is freed.
struct ClassData {
    virtual ~ClassData() = default;
};

// The calling thread's window's record; null for an invalid window or one without. Setting
// replaces (and frees) the record the window had; false for an invalid window, which then frees
// data. Taking hands the record to the caller.
ClassData* window_class_data(HWND hwnd);
bool set_window_class_data(HWND hwnd, std::unique_ptr<ClassData> data);
std::unique_ptr<ClassData> take_window_class_data(HWND hwnd);

}  // namespace pm
