/* Where a GradButton's base colour comes from.
 *
 * A presentation-parameter lookup yields a colour or nothing. user is the lookup of the pair
 * GBPP_BASECOLOR / GBPP_BASECOLORINDEX, bg that of PP_BACKGROUNDCOLOR / PP_BACKGROUNDCOLORINDEX,
 * both on the button and, inherited, on its owners; sys is the system colour
 * SYSCLR_BUTTONMIDDLE.
 *
 *   rule A (creation; a change of attribute 0 or of the user pair): user when found, else sys
 *   rule B (a change of the bg pair): bg when found, else the colour stays
 *   WM_SYSCOLORCHANGE: sys when bg is found, else the colour stays
 *
 * A background colour is no base colour at creation; a change of it is taken as one. A change of
 * the system colours brings a button that follows a background colour back to the system's
 * button colour, and leaves one with its own or a set colour alone.
 */
#ifndef BASECOLOR_H
#define BASECOLOR_H

#include <pm/pm.h>

/* What a WM_PRESPARAMCHANGED of attribute idAttr does to the base colour. */
#define BCR_NONE  0  /* nothing: default processing */
#define BCR_A     1  /* rule A */
#define BCR_B     2  /* rule B */

ULONG BaseColorRule(ULONG idAttr);

ULONG BaseColorRuleA(BOOL fUser, ULONG clrUser, ULONG clrSys);
ULONG BaseColorRuleB(BOOL fBack, ULONG clrBack, ULONG clrCurrent);
ULONG BaseColorSysChange(BOOL fBack, ULONG clrSys, ULONG clrCurrent);

#endif
