// Windows and window classes as the window manager keeps them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <pm/pmwin.h>

#include "pm/base/geometry.h"
#include "pm/base/surface.h"

namespace pm {

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG window_words = 0;  // bytes
};

// The record a window-system class keeps for a window, out of reach of the program's window
// words. The window owns it: it goes when the class replaces it or the window is freed.
struct ClassData {
    virtual ~ClassData() = default;
};

struct PresParam {
    ULONG id;
    std::vector<BYTE> value;
};

// What the program said of a window for assistive technologies (WinSetAccessibleName and the
// rest); a window without any has none.
struct AccessibleInfo {
    bool has_name = false;
    std::string name;
    std::string description;
    ULONG role = 0;    // ACCR_*
    ULONG states = 0;  // ACCS_*
};

struct Window {
    HWND hwnd = NULLHANDLE;
    const WindowClass* cls = nullptr;
    PFNWP proc = nullptr;
    Window* parent = nullptr;            // null only for the desktop and object windows
    HWND owner = NULLHANDLE;             // validated on every use
    std::vector<Window*> children;       // z-order, topmost first
    Rect rect;                           // in the parent's coordinates
    ULONG style = 0;
    USHORT id = 0;
    std::string text;                    // kept by default processing of the window parameters
    std::vector<BYTE> words;             // window words, zero at creation
    std::vector<void*> pointer_words;    // pointer-sized copies of the words set as pointers
    std::vector<PresParam> presparams;
    std::unique_ptr<ClassData> class_data;  // the window system's own classes keep their record here
    std::unique_ptr<AccessibleInfo> accessible;
    Region update;                       // window coordinates
    bool erase = false;                  // the window system owes the update area a background
    bool created = false;                // WM_CREATE has returned successfully
    bool destroying = false;             // WM_DESTROY sent, handle still valid until freed
    // Top-level windows (children of the desktop) and the desktop have a surface of their own,
    // kept for the part of the window inside the desktop; surface_origin is where window
    // coordinate (0, 0) lies on it.
    std::unique_ptr<Surface> surface;
    Point surface_origin;

    int32_t width() const { return rect.width(); }
    int32_t height() const { return rect.height(); }
    Rect local_rect() const { return {0, 0, rect.width(), rect.height()}; }
    bool visible_style() const { return (style & WS_VISIBLE) != 0; }
    bool enabled_style() const { return (style & WS_DISABLED) == 0; }
};

}  // namespace pm
