// The outline as a stroke list: order, points, colours and arcs for each kind of end.
#include <gtest/gtest.h>

#include <string>

#include "buttons.h"
#include "outline.h"

namespace {

// M(x,y) move, L(x,y) line, C(rgb) colour, P(r) arc parameters, A(x,y,start,sweep) arc.
std::string Strokes(LONG cx, LONG cy, ULONG flStyle, BOOL fPressed) {
    // The array is left uninitialised; only the first c entries, those ButtonOutline reports as
    // written, are read below.
    OUTLINESTROKE astroke[OUTLINE_MAXSTROKES];
    ULONG c = ButtonOutline(cx, cy, flStyle, fPressed, astroke);
    std::string s;
    // The longest token is an arc: four numbers of up to 11 characters, three commas, the brackets
    // and "+frac" come to 55 characters plus the terminator, so nothing is cut off.
    char sz[64];
    for (ULONG i = 0; i < c; ++i) {
        const OUTLINESTROKE& k = astroke[i];
        // The kind decides which fields are read: ptl for moves, lines and arc centres, lValue for
        // colours and radii, the fx pair for arcs alone.
        switch (k.ulKind) {
        case OS_MOVE: snprintf(sz, sizeof sz, "M(%d,%d)", k.ptl.x, k.ptl.y); break;
        case OS_LINE: snprintf(sz, sizeof sz, "L(%d,%d)", k.ptl.x, k.ptl.y); break;
        // lValue is signed while %X takes an unsigned argument, hence the cast. Six digits keep
        // leading zeros.
        case OS_COLOR: snprintf(sz, sizeof sz, "C(%06X)", (unsigned)k.lValue); break;
        case OS_ARCPARAMS: snprintf(sz, sizeof sz, "P(%d)", k.lValue); break;
        // Shifting a 16.16 value right by 16 leaves whole degrees: 0x010E0000 gives 270.
        case OS_ARC:
            // Angles are whole degrees: the fraction must be 0.
            snprintf(sz, sizeof sz, "A(%d,%d,%d,%d)%s", k.ptl.x, k.ptl.y, k.fxStart >> 16,
                     k.fxSweep >> 16, (k.fxStart | k.fxSweep) & 0xFFFF ? "+frac" : "");
            break;
        // No expected string contains "?", so an unknown kind fails the comparison and shows its
        // number.
        default: snprintf(sz, sizeof sz, "?%u", (unsigned)k.ulKind); break;
        }
        // Single spaces between tokens and none at the ends: the expected strings must match this
        // exactly, including where a literal is split over two source lines.
        if (!s.empty()) s += ' ';
        s += sz;
    }
    return s;
}

struct Case {
    const char* name;
    LONG cx, cy;
    ULONG flStyle;
    BOOL fPressed;
    const char* strokes;
};

// With R = W - 1, T = H - 1 and r = H / 2 rounded down, the right centres lie at x = R - r and the
// left ones at x = r; y is r for lower arcs and T - r for upper ones. 100 x 36 gives r = 18, x =
// 81 and 18, y = 18 and 17; height 5 gives r = 2 and T - r = 2, a shared centre.
const Case kCases[] = {
    {"square ends", 100, 36, 0, FALSE,
     "M(0,0) C(888888) L(99,0) L(99,35) C(FFFFFF) L(0,35) L(0,1)"},
    {"pressed: all grey", 100, 36, 0, TRUE,
     "M(0,0) C(888888) L(99,0) L(99,35) C(888888) L(0,35) L(0,1)"},
    {"open left: edges still reach column 0", 100, 36, GBS_OPENLEFT, FALSE,
     "M(0,0) C(888888) L(99,0) L(99,35) C(FFFFFF) L(0,35)"},
    {"open right: edges still reach column R", 100, 36, GBS_OPENRIGHT, FALSE,
     "M(0,0) C(888888) L(99,0) M(99,35) C(FFFFFF) L(0,35) L(0,1)"},
    {"open both", 100, 36, GBS_OPENLEFT | GBS_OPENRIGHT, FALSE,
     "M(0,0) C(888888) L(99,0) M(99,35) C(FFFFFF) L(0,35)"},
    {"both rounded, even H: upper arcs one row lower", 100, 36, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, FALSE,
     "M(18,0) C(888888) L(81,0) P(18) A(81,18,270,90) A(81,17,0,45) C(FFFFFF) A(81,17,45,45) "
     "M(81,35) L(18,35) P(18) A(18,17,90,90) A(18,18,180,45) C(888888) A(18,18,225,45)"},
    {"both rounded, odd H: one centre per end", 40, 5, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, FALSE,
     "M(2,0) C(888888) L(37,0) P(2) A(37,2,270,90) A(37,2,0,45) C(FFFFFF) A(37,2,45,45) "
     "M(37,4) L(2,4) P(2) A(2,2,90,90) A(2,2,180,45) C(888888) A(2,2,225,45)"},
    {"both rounded, pressed", 40, 6, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, TRUE,
     "M(3,0) C(888888) L(36,0) P(3) A(36,3,270,90) A(36,2,0,45) C(888888) A(36,2,45,45) "
     "M(36,5) L(3,5) P(3) A(3,2,90,90) A(3,3,180,45) C(888888) A(3,3,225,45)"},
    {"round wins over open on the left", 100, 36, GBS_ROUNDLEFT | GBS_OPENLEFT, FALSE,
     "M(18,0) C(888888) L(99,0) L(99,35) C(FFFFFF) L(18,35) P(18) A(18,17,90,90) A(18,18,180,45) "
     "C(888888) A(18,18,225,45)"},
    {"round wins over open on the right", 100, 36, GBS_ROUNDRIGHT | GBS_OPENRIGHT, FALSE,
     "M(0,0) C(888888) L(81,0) P(18) A(81,18,270,90) A(81,17,0,45) C(FFFFFF) A(81,17,45,45) "
     "M(81,35) L(0,35) L(0,1)"},
    {"icon and no-push bits change nothing", 100, 36, GBS_ICON | GBS_NOPUSH | 0x0010, FALSE,
     "M(0,0) C(888888) L(99,0) L(99,35) C(FFFFFF) L(0,35) L(0,1)"},
    // W < H: nothing is clamped, the bottom and top edges run from right to left.
    {"W < H both rounded", 10, 20, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, FALSE,
     "M(10,0) C(888888) L(-1,0) P(10) A(-1,10,270,90) A(-1,9,0,45) C(FFFFFF) A(-1,9,45,45) "
     "M(-1,19) L(10,19) P(10) A(10,9,90,90) A(10,10,180,45) C(888888) A(10,10,225,45)"},
    {"H 2", 10, 2, 0, FALSE, "M(0,0) C(888888) L(9,0) L(9,1) C(FFFFFF) L(0,1) L(0,1)"},
    {"H 1", 10, 1, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, FALSE,
     "M(0,0) C(888888) L(9,0) P(0) A(9,0,270,90) A(9,0,0,45) C(FFFFFF) A(9,0,45,45) "
     "M(9,0) L(0,0) P(0) A(0,0,90,90) A(0,0,180,45) C(888888) A(0,0,225,45)"},
    {"H 0 W 0", 0, 0, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, FALSE,
     "M(0,0) C(888888) L(-1,0) P(0) A(-1,0,270,90) A(-1,-1,0,45) C(FFFFFF) A(-1,-1,45,45) "
     "M(-1,-1) L(0,-1) P(0) A(0,-1,90,90) A(0,0,180,45) C(888888) A(0,0,225,45)"},
};

TEST(Outline, StrokeTables) {
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the name identifies the failing
    // one.
    for (const Case& c : kCases)
        EXPECT_EQ(Strokes(c.cx, c.cy, c.flStyle, c.fPressed), c.strokes) << c.name;
}

TEST(Outline, ArcAnglesAsFixed) {
    OUTLINESTROKE astroke[OUTLINE_MAXSTROKES];
    ULONG c = ButtonOutline(100, 36, GBS_ROUNDLEFT | GBS_ROUNDRIGHT, FALSE, astroke);
    // Start and sweep in 16.16 degrees, in drawing order: three arcs for the right end, then three
    // for the left. 0x005A is 90, 0x002D is 45, 0x00B4 is 180 and 0x00E1 is 225.
    const FIXED kWant[6][2] = {{0x010E0000, 0x005A0000}, {0x00000000, 0x002D0000},
                               {0x002D0000, 0x002D0000}, {0x005A0000, 0x005A0000},
                               {0x00B40000, 0x002D0000}, {0x00E10000, 0x002D0000}};
    int n = 0;
    for (ULONG i = 0; i < c; ++i) {
        if (astroke[i].ulKind != OS_ARC) continue;
        // Stops the test before a seventh arc would index past kWant.
        ASSERT_LT(n, 6);
        EXPECT_EQ(astroke[i].fxStart, kWant[n][0]) << "arc " << n + 1;
        EXPECT_EQ(astroke[i].fxSweep, kWant[n][1]) << "arc " << n + 1;
        ++n;
    }
    // The loop checks only arcs it meets, so a missing one shows up here.
    EXPECT_EQ(n, 6);
    // Two rounded ends give the longest list in the table above, 15 strokes.
    EXPECT_LE(c, (ULONG)OUTLINE_MAXSTROKES);
}

}  // namespace
