// Dialog units: dialog templates measure in quarters of the system font's average character
// width across and eighths of its line height up.
#pragma once

#include <cstdint>

#include "pm/base/geometry.h"

namespace pm::ctl {

struct DialogUnits {
    int32_t cx_char = 0;  // lAveCharWidth of the system font
    int32_t cy_char = 0;  // lMaxBaselineExt of the system font

    // Each number is converted on its own (x * cx_char / 4, cx * cx_char / 4, ...), truncating
    // toward zero, so an item's size does not depend on where it sits.
    Rect to_pixels(int32_t x, int32_t y, int32_t cx, int32_t cy) const {
        return Rect::from_size(x * cx_char / 4, y * cy_char / 8, cx * cx_char / 4, cy * cy_char / 8);
    }
};

// The units of the system font: the font of a presentation space on the desktop.
DialogUnits system_dialog_units();

}  // namespace pm::ctl
