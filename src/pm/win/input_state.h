// The input state of an anchor block: who has the keyboard, the pointer capture and the
// activation, where the pointer is and what it looks like, the last press (for double clicks)
// and the modifier keys held. Its writer is input.cpp (routing, focus, capture, activation);
// pointer.cpp sets the pointer's shape. Everything else reads it.
#pragma once

#include <cstdint>

#include <pm/pmdef.h>

#include "pm/base/geometry.h"

namespace pm {

struct InputState {
    HWND focus = NULLHANDLE;
    HWND capture = NULLHANDLE;
    HWND active = NULLHANDLE;
    Point pointer_pos;
    HPOINTER pointer_shape = NULLHANDLE;
    // Double-click detection: the last press.
    struct LastPress {
        uint8_t button = 0;
        uint32_t time = 0;
        Point pos;
        HWND hwnd = NULLHANDLE;
        bool valid = false;
    } last_press;
    USHORT key_modifiers = 0;
    // The focus cue (WinQueryFocusCue). A focus change counts as made by a key while a WM_CHAR is
    // being handled and no pointer press came after it: key_presses is the press count when the
    // innermost WM_CHAR under way began, or -1 when none is.
    bool focus_cue = false;
    int64_t pointer_presses = 0;
    int64_t key_presses = -1;
    // The key whose press was last translated into a command (WM_TRANSLATEACCEL): its release
    // is not delivered either, so the focus window sees neither half of a system key.
    struct TranslatedKey {
        USHORT vk = 0;
        USHORT ch = 0;
        bool held = false;
    } translated;
};

}  // namespace pm
