/* The colours of a GradButton's look, in one place: the outline's shadow and highlight (outline.h
 * draws with them) and the label's text (paint.cpp), RGB values, and the background beside the
 * rounded ends, an index of the default colour table. The gradient comes from the base colour
 * (shade.h).
 */
#ifndef LOOK_H
#define LOOK_H

#define CLR_GBSHADOW        0x888888L  /* bottom and right edges; all edges while pressed */
#define CLR_GBHIGHLIGHT     0xFFFFFFL  /* top and left edges */
#define CLR_GBTEXT          0x000000L  /* the label of an enabled button */
#define CLR_GBTEXTDISABLED  0x888888L  /* the label of a disabled button */
#define CLR_GBBACKGROUND    CLR_PALEGRAY  /* beside the rounded ends */

#endif
