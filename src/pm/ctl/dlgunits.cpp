// Dialog units from the system font (see dlgunits.h).
#include "pm/ctl/dlgunits.h"

#include <pm/pm.h>

namespace pm::ctl {

DialogUnits system_dialog_units() {
    DialogUnits u;
    const HPS hps = WinGetPS(HWND_DESKTOP);
    FONTMETRICS fm{};
    if (hps && GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        u.cx_char = fm.lAveCharWidth;
        u.cy_char = fm.lMaxBaselineExt;
    }
    if (hps) WinReleasePS(hps);
    return u;
}

}  // namespace pm::ctl
