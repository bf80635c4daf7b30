// WinQueryClassInfo: what a registered class was registered with.
#include "pm/win/internal.h"

using namespace pm;

BOOL APIENTRY WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo) {
    System* sys = sys_for_call();
    // A zero hab is accepted here, but any other must be the calling System's own.
    if (!sys || (hab && hab != sys->hab()) || !pszClassName || !pClassInfo) return FALSE;
    const WindowClass* cls = sys->find_class(pszClassName);
    if (!cls) return FALSE;
    // Written only once the class is found, so a FALSE return leaves the caller's record
    // untouched.
    pClassInfo->flClassStyle = cls->style;
    pClassInfo->pfnWindowProc = cls->proc;
    pClassInfo->cbWindowData = cls->window_words;
    return TRUE;
}
