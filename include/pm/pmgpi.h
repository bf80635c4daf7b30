// The graphics half of the Presentation Manager programming interface: colour tables, current
// position and colour, lines, arcs, boxes, text and font metrics in a presentation space.
#pragma once

#include "pmdef.h"

#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)

// ---- colour tables ------------------------------------------------------------------------------

#define LCOL_RESET 0x0001
#define LCOL_REALIZABLE 0x0002
#define LCOL_PURECOLOR 0x0004

#define LCOLF_DEFAULT 0
#define LCOLF_INDRGB 1
#define LCOLF_CONSECRGB 2
#define LCOLF_RGB 3

BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart,
                                     LONG lCount, PLONG alTable);
LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);
LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryColor(HPS hps);
BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryBackColor(HPS hps);

// ---- position, lines, arcs, areas ------------------------------------------------------------------

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint);
BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint);
LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints);

#define DRO_FILL 1L
#define DRO_OUTLINE 2L
#define DRO_OUTLINEFILL 3L
LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);

typedef struct _ARCPARAMS {
    LONG lP;
    LONG lQ;
    LONG lR;
    LONG lS;
} ARCPARAMS, *PARCPARAMS;

BOOL APIENTRY GpiSetArcParams(HPS hps, const ARCPARAMS* parcpArcParams);
BOOL APIENTRY GpiQueryArcParams(HPS hps, PARCPARAMS parcpArcParams);
LONG APIENTRY GpiPartialArc(HPS hps, PPOINTL pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle,
                            FIXED fxSweepAngle);
LONG APIENTRY GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier);

// ---- text -------------------------------------------------------------------------------------

#define TXTBOX_TOPLEFT 0L
#define TXTBOX_BOTTOMLEFT 1L
#define TXTBOX_TOPRIGHT 2L
#define TXTBOX_BOTTOMRIGHT 3L
#define TXTBOX_CONCAT 4L
#define TXTBOX_COUNT 5L

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCSZ pchString);
LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCSZ pchString);
BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2,
                              PPOINTL aptlPoints);

#define FACESIZE 32

// Metrics of the presentation space's current font, in pixels. 228 bytes.
typedef struct _FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize;
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
    LONG FamilyNameAtom;
    LONG FaceNameAtom;
    BYTE panose[12];
} FONTMETRICS, *PFONTMETRICS;

static_assert(sizeof(FONTMETRICS) == 228, "FONTMETRICS is 228 bytes");

BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);

// The fonts installed: one record per face (outline fonts, every size), with its family and face
// name, weight class, fsDefn FM_DEFN_OUTLINE and the nominal size of 10 points; the other fields
// are 0. *pcFonts in: how many records fit in afmMetrics (0 to count only); out: how many were
// written. Returns how many faces were not returned, GPI_ALTERROR on a bad argument.
#define QF_PUBLIC 0x0001L
#define QF_PRIVATE 0x0002L
#define FM_DEFN_OUTLINE 0x0001
LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG pcFonts, LONG lMetricsLength,
                            PFONTMETRICS afmMetrics);
