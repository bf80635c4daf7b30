// Dialog units from the system font (see dlgunits.h).
#include "pm/ctl/dlgunits.h"

#include "pm/ctl/paint.h"

#include <pm/pm.h>

namespace pm::ctl {

DialogUnits system_dialog_units() {
    DialogUnits u;
    const PsScope ps(HWND_DESKTOP);
    FONTMETRICS fm{};
    if (ps.hps() && GpiQueryFontMetrics(ps.hps(), sizeof fm, &fm)) {
        u.cx_char = fm.lAveCharWidth;
        u.cy_char = fm.lMaxBaselineExt;
    }
    return u;
}

}  // namespace pm::ctl
