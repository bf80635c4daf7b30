/* The text copy of a GradButton and the window-parameter messages on it. */
#include "text.h"

#include <stdlib.h>
#include <string.h>

/* The length of psz, but no more than cchMax. */
static ULONG TextLength(PCSZ psz, ULONG cchMax)
{
    ULONG cch = 0;

    while (cch < cchMax && psz[cch] != '\0')
        cch++;
    return cch;
}

PSZ ButtonCopyText(PCSZ psz, ULONG cchMax)
{
    ULONG cch = psz ? TextLength(psz, cchMax) : 0;
    PSZ pszCopy = (PSZ)ButtonAlloc((size_t)cch + 1);

    if (!pszCopy)
        return NULL;
    if (cch)
        memcpy(pszCopy, psz, cch);
    pszCopy[cch] = '\0';
    return pszCopy;
}

BOOL ButtonSetText(PButtonData pbd, const WNDPARAMS *pwp)
{
    /* Copy first, release after: the new text may be the old copy or a part of it. */
    PSZ pszNew = ButtonCopyText(pwp->pszText, pwp->cchText);

    if (!pszNew)
        return FALSE;
    ButtonFree(pbd->pszText);
    pbd->pszText = pszNew;
    return TRUE;
}

BOOL ButtonQueryParams(const ButtonData *pbd, PWNDPARAMS pwp)
{
    ULONG fsStatus = pwp->fsStatus;
    ULONG cchBuffer = pwp->cchText;  /* the buffer size, before WPM_CCHTEXT overwrites it */

    if (fsStatus & WPM_CCHTEXT)
        pwp->cchText = (ULONG)strlen(pbd->pszText);
    if ((fsStatus & WPM_TEXT) && cchBuffer > 0) {
        /* The copy and its terminator fit in the caller's cchBuffer bytes; a buffer of size 0
         * gets nothing, not even a terminator. */
        ULONG cch = TextLength(pbd->pszText, cchBuffer - 1);
        memcpy(pwp->pszText, pbd->pszText, cch);
        pwp->pszText[cch] = '\0';
    }
    if (fsStatus & WPM_CBCTLDATA)
        pwp->cbCtlData = 0;
    if (fsStatus & WPM_CTLDATA)
        pwp->pCtlData = NULL;
    /* The presentation-parameter bits are answered by default processing, but only when the
     * query asks for nothing else. */
    return (fsStatus & (WPM_TEXT | WPM_CTLDATA | WPM_CCHTEXT | WPM_CBCTLDATA)) != 0;
}

ULONG ButtonIconId(PCSZ pszText)
{
    long l;

    if (!pszText)
        return 0;
    /* The conversion of a 32-bit LONG: out of range it saturates instead of wrapping around to
     * some small id. */
    l = strtol(pszText, NULL, 10);
    if (l > 0x7FFFFFFFL)
        l = 0x7FFFFFFFL;
    if (l < -0x7FFFFFFFL - 1)
        l = -0x7FFFFFFFL - 1;
    return (ULONG)(LONG)l;
}
