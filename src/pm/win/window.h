// Windows and window classes as the window manager keeps them.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <pm/pmwin.h>

#include "pm/base/geometry.h"
#include "pm/base/surface.h"
#include "pm/win/class_api.h"

namespace pm {

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG window_words = 0;  // bytes
    ClassProperties properties;  // what the window manager treats its windows as (class_api.h)
};

// A window's update region (window coordinates). It is changed only through the paint
// bookkeeping of internal.h (owe, settle, settle_all), which keeps every ancestor's count of the
// windows below it that owe a paint.
class UpdateRegion {
public:
    const Region& region() const { return m_region; }
    operator const Region&() const { return m_region; }
    bool empty() const { return m_region.empty(); }
    Rect bounds() const { return m_region.bounds(); }
    std::span<const Rect> rects() const { return m_region.rects(); }

private:
    friend struct UpdateRegionAccess;
    Region m_region;
};

// Where the children of a window with many of them lie: a grid over their bounds, each cell
// listing the children that overlap it by their place in the z-order (topmost first), and the
// children too large for the grid in a list of their own. Kept and asked by paint.cpp.
struct ChildIndex {
    bool stale = true;
    uint32_t walks = 0;  // queries left to answer by walking the children before it is made again
    Rect bounds;
    int32_t cols = 0, rows = 0;
    int64_t cell_w = 1, cell_h = 1;
    std::vector<uint32_t> cell_start;  // cols * rows + 1 offsets into entries
    std::vector<uint32_t> entries;
    std::vector<uint32_t> large;
    std::vector<uint32_t> seen;  // per child: the query that last found it
    uint32_t query = 0;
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
    UpdateRegion update;
    // The windows of this subtree, this one included, whose update region is not empty, and how
    // many of the first children are known to have none there: the next paint is found by
    // following the counts down from the desktop, not by a search of the whole tree.
    uint32_t owing = 0;
    size_t paint_scan = 0;
    // Where the children lie, for windows with many of them (the visible-region work asks it
    // for the siblings over an area); made again after any child moves, comes or goes.
    std::unique_ptr<ChildIndex> child_index;
    uint32_t sibling_place = 0;  // in the parent's children, while its child_index is current
    bool erase = false;                  // the window system owes the update area a background
    bool created = false;                // WM_CREATE has returned successfully
    bool destroying = false;             // WM_DESTROY sent, handle still valid until freed
    // Top-level windows (children of the desktop) and the desktop have a surface of their own,
    // kept for the part of the window inside the desktop; surface_origin is where window
    // coordinate (0, 0) lies on it.
    std::unique_ptr<Surface> surface;
    Point surface_origin;
    // Windows mode: the user's window manager holds this frame maximised (from outside, or taking
    // over a maximise of ours), and, once it has said, the rectangle it gives it (parent
    // coordinates), which is where the frame maximises to.
    bool screen_maximized = false;
    Rect screen_maximized_rect;
    // Windows mode: a frame's minimum tracking size, as it last reported it, which the native
    // window is told as its smallest (0, 0: none).
    Point screen_min_size;

    int32_t width() const { return rect.width(); }
    int32_t height() const { return rect.height(); }
    Rect local_rect() const { return {0, 0, rect.width(), rect.height()}; }
    bool visible_style() const { return (style & WS_VISIBLE) != 0; }
    // The window's class registered it as p (class_api.h).
    bool is(ClassProperty p) const { return cls && has(cls->properties.is, p); }
    // A window of a class with dialog styles that has one of them (a frame with FS_DLGBORDER).
    bool is_dialog() const { return cls && (style & cls->properties.dialog_style) != 0; }
    bool enabled_style() const { return (style & WS_DISABLED) == 0; }
};

}  // namespace pm
