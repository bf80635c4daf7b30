// Dragging a colour or a font out of a palette and dropping it on a window.
//
// The drag is direct manipulation with mouse button 2 (or button 1 while Alt is held):
//
//   state     event                                  action
//   idle      button 2 down (or button 1 with Alt)   capture the pointer, take the keyboard,
//             on a swatch or font entry              show the drag pointer -> dragging
//   dragging  pointer moves                          keep showing the drag pointer
//   dragging  the same button goes up                drop on the window under the pointer,
//                                                    or cancel over the palette itself -> idle
//   dragging  Esc, the capture or the focus taken    cancel -> idle
//             away, the source window destroyed
//   dragging  any other press                        ignored
//
// A drop sets one presentation parameter with WinSetPresParam, so WM_PRESPARAMCHANGED goes to
// the window and to every window that inherits from it: a colour sets PP_BACKGROUNDCOLOR
// (PP_FOREGROUNDCOLOR with Ctrl held at the release), a font PP_FONTNAMESIZE. Then every window
// that now shows the new value is invalidated, so the drop shows at once even on a control that
// takes the new value without repainting. The drop uses the window system's pointer capture, so
// it works across top-level windows wherever they are shown.
#pragma once

#include <cstdint>
#include <string>

#include <pm/pm.h>

#include "pm/res/color_pointer.h"

namespace pm::ctl {

struct DragItem {
    enum class Kind : uint8_t { Colour, Font };
    Kind kind = Kind::Colour;
    uint32_t rgb = 0;   // Colour: 0x00RRGGBB
    std::string font;   // Font: a PP_FONTNAMESIZE value, "10.DejaVu Sans"
};

// The drag state of one source window (a swatch or a font entry), kept in its record.
class DragSource {
public:
    DragSource() = default;
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;
    ~DragSource();

    // Handles the source window's messages that belong to a drag; true when msg was taken, with
    // the reply in result. item_of gives what a drag that starts now carries (asked only then).
    bool handle(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, DragItem (*item_of)(HWND), MRESULT& result);
    bool active() const { return m_active; }
    // Ends a drag without a drop (the source is going away, say).
    void cancel(HWND hwnd);

private:
    void finish(HWND hwnd, bool ctrl);
    void stop(HWND hwnd);

    bool m_active = false;
    ULONG m_up_msg = 0;              // WM_BUTTON2UP or WM_BUTTON1UP: the release that drops
    DragItem m_item;
    HPOINTER m_pointer = NULLHANDLE;
};

// The presentation parameter a drop of item sets.
ULONG drop_presparam(const DragItem& item, bool ctrl);
// Drops item on target, as a release there does; false when target is not a window.
bool drop_on(HWND target, const DragItem& item, bool ctrl);
// Invalidates every window that shows presentation parameter id as set on target: target
// itself and each window whose owner chain reaches target before a window with its own value.
void repaint_inheritors(HWND target, ULONG id);

// The drag pointers at 32 x 32: the arrow with a swatch of the colour (framed in black) at its
// lower right, and the arrow with a small black-on-white "A" for a font. Hot spot: the arrow's.
res::ColorPointer colour_drag_image(uint32_t rgb);
res::ColorPointer font_drag_image();

}  // namespace pm::ctl
