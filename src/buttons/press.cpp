/* The press state machine of GradButton; the table is in press.h. */
#include "press.h"

#include "buttonp.h"

BOOL ButtonIsSpaceKey(MPARAM mp1, MPARAM mp2)
{
    USHORT fsflags = SHORT1FROMMP(mp1);
    USHORT usvk = SHORT2FROMMP(mp2);

    if (!(fsflags & KC_VIRTUALKEY) || usvk != VK_SPACE)
        return FALSE;
    /* A key-up, or a first key-down; an auto-repeated key-down is left alone. */
    return (fsflags & KC_KEYUP) || !(fsflags & KC_PREVDOWN);
}

PRESSSTEP ButtonPressStep(BYTE fbState, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG flStyle,
                          BOOL fEnabled, BOOL fInside)
{
    PRESSSTEP step = {fbState, 0, FALSE, TRUE};

    switch (msg) {
    case WM_BUTTON1DOWN:
        if (flStyle & GBS_NOPUSH)
            break;
        step.fbState = (BYTE)(fbState | GBF_TRACKING | GBF_MOUSEDOWN);
        step.flActions = PA_FOCUS | PA_CAPTURE | PA_REPAINT;
        step.fDefault = FALSE;
        break;

    case WM_MOUSEMOVE:
        /* Only a crossing of the button's edge changes the look; the move always goes on to
         * default processing, which sets the pointer shape. */
        if ((fbState & GBF_TRACKING) && !fInside != !(fbState & GBF_MOUSEDOWN)) {
            step.fbState = (BYTE)(fbState ^ GBF_MOUSEDOWN);
            step.flActions = PA_REPAINT;
        }
        break;

    case WM_BUTTON1UP:
        if (!fEnabled)
            break;
        step.fbState = 0;
        step.flActions = PA_RELEASE | PA_REPAINT;
        if (fInside) {
            step.flActions |= PA_NOTIFY;
            step.fPointer = TRUE;
        }
        step.fDefault = FALSE;
        break;

    case WM_CHAR:
        if (!ButtonIsSpaceKey(mp1, mp2) || !fEnabled)
            break;
        if (SHORT1FROMMP(mp1) & KC_KEYUP) {
            step.fbState = 0;
            step.flActions = PA_NOTIFY | PA_REPAINT;
            step.fPointer = FALSE;
        } else {
            step.fbState = (BYTE)(fbState | GBF_KEYDOWN);
            step.flActions = PA_REPAINT;
        }
        step.fDefault = FALSE;
        break;

    case WM_SETFOCUS:
    case WM_ENABLE:
    case WM_FOCUSCUE:
        /* None changes the state. A disabled button draws its label grey, so WM_ENABLE
         * repaints; WM_SETFOCUS and WM_FOCUSCUE repaint for the focus cue, which a button shows
         * only while it has the focus and the window system shows the cue (focuscue.h). */
        step.flActions = PA_REPAINT;
        step.fDefault = FALSE;
        break;
    }
    return step;
}
