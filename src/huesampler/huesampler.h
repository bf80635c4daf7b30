/* HueSampler: ids shared by the program and its resource script. */
#ifndef HUESAMPLER_H
#define HUESAMPLER_H

/* Button ids: also each button's index in ahwndButton and the command value it sends. */
#define IDB_SHRINK      0
#define IDB_GROW        1
#define IDB_STATUS      2
#define IDB_REDDOWN     3
#define IDB_REDUP       4
#define IDB_GREENDOWN   5
#define IDB_GREENUP     6
#define IDB_BLUEDOWN    7
#define IDB_BLUEUP      8
#define IDB_ABOUT       9

/* Pointer resources shown by the icon buttons and the About dialog. */
#define IDP_SHRINK      100
#define IDP_GROW        101

/* Dialog templates. */
#define IDD_ABOUT       200

#endif
