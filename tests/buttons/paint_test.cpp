// GradButton painting, read back from the headless desktop: the body rows, their spans at rounded
// ends, the outline colours, open ends, the label and the icon, disabled looks, tiny and narrow
// buttons, and a repaint of part of a button.
//
// The owner window is painted in a guard colour that no button uses, so a stroke that leaves the
// button shows.
#include <gtest/gtest.h>

#include "support/colour.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "buttonp.h"
#include "outline.h"
#include "shade.h"
#include "world.h"

namespace buttons_test {
namespace {

constexpr uint32_t kGuard = 0xFF00FF;
constexpr uint32_t kBack = 0xCCCCCC;
constexpr uint32_t kShadow = 0x888888;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kBlue = 0x0000FF;  // a base colour whose rows match no other colour used

class Paint : public ButtonWorld {
protected:
    void SetUp() override {
        ButtonWorld::SetUp();
        LONG alIndRgb[2] = {SYSCLR_WINDOW, LONG(kGuard)};
        ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_INDRGB, 0, 2, alIndRgb));
        desk.pump();
    }

    // A painted button of the given base colour.
    HWND Make(ULONG flStyle, PCSZ psz, LONG cx, LONG cy, ULONG clr = kBlue, BYTE fbState = 0, LONG x = 20,
              LONG y = 20) {
        HWND hwnd = Create(flStyle, psz, cx, cy, 7, x, y);
        EXPECT_NE(hwnd, NULLHANDLE);
        WinSendMsg(hwnd, GBM_SETCOLOR, MPFROMLONG(clr), 0);
        Data(hwnd)->fbState = fbState;
        desk.pump();
        return hwnd;
    }

    uint32_t Px(HWND hwnd, LONG x, LONG y) { return desk.pixel(hwnd, x, y); }

    // Every pixel of the one-pixel ring just outside the button still shows the owner.
    void ExpectGuardRing(HWND hwnd) {
        RECTL rcl;
        WinQueryWindowRect(hwnd, &rcl);
        for (LONG x = -1; x <= rcl.xRight; ++x) {
            EXPECT_EQ(Px(hwnd, x, -1), kGuard) << "below, x " << x;
            EXPECT_EQ(Px(hwnd, x, rcl.yTop), kGuard) << "above, x " << x;
        }
        for (LONG y = 0; y < rcl.yTop; ++y) {
            EXPECT_EQ(Px(hwnd, -1, y), kGuard) << "left, y " << y;
            EXPECT_EQ(Px(hwnd, rcl.xRight, y), kGuard) << "right, y " << y;
        }
    }

    // The colour of the outline near angle deg on a circle of radius r round (xc, yc): every
    // outline-coloured pixel within a pixel and a half of the ideal point, which must agree.
    uint32_t ArcColour(HWND hwnd, double xc, double yc, double r, double deg) {
        const double a = deg * std::numbers::pi / 180.0;
        const double x = xc + r * std::cos(a), y = yc + r * std::sin(a);
        uint32_t found = 0;
        int n = 0;
        for (LONG py = LONG(std::floor(y - 1.5)); py <= LONG(std::ceil(y + 1.5)); ++py)
            for (LONG px = LONG(std::floor(x - 1.5)); px <= LONG(std::ceil(x + 1.5)); ++px) {
                if (std::hypot(px - x, py - y) > 1.5) continue;
                const uint32_t c = Px(hwnd, px, py);
                if (c != kShadow && c != kLight) continue;
                if (n++ && c != found) {
                    ADD_FAILURE() << "both outline colours near " << deg << " degrees";
                    return 0;
                }
                found = c;
            }
        if (!n) ADD_FAILURE() << "no outline near " << deg << " degrees";
        return found;
    }
    // Rows of a button with both ends rounded: no body pixel left of a row's start or right of its end,
    // and inside the span only the row's colour or the outline drawn over it.
    void ExpectSpans(HWND hwnd, LONG cx, LONG cy, ULONG flStyle) {
        for (LONG y = 1; y < cy; ++y) {
            LONG xStart, xEnd;
            ButtonRowSpan(cx, cy, y, flStyle, &xStart, &xEnd);
            const uint32_t row = ButtonRowColor(kBlue, cy, y, FALSE);
            for (LONG x = 0; x < cx; ++x) {
                const uint32_t c = Px(hwnd, x, y);
                if (x < xStart || x > xEnd)
                    EXPECT_TRUE(c == kBack || c == kShadow || c == kLight) << x << "," << y << " " << std::hex << c;
                else
                    EXPECT_TRUE(c == row || c == kShadow || c == kLight) << x << "," << y << " " << std::hex << c;
            }
        }
    }
};

// ---- body rows --------------------------------------------------------------------------------

TEST_F(Paint, RowColours) {
    struct {
        ULONG clr;
        BYTE fb;
        LONG y;
        uint32_t rgb;
    } const kCases[] = {
        {0xCCCCCC, 0, 1, 0x686868},         {0xCCCCCC, 0, 18, 0x999999},
        {0xCCCCCC, 0, 34, 0xC6C6C6},        {0xCCCCCC, GBF_MOUSEDOWN, 1, 0x676767},
        {0xCCCCCC, GBF_KEYDOWN, 18, 0x888888}, {0xCCCCCC, GBF_KEYDOWN | GBF_MOUSEDOWN, 1, 0x676767},
        {0xFF0000, 0, 1, 0x830000},         {0xFF0000, 0, 34, 0xF70000},
        {0xFF0000, GBF_MOUSEDOWN, 34, 0xCF0000}, {0xFFFFFF, 0, 1, 0x838383},
        {0xFFFFFF, 0, 34, 0xF7F7F7},        {0x000000, 0, 18, 0x000000},
        {0x000000, GBF_KEYDOWN, 34, 0x000000},
        // Tracking without the pointer over the button is not pressed.
        {0xCCCCCC, GBF_TRACKING, 18, 0x999999},
    };
    for (const auto& c : kCases) {
        HWND hwnd = Make(0, "", 100, 36, c.clr, c.fb);
        for (LONG x : {1, 50, 98})
            EXPECT_EQ(Px(hwnd, x, c.y), c.rgb) << std::hex << "base " << c.clr << " state " << int(c.fb)
                                              << std::dec << " at (" << x << ", " << c.y << ")";
        WinDestroyWindow(hwnd);
    }
}

TEST_F(Paint, TopRowWhereTheTopEdgeEnds) {
    // Row T is under the top edge, except where a rounded end begins: with GBS_ROUNDLEFT row 35
    // of a 36-pixel button starts at r - s(35) = 13, left of the edge's end at r = 18 and above
    // the arc, which passes row 34 there.
    struct {
        ULONG clr;
        BYTE fb;
        uint32_t rgb;
    } const kCases[] = {
        {0xCCCCCC, 0, 0xC9C9C9},       {0xCCCCCC, GBF_MOUSEDOWN, 0xA8A8A8},
        {0xFF0000, 0, 0xFB0000},       {0xFF0000, GBF_KEYDOWN, 0xD20000},
        {0xFFFFFF, 0, 0xFBFBFB},
    };
    for (const auto& c : kCases) {
        HWND hwnd = Make(GBS_ROUNDLEFT, "", 100, 36, c.clr, c.fb);
        EXPECT_EQ(Px(hwnd, 13, 35), c.rgb) << std::hex << "base " << c.clr << " state " << int(c.fb);
        EXPECT_EQ(Px(hwnd, 12, 35), kBack);
        WinDestroyWindow(hwnd);
    }
}

TEST_F(Paint, EveryRowOfTheBody) {
    HWND hwnd = Make(0, "", 60, 36, 0x40C0FF);
    for (LONG y = 1; y < 35; ++y)
        for (LONG x = 1; x < 59; ++x) ASSERT_EQ(Px(hwnd, x, y), ButtonRowColor(0x40C0FF, 36, y, FALSE)) << x << "," << y;
    ExpectGuardRing(hwnd);
}

TEST_F(Paint, RowSpansOfHeightSix) {
    const ULONG fl = GBS_ROUNDLEFT | GBS_ROUNDRIGHT;
    HWND hwnd = Make(fl, "", 40, 6);
    ExpectSpans(hwnd, 40, 6, fl);
    // Rows 1 to 5 start at 1, 1, 0, 1, 1: the top-left and bottom-left corners show the
    // background. They end at W - 1, W - 1, W, W - 1, W - 1: one column further out on the right,
    // so the right corners show the body.
    EXPECT_EQ(Px(hwnd, 0, 5), kBack);
    EXPECT_EQ(Px(hwnd, 0, 1), kBack);
    EXPECT_EQ(Px(hwnd, 39, 5), ButtonRowColor(kBlue, 6, 5, FALSE));
    EXPECT_EQ(Px(hwnd, 39, 1), ButtonRowColor(kBlue, 6, 1, FALSE));
    // Row 0 is the bottom edge from r to R - r only.
    EXPECT_EQ(Px(hwnd, 0, 0), kBack);
    EXPECT_EQ(Px(hwnd, 39, 0), kBack);
    EXPECT_EQ(Px(hwnd, 20, 0), kShadow);
    ExpectGuardRing(hwnd);
}

TEST_F(Paint, RowSpansOfHeightFive) {
    const ULONG fl = GBS_ROUNDLEFT | GBS_ROUNDRIGHT;
    HWND hwnd = Make(fl, "", 40, 5);
    ExpectSpans(hwnd, 40, 5, fl);
    // Every row runs from 0 to W: the body shows no rounding, but the outline does.
    EXPECT_EQ(Px(hwnd, 0, 4), ButtonRowColor(kBlue, 5, 4, FALSE));
    EXPECT_EQ(Px(hwnd, 39, 4), ButtonRowColor(kBlue, 5, 4, FALSE));
    EXPECT_EQ(Px(hwnd, 0, 0), kBack);
    EXPECT_EQ(Px(hwnd, 0, 2), kLight);   // the left end's outline
    EXPECT_EQ(Px(hwnd, 39, 2), kShadow);  // the right end's outline
    ExpectGuardRing(hwnd);
}

// ---- outline ----------------------------------------------------------------------------------

TEST_F(Paint, SquareCornersAndEdges) {
    HWND hwnd = Make(0, "", 100, 36);
    EXPECT_EQ(Px(hwnd, 0, 0), kShadow);  // the left edge stops at row 1
    EXPECT_EQ(Px(hwnd, 99, 0), kShadow);
    EXPECT_EQ(Px(hwnd, 0, 35), kLight);
    const uint32_t topRight = Px(hwnd, 99, 35);
    EXPECT_TRUE(topRight == kShadow || topRight == kLight) << std::hex << topRight;
    for (LONG x : {1, 50, 98}) {
        EXPECT_EQ(Px(hwnd, x, 0), kShadow) << x;
        EXPECT_EQ(Px(hwnd, x, 35), kLight) << x;
    }
    for (LONG y : {1, 18, 34}) {
        EXPECT_EQ(Px(hwnd, 0, y), kLight) << y;
        EXPECT_EQ(Px(hwnd, 99, y), kShadow) << y;
    }
    ExpectGuardRing(hwnd);
}

TEST_F(Paint, PressedOutlineIsAllShadow) {
    HWND hwnd = Make(GBS_ROUNDRIGHT, "", 100, 36, kBlue, GBF_MOUSEDOWN);
    for (LONG x : {1, 50, 70}) {
        EXPECT_EQ(Px(hwnd, x, 0), kShadow) << x;
        EXPECT_EQ(Px(hwnd, x, 35), kShadow) << x;
    }
    for (LONG y : {1, 18, 34}) EXPECT_EQ(Px(hwnd, 0, y), kShadow) << y;
    for (double deg : {0.0, 30.0, 45.0, 60.0, 85.0, 300.0}) EXPECT_EQ(ArcColour(hwnd, 81, 17.5, 18, deg), kShadow) << deg;
}

TEST_F(Paint, RoundEndsMeetOnTheDiagonals) {
    // 100 x 36: r = 18; right end round (81, 18) below and (81, 17) above, left end round (18, 17)
    // above and (18, 18) below.
    HWND hwnd = Make(GBS_ROUNDLEFT | GBS_ROUNDRIGHT, "", 100, 36);
    struct {
        double xc, yc, deg;
        uint32_t rgb;
    } const kArcs[] = {
        {81, 18, 280, kShadow}, {81, 18, 330, kShadow}, {81, 17, 10, kShadow},  {81, 17, 35, kShadow},
        {81, 17, 55, kLight},   {81, 17, 80, kLight},   {18, 17, 100, kLight},  {18, 17, 170, kLight},
        {18, 18, 190, kLight},  {18, 18, 215, kLight},  {18, 18, 235, kShadow}, {18, 18, 260, kShadow},
    };
    for (const auto& a : kArcs) EXPECT_EQ(ArcColour(hwnd, a.xc, a.yc, 18, a.deg), a.rgb) << a.deg << " degrees";
    // On the diagonals the later stroke wins: arc 3 (light) starts where arc 2 ends, arc 6
    // (shadow) where arc 5 ends.
    EXPECT_EQ(Px(hwnd, 81 + 13, 17 + 13), kLight);
    EXPECT_EQ(Px(hwnd, 18 - 13, 18 - 13), kShadow);
    // For an even height the halves are one row apart, joined by a one-pixel step.
    EXPECT_EQ(Px(hwnd, 99, 18), kShadow);
    EXPECT_EQ(Px(hwnd, 99, 17), kShadow);
    EXPECT_EQ(Px(hwnd, 0, 17), kLight);
    EXPECT_EQ(Px(hwnd, 0, 18), kLight);
    // The ends span exactly rows 0 to T, and the edges join the arcs.
    EXPECT_EQ(Px(hwnd, 81, 0), kShadow);
    EXPECT_EQ(Px(hwnd, 18, 0), kShadow);
    EXPECT_EQ(Px(hwnd, 81, 35), kLight);
    EXPECT_EQ(Px(hwnd, 18, 35), kLight);
    // The corners are outside the circles.
    EXPECT_EQ(Px(hwnd, 0, 0), kBack);
    EXPECT_EQ(Px(hwnd, 0, 35), kBack);
    EXPECT_EQ(Px(hwnd, 99, 0), kBack);
    EXPECT_EQ(Px(hwnd, 99, 35), kBack);
    ExpectGuardRing(hwnd);
}

TEST_F(Paint, OddHeightSharesOneCentre) {
    HWND hwnd = Make(GBS_ROUNDLEFT | GBS_ROUNDRIGHT, "", 100, 37);
    EXPECT_EQ(Px(hwnd, 99, 18), kShadow);  // 0 degrees on the right
    EXPECT_EQ(Px(hwnd, 0, 18), kLight);    // 180 degrees on the left
    EXPECT_EQ(Px(hwnd, 81, 0), kShadow);
    EXPECT_EQ(Px(hwnd, 81, 36), kLight);
    EXPECT_EQ(ArcColour(hwnd, 81, 18, 18, 20), kShadow);
    EXPECT_EQ(ArcColour(hwnd, 81, 18, 18, 70), kLight);
    EXPECT_EQ(ArcColour(hwnd, 18, 18, 18, 200), kLight);
    EXPECT_EQ(ArcColour(hwnd, 18, 18, 18, 250), kShadow);
}

TEST_F(Paint, OpenEnds) {
    HWND hwndLeft = Make(GBS_OPENLEFT, "", 100, 36, kBlue, 0, 20, 20);
    HWND hwndRight = Make(GBS_OPENRIGHT, "", 100, 36, kBlue, 0, 20, 80);
    for (LONG y = 1; y < 35; ++y) {
        const uint32_t row = ButtonRowColor(kBlue, 36, y, FALSE);
        EXPECT_EQ(Px(hwndLeft, 0, y), row) << y;     // no left edge
        EXPECT_EQ(Px(hwndLeft, 99, y), kShadow) << y;
        EXPECT_EQ(Px(hwndRight, 99, y), row) << y;   // no right edge
        EXPECT_EQ(Px(hwndRight, 0, y), kLight) << y;
    }
    // The top and bottom edges still reach column 0 and column R.
    EXPECT_EQ(Px(hwndLeft, 0, 0), kShadow);
    EXPECT_EQ(Px(hwndLeft, 0, 35), kLight);
    EXPECT_EQ(Px(hwndRight, 99, 0), kShadow);
    EXPECT_EQ(Px(hwndRight, 99, 35), kLight);
    ExpectGuardRing(hwndLeft);
    ExpectGuardRing(hwndRight);
}

TEST_F(Paint, RoundWinsOverOpen) {
    for (auto [flRound, flOpen] : {std::pair{ULONG(GBS_ROUNDLEFT), ULONG(GBS_OPENLEFT)},
                                   std::pair{ULONG(GBS_ROUNDRIGHT), ULONG(GBS_OPENRIGHT)}}) {
        HWND hwndA = Make(flRound, "Ab", 100, 36, kBlue, 0, 20, 20);
        HWND hwndB = Make(flRound | flOpen, "Ab", 100, 36, kBlue, 0, 20, 80);
        for (LONG y = 0; y < 36; ++y)
            for (LONG x = 0; x < 100; ++x) ASSERT_EQ(Px(hwndA, x, y), Px(hwndB, x, y)) << x << "," << y;
        WinDestroyWindow(hwndA);
        WinDestroyWindow(hwndB);
    }
}

// ---- label ------------------------------------------------------------------------------------

// A copy of a button's look made by hand: a button with the same body and no label, then the label
// drawn over it with the window system's own calls at the place it should have.
class Label : public Paint {
protected:
    // Draws psz on hwnd in rgb with its reference point chosen so that the string is centred
    // on (x, y): on its advance width, and on the middle of its box.
    void DrawTextCentred(HWND hwnd, PCSZ psz, LONG x, LONG y, LONG rgb) {
        HPS hps = WinGetPS(hwnd);
        GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
        POINTL aptl[TXTBOX_COUNT] = {};
        ASSERT_TRUE(GpiQueryTextBox(hps, LONG(strlen(psz)), psz, TXTBOX_COUNT, aptl));
        ASSERT_GT(aptl[TXTBOX_CONCAT].x, 0);
        POINTL ptl = {x - (aptl[TXTBOX_CONCAT].x >> 1), y - ((aptl[TXTBOX_TOPLEFT].y + aptl[TXTBOX_BOTTOMLEFT].y) >> 1)};
        GpiSetColor(hps, rgb);
        GpiCharStringAt(hps, &ptl, LONG(strlen(psz)), psz);
        WinReleasePS(hps);
    }
    void DrawIcon(HWND hwnd, ULONG id, LONG x, LONG y, ULONG fs) {
        HPOINTER hptr = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, id);
        ASSERT_NE(hptr, NULLHANDLE) << "test_buttons needs the program's pointer resources";
        HPS hps = WinGetPS(hwnd);
        WinDrawPointer(hps, x, y, hptr, fs);
        WinReleasePS(hps);
        WinDestroyPointer(hptr);
    }
    LONG CountDiff(HWND hwndA, HWND hwndB, LONG cx, LONG cy) {
        LONG cDiff = 0;
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x) cDiff += Px(hwndA, x, y) != Px(hwndB, x, y);
        return cDiff;
    }
    void ExpectSame(HWND hwndA, HWND hwndB, LONG cx, LONG cy) { EXPECT_EQ(CountDiff(hwndA, hwndB, cx, cy), 0); }
    // Pixels of exactly one colour in the button.
    LONG CountColour(HWND hwnd, LONG cx, LONG cy, uint32_t rgb) {
        LONG c = 0;
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x) c += Px(hwnd, x, y) == rgb;
        return c;
    }
};

TEST_F(Label, TextCentre) {
    struct {
        ULONG fl;
        BYTE fb;
        LONG x, y;
    } const kCases[] = {
        {0, 0, 49, 17},
        {GBS_ROUNDRIGHT, 0, 32, 17},
        {GBS_ROUNDLEFT, 0, 66, 17},
        {GBS_ROUNDLEFT | GBS_ROUNDRIGHT, 0, 49, 17},
        {0, GBF_KEYDOWN, 50, 16},
        {GBS_ROUNDRIGHT, GBF_MOUSEDOWN, 33, 16},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("style " + std::to_string(c.fl) + " state " + std::to_string(c.fb));
        HWND hwnd = Make(c.fl, "Hue", 100, 36, 0xFFCCCC, c.fb, 20, 20);
        HWND hwndRef = Make(c.fl, "", 100, 36, 0xFFCCCC, c.fb, 20, 80);
        EXPECT_GT(CountDiff(hwnd, hwndRef, 100, 36), 10) << "the text shows";
        DrawTextCentred(hwndRef, "Hue", c.x, c.y, 0x000000);
        ExpectSame(hwnd, hwndRef, 100, 36);
        WinDestroyWindow(hwnd);
        WinDestroyWindow(hwndRef);
    }
}

// Every load of an icon is the caller's own pointer, drawn the same as the first: destroying one
// (the window system keeps the resource decoded once) leaves the next loads whole.
TEST_F(Label, EveryLoadOfAnIconIsTheCallersOwnAndDrawsTheSame) {
    HWND hwndFirst = Make(0, "", 40, 40, 0xFFCCCC, 0, 20, 20);
    HWND hwndLater = Make(0, "", 40, 40, 0xFFCCCC, 0, 80, 20);
    HWND hwndAfter = Make(0, "", 40, 40, 0xFFCCCC, 0, 140, 20);
    const HPOINTER first = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 101);
    const HPOINTER later = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 101);
    ASSERT_NE(first, NULLHANDLE);
    ASSERT_NE(later, NULLHANDLE);
    EXPECT_NE(first, later);
    auto draw = [](HWND hwnd, HPOINTER hptr) {
        HPS hps = WinGetPS(hwnd);
        EXPECT_TRUE(WinDrawPointer(hps, 4, 4, hptr, DP_NORMAL));
        WinReleasePS(hps);
    };
    draw(hwndFirst, first);
    EXPECT_TRUE(WinDestroyPointer(first));
    EXPECT_FALSE(WinDestroyPointer(first));
    draw(hwndLater, later);
    EXPECT_TRUE(WinDestroyPointer(later));
    const HPOINTER after = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 101);
    ASSERT_NE(after, NULLHANDLE);
    draw(hwndAfter, after);
    EXPECT_TRUE(WinDestroyPointer(after));
    desk.pump();
    EXPECT_GT(CountColour(hwndFirst, 40, 40, 0x0000FF) + CountColour(hwndFirst, 40, 40, 0xFF0000), 0)
        << "the icon shows";
    ExpectSame(hwndFirst, hwndLater, 40, 40);
    ExpectSame(hwndFirst, hwndAfter, 40, 40);
}

TEST_F(Label, DisabledTextIsGrey) {
    HWND hwnd = Make(0, "Off", 100, 36, 0xFFCCCC, 0, 20, 20);
    HWND hwndRef = Make(0, "", 100, 36, 0xFFCCCC, 0, 20, 80);
    WinEnableWindow(hwnd, FALSE);
    desk.pump();
    EXPECT_EQ(CountColour(hwnd, 100, 36, 0x000000), 0);
    DrawTextCentred(hwndRef, "Off", 49, 17, 0x888888);
    ExpectSame(hwnd, hwndRef, 100, 36);
    // Pressed and disabled at once: pressed body and outline, the label moved and grey.
    Data(hwnd)->fbState = GBF_MOUSEDOWN;
    Data(hwndRef)->fbState = GBF_MOUSEDOWN;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    WinInvalidateRect(hwndRef, nullptr, FALSE);
    desk.pump();
    DrawTextCentred(hwndRef, "Off", 50, 16, 0x888888);
    ExpectSame(hwnd, hwndRef, 100, 36);
    EXPECT_EQ(Px(hwnd, 50, 35), kShadow);
}

TEST_F(Label, EmptyTextShowsNothing) {
    HWND hwnd = Make(0, "", 100, 36, 0xFFCCCC);
    for (LONG y = 1; y < 35; ++y)
        for (LONG x = 1; x < 99; ++x) ASSERT_EQ(Px(hwnd, x, y), ButtonRowColor(0xFFCCCC, 36, y, FALSE)) << x << "," << y;
}

TEST_F(Label, IconCorner) {
    const LONG cxPointer = WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER);
    ASSERT_EQ(cxPointer, 32);
    struct {
        ULONG fl;
        BYTE fb;
        bool fEnabled;
        LONG x, y;
        ULONG fs;
    } const kCases[] = {
        {GBS_ICON, 0, true, 33, 1, DP_NORMAL},
        {GBS_ICON, GBF_KEYDOWN, true, 34, 0, DP_NORMAL},
        {GBS_ICON | GBS_ROUNDRIGHT, 0, true, 16, 1, DP_NORMAL},
        {GBS_ICON, 0, false, 33, 1, DP_HALFTONED},
        {GBS_ICON | GBS_ROUNDLEFT, GBF_MOUSEDOWN, false, 51, 0, DP_HALFTONED},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("style " + std::to_string(c.fl) + " state " + std::to_string(c.fb) +
                     (c.fEnabled ? "" : " disabled"));
        HWND hwnd = Make(c.fl, "100", 100, 36, 0xCCFFCC, c.fb, 20, 20);
        // A button of the same look whose text gives no icon.
        HWND hwndRef = Make(c.fl, "none", 100, 36, 0xCCFFCC, c.fb, 20, 80);
        if (!c.fEnabled) {
            WinEnableWindow(hwnd, FALSE);
            desk.pump();
        }
        DrawIcon(hwndRef, 100, c.x, c.y, c.fs);
        ExpectSame(hwnd, hwndRef, 100, 36);
        WinDestroyWindow(hwnd);
        WinDestroyWindow(hwndRef);
    }
}

TEST_F(Label, HalftonedIconDiffers) {
    HWND hwndOn = Make(GBS_ICON, "101", 100, 36, 0xCCFFCC, 0, 20, 20);
    HWND hwndOff = Make(GBS_ICON, "101", 100, 36, 0xCCFFCC, 0, 20, 80);
    HWND hwndBare = Make(GBS_ICON, "", 100, 36, 0xCCFFCC, 0, 20, 140);
    WinEnableWindow(hwndOff, FALSE);
    desk.pump();
    LONG cIcon = 0, cDiff = 0, cHidden = 0;
    for (LONG y = 0; y < 36; ++y)
        for (LONG x = 0; x < 100; ++x) {
            cIcon += Px(hwndOn, x, y) != Px(hwndBare, x, y);
            cDiff += Px(hwndOn, x, y) != Px(hwndOff, x, y);
            cHidden += Px(hwndOff, x, y) != Px(hwndBare, x, y);
        }
    EXPECT_GT(cIcon, 50) << "the icon shows";
    EXPECT_GT(cDiff, 0) << "the disabled icon looks different";
    EXPECT_GT(cHidden, 0) << "the disabled icon still shows";
}

// ---- tiny and narrow buttons ------------------------------------------------------------------

TEST_F(Paint, NarrowerThanHigh) {
    // Nothing is clamped: the edges and rows run from right to left, and nothing leaves the
    // window.
    for (LONG cx : {0, 1, 2, 10, 19}) {
        HWND hwnd = Make(GBS_ROUNDLEFT | GBS_ROUNDRIGHT, "Wide text", cx, 20);
        for (LONG y = 0; y < 20; ++y)
            for (LONG x = 0; x < cx; ++x) {
                const uint32_t c = Px(hwnd, x, y);
                ASSERT_NE(c, kGuard) << cx << ": " << x << "," << y;
            }
        ExpectGuardRing(hwnd);
        WinDestroyWindow(hwnd);
    }
    HWND hwnd = Make(GBS_ROUNDLEFT | GBS_ROUNDRIGHT, "", 10, 20);
    EXPECT_EQ(Px(hwnd, 5, 10), ButtonRowColor(kBlue, 20, 10, FALSE));  // the body is there
}

TEST_F(Paint, TinyHeights) {
    for (ULONG fl : {ULONG(0), ULONG(GBS_ROUNDLEFT | GBS_ROUNDRIGHT), ULONG(GBS_OPENLEFT | GBS_OPENRIGHT | GBS_ICON)}) {
        SCOPED_TRACE("style " + std::to_string(fl));
        HWND hwnd0 = Make(fl, "", 30, 0, kBlue, 0, 20, 20);
        HWND hwnd1 = Make(fl, "", 30, 1, kBlue, 0, 20, 40);
        HWND hwnd2 = Make(fl, "", 30, 2, kBlue, 0, 20, 60);
        HWND hwnd0x0 = Make(fl, "", 0, 0, kBlue, GBF_KEYDOWN, 20, 80);
        ExpectGuardRing(hwnd0);
        ExpectGuardRing(hwnd1);
        ExpectGuardRing(hwnd2);
        ExpectGuardRing(hwnd0x0);
        if (fl == 0) {
            // H = 1: the top edge, drawn last, covers the one row (the right-most column, where the
            // right edge ends and the top edge begins, may take either colour).
            for (LONG x = 0; x < 29; ++x) EXPECT_EQ(Px(hwnd1, x, 0), kLight) << x;
            // H = 2: the bottom edge, and the top edge over the one gradient row.
            for (LONG x = 0; x < 29; ++x) {
                EXPECT_EQ(Px(hwnd2, x, 0), kShadow) << x;
                EXPECT_EQ(Px(hwnd2, x, 1), kLight) << x;
            }
            EXPECT_EQ(Px(hwnd2, 29, 0), kShadow);
        }
        WinDestroyWindow(hwnd0);
        WinDestroyWindow(hwnd1);
        WinDestroyWindow(hwnd2);
        WinDestroyWindow(hwnd0x0);
    }
}

// ---- partial repaints -------------------------------------------------------------------------

// The pixels of a cx by cy window, row by row from the bottom.
std::vector<uint32_t> Pixels(pm::test::Desktop& desk, HWND hwnd, LONG cx, LONG cy) {
    std::vector<uint32_t> v;
    for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x) v.push_back(desk.pixel(hwnd, x, y));
    return v;
}

// Paints the whole window black from outside the paint cycle: whatever a paint leaves unwritten
// shows black afterwards.
void Spoil(HWND hwnd) {
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    HPS hps = WinGetPS(hwnd);
    WinFillRect(hps, &rcl, CLR_BLACK);
    WinReleasePS(hps);
}

TEST_F(Paint, TwoHalfPaintsEqualOneFullPaint) {
    // Every combination of the style bits that change the look, at an odd and an even height.
    for (ULONG i = 0; i < 32; ++i) {
        const ULONG fl = (i & 0xF) | ((i & 0x10) ? GBS_ICON : 0);
        for (LONG cy : {37, 36})
            for (BYTE fb : {BYTE(0), BYTE(GBF_KEYDOWN)}) {
                SCOPED_TRACE("style " + std::to_string(fl) + " height " + std::to_string(cy) + " state " +
                             std::to_string(fb));
                const LONG cx = 101;
                HWND hwnd = Make(fl, fl & GBS_ICON ? "100" : "Half and half", cx, cy, 0x80C040, fb);
                const std::vector<uint32_t> full = Pixels(desk, hwnd, cx, cy);
                // Spoil the button, then repaint it in two parts that split the label, the arcs
                // and both diagonals.
                Spoil(hwnd);
                ASSERT_EQ(pm::test::Rgb(Px(hwnd, 50, 18)), 0x000000u);
                RECTL rclLeft = {0, 0, 47, cy}, rclRight = {47, 0, cx, cy};
                WinInvalidateRect(hwnd, &rclLeft, FALSE);
                desk.pump();
                WinInvalidateRect(hwnd, &rclRight, FALSE);
                desk.pump();
                EXPECT_TRUE(Pixels(desk, hwnd, cx, cy) == full) << "left and right halves";
                // The same across a horizontal cut.
                Spoil(hwnd);
                RECTL rclLow = {0, 0, cx, 19}, rclHigh = {0, 19, cx, cy};
                WinInvalidateRect(hwnd, &rclHigh, FALSE);
                desk.pump();
                WinInvalidateRect(hwnd, &rclLow, FALSE);
                desk.pump();
                EXPECT_TRUE(Pixels(desk, hwnd, cx, cy) == full) << "lower and upper halves";
                WinDestroyWindow(hwnd);
            }
    }
}

// ---- one write per pixel ----------------------------------------------------------------------

// The body and the outline as a paint that fills the whole window with the background first
// would draw them: the background under everything, every row over it, then the outline.
void PaintLayered(HWND hwnd, LONG cx, LONG cy, ULONG flStyle, ULONG clrBase, BOOL fPressed) {
    HPS hps = WinGetPS(hwnd);
    RECTL rcl = {0, 0, cx, cy};
    WinFillRect(hps, &rcl, CLR_PALEGRAY);
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    for (LONG y = 1; y < cy; ++y) {
        LONG xStart, xEnd;
        ButtonRowSpan(cx, cy, y, flStyle, &xStart, &xEnd);
        GpiSetColor(hps, LONG(ButtonRowColor(clrBase, cy, y, fPressed)));
        POINTL ptl = {xStart, y};
        GpiMove(hps, &ptl);
        ptl.x = xEnd;
        GpiLine(hps, &ptl);
    }
    OUTLINESTROKE astroke[OUTLINE_MAXSTROKES];
    const ULONG c = ButtonOutline(cx, cy, flStyle, fPressed, astroke);
    for (ULONG i = 0; i < c; ++i) {
        OUTLINESTROKE& st = astroke[i];
        switch (st.ulKind) {
        case OS_MOVE: GpiMove(hps, &st.ptl); break;
        case OS_LINE: GpiLine(hps, &st.ptl); break;
        case OS_COLOR: GpiSetColor(hps, st.lValue); break;
        case OS_ARCPARAMS: {
            ARCPARAMS arcp = {st.lValue, st.lValue, 0, 0};
            GpiSetArcParams(hps, &arcp);
            break;
        }
        case OS_ARC: GpiPartialArc(hps, &st.ptl, MAKEFIXED(1, 0), st.fxStart, st.fxSweep); break;
        }
    }
    WinReleasePS(hps);
}

TEST_F(Paint, BackgroundOnlyWhereNothingElseDraws) {
    // The paint fills the background only beside the rows, yet every pixel comes out as if the
    // whole window had been filled first: a repaint over black equals the layered paint.
    const struct {
        LONG cx, cy;
    } kSizes[] = {{100, 36}, {101, 37}, {40, 6}, {40, 5}, {19, 20}, {4, 9}, {2, 8}, {2, 9},
                  {1, 1},    {2, 2},    {30, 3}, {0, 5},  {5, 0},   {3, 40}};
    for (ULONG fl = 0; fl < 16; ++fl)
        for (const auto& sz : kSizes)
            for (BYTE fb : {BYTE(0), BYTE(GBF_MOUSEDOWN)}) {
                SCOPED_TRACE("style " + std::to_string(fl) + " size " + std::to_string(sz.cx) + "x" +
                             std::to_string(sz.cy) + " state " + std::to_string(fb));
                HWND hwnd = Make(fl, "", sz.cx, sz.cy, 0x80C040, fb);
                Spoil(hwnd);
                WinInvalidateRect(hwnd, nullptr, FALSE);
                desk.pump();
                const std::vector<uint32_t> painted = Pixels(desk, hwnd, sz.cx, sz.cy);
                PaintLayered(hwnd, sz.cx, sz.cy, fl, 0x80C040, fb != 0);
                const std::vector<uint32_t> layered = Pixels(desk, hwnd, sz.cx, sz.cy);
                for (size_t i = 0; i < painted.size(); ++i)
                    ASSERT_EQ(painted[i], layered[i]) << "pixel " << LONG(i) % sz.cx << "," << LONG(i) / sz.cx;
                ExpectGuardRing(hwnd);
                WinDestroyWindow(hwnd);
            }
}

}  // namespace
}  // namespace buttons_test
