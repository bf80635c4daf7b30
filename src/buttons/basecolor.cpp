/* The base-colour rules of a GradButton; see basecolor.h. */
#include "basecolor.h"

#include "buttons.h"

ULONG BaseColorRule(ULONG idAttr)
{
    switch (idAttr) {
    // Attribute 0 takes rule A alone, so a background colour that changed too is not looked up.
    case 0:  /* every presentation parameter changed */
    case GBPP_BASECOLOR:
    case GBPP_BASECOLORINDEX:
        return BCR_A;
    case PP_BACKGROUNDCOLOR:
    case PP_BACKGROUNDCOLORINDEX:
        return BCR_B;
    }
    return BCR_NONE;
}

ULONG BaseColorRuleA(BOOL fUser, ULONG clrUser, ULONG clrSys)
{
    return fUser ? clrUser : clrSys;
}

ULONG BaseColorRuleB(BOOL fBack, ULONG clrBack, ULONG clrCurrent)
{
    return fBack ? clrBack : clrCurrent;
}

ULONG BaseColorSysChange(BOOL fBack, ULONG clrSys, ULONG clrCurrent)
{
    // ButtonClassProc passes 0 as clrSys when fBack is FALSE; returning it then would turn the
    // base colour black.
    return fBack ? clrSys : clrCurrent;
}
