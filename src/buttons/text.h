/* The window text of a GradButton: its own heap copy, the window-parameter messages on it, and
 * the icon id that a GBS_ICON button reads from it.
 */
#ifndef TEXT_H
#define TEXT_H

#include <pm/pm.h>

#include "buttonp.h"

/* A new heap copy of at most cchMax characters of psz, stopping at its terminator, always
 * terminated. A null psz is taken as the empty string. NULL when memory is exhausted. */
PSZ ButtonCopyText(PCSZ psz, ULONG cchMax);

/* WM_SETWINDOWPARAMS with WPM_TEXT: replaces the text copy with at most cchText characters of
 * pszText. The new copy is made before the old one is released, so a text taken from the
 * button's own copy stays valid while it is read. FALSE, with the old text kept, when memory is
 * exhausted. */
BOOL ButtonSetText(PButtonData pbd, const WNDPARAMS *pwp);

/* WM_QUERYWINDOWPARAMS: answers WPM_CCHTEXT, WPM_TEXT, WPM_CBCTLDATA and WPM_CTLDATA. TRUE when
 * fsStatus had any of them (the reply); FALSE when the query is for default processing. */
BOOL ButtonQueryParams(const ButtonData *pbd, PWNDPARAMS pwp);

/* The pointer resource id of a GBS_ICON button: the text as a decimal number (leading blanks
 * skipped, an optional sign, digits up to the first other character), 0 without a digit. */
ULONG ButtonIconId(PCSZ pszText);

#endif
