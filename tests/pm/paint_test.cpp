// Painting: clipping to visible pixels, z-order, partial repaints, WM_SIZE on a real change.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/desktop.h"
#include "support/recorder.h"
#include "support/reference.h"
#include "pm/win/testing.h"

namespace pm::test {
namespace {

// Fills its whole window with the RGB colour in its window word, whatever the update area was.
MRESULT EXPENTRY FillProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        // The presentation space is clipped to the part that needs painting, so filling the whole
        // rectangle below changes only those pixels. The tests can therefore detect a wrong clip
        // by its colour.
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinQueryWindowRect(hwnd, &r);
        // Switches the space to RGB. Without it the window word would be taken as a colour index.
        GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &r, LONG(WinQueryWindowULong(hwnd, 0)));
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct PaintTest : ::testing::Test {
    Desktop desk{200, 200};
    // The last argument reserves the four bytes of window words that hold the colour.
    // CS_SIZEREDRAW makes a change of size invalidate the whole window.
    void SetUp() override { WinRegisterClass(desk.hab(), "Fill", FillProc, CS_SIZEREDRAW, 4); }
    HWND make(HWND parent, uint32_t rgb, LONG x, LONG y, LONG cx, LONG cy, HWND behind = HWND_TOP) {
        // Created hidden, so that the colour is in place before the first paint. Showing it
        // afterwards is what makes it need painting.
        HWND h = WinCreateWindow(parent, "Fill", "", 0, x, y, cx, cy, parent, behind, 1, nullptr, nullptr);
        WinSetWindowULong(h, 0, rgb);
        WinShowWindow(h, TRUE);
        return h;
    }
};

// In top's coordinates lower covers 10 to 49 and upper covers 30 to 69, so they overlap from 30 to
// 49. Point (25, 25) of lower is (35, 35) in top and (5, 5) in upper, which makes it the pixel
// that tells who is in front. inner sits in lower's bottom left corner, clear of the overlap.
TEST_F(PaintTest, ChildrenAndSiblingsClipEachOther) {
    HWND top = make(HWND_DESKTOP, 0x111111, 10, 10, 100, 100);
    HWND lower = make(top, 0x00FF00, 10, 10, 40, 40);
    HWND upper = make(top, 0xFF0000, 30, 30, 40, 40);  // created later, on top
    HWND inner = make(lower, 0x0000FF, 0, 0, 5, 5);
    desk.pump();
    EXPECT_EQ(desk.pixel(top, 0, 0), 0x111111u);
    EXPECT_EQ(desk.pixel(lower, 10, 10), 0x00FF00u);
    EXPECT_EQ(desk.pixel(upper, 5, 5), 0xFF0000u) << "the upper sibling covers the lower one";
    EXPECT_EQ(desk.pixel(lower, 25, 25), 0xFF0000u);
    EXPECT_EQ(desk.pixel(inner, 2, 2), 0x0000FFu) << "a child is not painted over by its parent";
    // Repainting the lower sibling alone touches none of the others' pixels.
    WinSetWindowULong(lower, 0, 0x00FFFF);
    // The new colour in the window word shows only after a repaint, and FALSE leaves the children
    // out of it. FillProc still fills all of lower, so only clipping protects upper and inner.
    WinInvalidateRect(lower, nullptr, FALSE);
    desk.pump();
    EXPECT_EQ(desk.pixel(lower, 10, 10), 0x00FFFFu);
    EXPECT_EQ(desk.pixel(lower, 25, 25), 0xFF0000u);
    EXPECT_EQ(desk.pixel(inner, 2, 2), 0x0000FFu);
    EXPECT_EQ(desk.pixel(top, 5, 5), 0x111111u);
    // Raising the lower sibling puts its pixels on top.
    WinSetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    desk.pump();
    // The same pixel as before, now with lower's new colour.
    EXPECT_EQ(desk.pixel(lower, 25, 25), 0x00FFFFu);
}

// Each top-level window keeps its own pixels, covered ones too: invalidating the desktop and
// everything on it (as a change of the system colours does) repaints the parts other windows
// cover, which then show when those windows go.
TEST_F(PaintTest, InvalidatingTheDesktopRepaintsWhatOtherWindowsCover) {
    HWND under = make(HWND_DESKTOP, 0x112233, 10, 10, 80, 80);
    HWND over = make(HWND_DESKTOP, 0x445566, 50, 50, 80, 80);
    desk.pump();
    WinSetWindowULong(under, 0, 0x778899);
    // TRUE takes in the windows on the desktop as well, including parts hidden behind others.
    WinInvalidateRect(HWND_DESKTOP, nullptr, TRUE);
    desk.pump();
    EXPECT_EQ(desk.pixel(under, 10, 10), 0x778899u);
    WinShowWindow(over, FALSE);
    desk.pump();
    // (60, 60) in under is (70, 70) on the desktop, inside over, which starts at 50. Showing the
    // old colour here would mean that the covered part had been skipped by the repaint.
    EXPECT_EQ(desk.pixel(under, 60, 60), 0x778899u) << "the part the other window covered";
}

TEST_F(PaintTest, TheDesktopPaintsItsBackground) {
    desk.pump();
    const uint32_t bg = uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0));
    EXPECT_EQ(desk.pixel(HWND_DESKTOP, 0, 0), bg);
    // With (0, 0) this covers two opposite corners of the 200 by 200 desktop, so the background
    // reaches the last row and column.
    EXPECT_EQ(desk.pixel(HWND_DESKTOP, 199, 199), bg);
}

TEST_F(PaintTest, ResizingTheDesktopKeepsWindowsWhereTheyWereFromTheTop) {
    HWND top = make(HWND_DESKTOP, 0x112233, 10, 150, 40, 40);  // 10 pixels below the top edge
    desk.pump();
    // Coordinates count from the bottom, so keeping the distance from the top means changing y.
    // The window's upper edge was at 150 + 40 = 190, 10 below 200; in a height of 100 that gives y
    // = 100 - 10 - 40 = 50.
    desk.client().resize_desktop(120, 100);
    SWP swp;
    WinQueryWindowPos(top, &swp);
    EXPECT_EQ(swp.y, 50) << "still 10 pixels below the top edge";
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 100);
    desk.pump();
    EXPECT_EQ(desk.pixel(top, 0, 0), 0x112233u);
    EXPECT_EQ(desk.frame().width(), 120);
}

TEST_F(PaintTest, AChildIsCutByItsParent) {
    HWND top = make(HWND_DESKTOP, 0x111111, 10, 10, 50, 50);
    make(top, 0xFF0000, 40, 40, 40, 40);  // sticks out of the parent
    desk.pump();
    EXPECT_EQ(desk.pixel(top, 45, 45), 0xFF0000u);
    // The child would reach from 40 to 79 in top, but top ends at 49. (45, 45) is inside both;
    // (55, 55) is inside the child's rectangle only and must show what lies behind top.
    EXPECT_NE(desk.pixel(top, 55, 55), 0xFF0000u) << "nothing outside the parent";
}

TEST_F(PaintTest, MovingAChildRepaintsWhatItUncovers) {
    HWND top = make(HWND_DESKTOP, 0x111111, 0, 0, 100, 100);
    HWND child = make(top, 0xFF0000, 0, 0, 20, 20);
    desk.pump();
    // Only SWP_MOVE is given, so the zero width and height are ignored and the child stays 20 by
    // 20.
    WinSetWindowPos(child, NULLHANDLE, 50, 50, 0, 0, SWP_MOVE);
    desk.pump();
    // This pixel was under the child. It gets top's colour only if the move invalidated the
    // uncovered part of the parent.
    EXPECT_EQ(desk.pixel(top, 5, 5), 0x111111u);
    EXPECT_EQ(desk.pixel(top, 55, 55), 0xFF0000u);
}

// What a window of many overlapping children should show at (x, y): the colour of the topmost
// showing child there, or its own. Worked out from what the window system reports, one pixel at
// a time.
uint32_t expected_at(HWND parent, LONG x, LONG y) {
    for (HWND c = WinQueryWindow(parent, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
        SWP swp{};
        WinQueryWindowPos(c, &swp);
        if (!(swp.fl & SWP_SHOW) || !(WinQueryWindowULong(c, QWL_STYLE) & WS_VISIBLE)) continue;
        if (x >= swp.x && x < swp.x + swp.cx && y >= swp.y && y < swp.y + swp.cy)
            return uint32_t(WinQueryWindowULong(c, 0));
    }
    return uint32_t(WinQueryWindowULong(parent, 0));
}

// Enough siblings that the window system finds those over an area through its index of where
// they lie, not by walking them: overlapping, some large, some empty, some hidden; then every
// kind of change that moves them or their order, each followed by a check of every pixel.
TEST_F(PaintTest, ManyOverlappingSiblingsClipEachOtherThroughEveryChange) {
    HWND top = make(HWND_DESKTOP, 0x101010, 5, 5, 180, 180);
    std::vector<HWND> kids;
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return LONG((seed >> 8) % n);
    };
    for (int i = 0; i < 70; ++i) {
        const bool large = i % 17 == 3, empty = i % 23 == 5;
        const LONG cx = empty ? 0 : large ? 90 + next(60) : 6 + next(30);
        const LONG cy = empty ? 0 : large ? 90 + next(60) : 6 + next(30);
        kids.push_back(make(top, 0x010000u * uint32_t(i + 1) + 0x37, next(170) - 5, next(170) - 5, cx, cy,
                            i % 2 ? HWND_BOTTOM : HWND_TOP));
        if (i % 11 == 7) WinShowWindow(kids.back(), FALSE);
    }
    auto check = [&](const char* after) {
        desk.pump();
        int wrong = 0;
        for (LONG y = 0; y < 180; ++y)
            for (LONG x = 0; x < 180; ++x)
                if (uint32_t(desk.pixel(top, x, y)) != expected_at(top, x, y)) ++wrong;
        EXPECT_EQ(wrong, 0) << "pixels wrong after " << after;
    };
    check("the first paint");
    // Each change, then a repaint of everything, so that each window's visible region is asked
    // for again after the change.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"moves", [&] { for (int i = 0; i < 70; i += 3) WinSetWindowPos(kids[size_t(i)], NULLHANDLE, next(170) - 5, next(170) - 5, 0, 0, SWP_MOVE); }},
        {"sizes", [&] { for (int i = 1; i < 70; i += 4) WinSetWindowPos(kids[size_t(i)], NULLHANDLE, 0, 0, 4 + next(120), 4 + next(40), SWP_SIZE); }},
        {"raises and lowerings", [&] { for (int i = 2; i < 70; i += 5) WinSetWindowPos(kids[size_t(i)], i % 2 ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER); }},
        {"hiding and showing", [&] { for (int i = 0; i < 70; i += 6) WinShowWindow(kids[size_t(i)], !WinIsWindowVisible(kids[size_t(i)])); }},
        {"destroying some", [&] { for (int i = 4; i < 70; i += 9) WinDestroyWindow(kids[size_t(i)]); }},
        {"making more", [&] { for (int i = 0; i < 8; ++i) make(top, 0x00FF00u + uint32_t(i), next(170), next(170), 20, 20, HWND_TOP); }},
    };
    for (const auto& c : changes) {
        c.change();
        desk.pump();
        WinInvalidateRect(top, nullptr, TRUE);
        check(c.what);
    }
}

// A paint owed by a window that goes, or that moves to another parent, leaves nothing owed behind
// and is not lost: what moved is painted where it went, and the queue goes idle.
TEST_F(PaintTest, PaintsOwedInASubtreeFollowItWhenItMovesOrGoes) {
    HWND a = make(HWND_DESKTOP, 0x202020, 0, 0, 80, 80);
    HWND b = make(HWND_DESKTOP, 0x303030, 100, 100, 80, 80);
    HWND child = make(a, 0xAA0000, 10, 10, 30, 30);
    HWND grandchild = make(child, 0x00AA00, 5, 5, 10, 10);
    HWND doomed = make(a, 0x0000AA, 50, 50, 20, 20);
    desk.pump();
    WinSetWindowULong(grandchild, 0, 0x00CC00);
    WinInvalidateRect(grandchild, nullptr, FALSE);
    WinInvalidateRect(doomed, nullptr, FALSE);
    WinDestroyWindow(doomed);
    WinSetParent(child, b, TRUE);
    desk.pump();
    EXPECT_EQ(desk.pixel(grandchild, 2, 2), 0x00CC00u) << "the owed paint went with the subtree";
    EXPECT_EQ(desk.pixel(a, 60, 60), 0x202020u);
    QMSG q;
    EXPECT_FALSE(WinPeekMsg(desk.hab(), &q, NULLHANDLE, 0, 0, PM_NOREMOVE)) << "nothing is left to paint";
}

TEST_F(PaintTest, SizeMessageOnlyOnARealChange) {
    Recorder rec;
    Recorder::register_class(desk.hab(), "Rec");
    HWND w = WinCreateWindow(HWND_DESKTOP, "Rec", "", WS_VISIBLE, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr,
                             nullptr);
    rec.clear();
    // Both flags ask for a change, but the values equal the current ones, so the decision rests on
    // the result and not on the flags.
    WinSetWindowPos(w, NULLHANDLE, 0, 0, 10, 10, SWP_SIZE | SWP_MOVE);  // the rectangle it has
    EXPECT_TRUE(rec.filtered({WM_SIZE}).empty());
    WinSetWindowPos(w, NULLHANDLE, 5, 5, 30, 20, SWP_MOVE);  // SWP_MOVE alone: size unchanged
    EXPECT_TRUE(rec.filtered({WM_SIZE}).empty());
    WinSetWindowPos(w, NULLHANDLE, 0, 0, 30, 20, SWP_SIZE);
    // mp1 holds the old size and mp2 the new one. The old size is still 10 by 10, which confirms
    // that the 30 by 20 passed with SWP_MOVE alone was ignored.
    EXPECT_TRUE(rec.matches({with(sent(WM_SIZE), MPFROM2SHORT(10, 10), MPFROM2SHORT(30, 20))}));
    // Sizes are clamped so that they always fit WM_SIZE's 16-bit halves.
    rec.clear();
    // 100000 is cut to 0x7FFF, the largest positive 16-bit value, and -5 is raised to 0.
    WinSetWindowPos(w, NULLHANDLE, 0, 0, 100000, -5, SWP_SIZE);
    RECTL r;
    WinQueryWindowRect(w, &r);
    EXPECT_EQ(r.xRight, 0x7FFF);
    EXPECT_EQ(r.yTop, 0);
}

TEST_F(PaintTest, AFullPaintEqualsTwoHalfPaints) {
    // A window that draws a pattern from its whole rectangle, whatever part is invalid.
    WinRegisterClass(desk.hab(), "Pattern",
                     [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
                         if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
                         HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
                         GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
                         // Each row has its own colour, so a row painted at the wrong height is
                         // noticed. The largest value, 59 * 0x040201 + 0x10 = 0xEC764B, carries
                         // nothing from one colour byte to the next.
                         for (LONG y = 0; y < 60; ++y) {
                             RECTL row{0, y, 60, y + 1};
                             WinFillRect(hps, &row, y * 0x040201 + LONG(WinQueryWindowULong(hwnd, 0)));
                         }
                         WinEndPaint(hps);
                         return 0;
                     },
                     0, 4);
    HWND w = WinCreateWindow(HWND_DESKTOP, "Pattern", "", WS_VISIBLE, 0, 0, 60, 60, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
    desk.pump();
    WinSetWindowULong(w, 0, 0x10);
    WinInvalidateRect(w, nullptr, FALSE);
    desk.pump();
    // Kept by value, so that the paints below cannot alter it.
    const Surface full = desk.frame();
    // Overwrites the window with a different pattern first. Otherwise pixels left from the full
    // paint could make the comparison succeed even if a half were never painted.
    WinSetWindowULong(w, 0, 0);
    WinInvalidateRect(w, nullptr, FALSE);
    desk.pump();
    WinSetWindowULong(w, 0, 0x10);
    // The rectangles meet without overlap: the lower one covers rows 0 to 29 and the upper one
    // rows 30 to 59.
    RECTL lower{0, 0, 60, 30}, upper{0, 30, 60, 60};
    // The pump after each half keeps them two separate paints; invalidated together they could be
    // merged into one.
    WinInvalidateRect(w, &lower, FALSE);
    desk.pump();
    WinInvalidateRect(w, &upper, FALSE);
    desk.pump();
    const Surface& halves = desk.frame();
    EXPECT_TRUE(same_pixels(crop(halves, {0, 0, 60, 60}), crop(full, {0, 0, 60, 60})));
}

TEST_F(PaintTest, MapWindowPointsBetweenWindowsAndTheDesktop) {
    HWND top = make(HWND_DESKTOP, 0, 10, 20, 100, 100);
    HWND child = make(top, 0, 5, 7, 50, 50);
    POINTL p[2] = {{0, 0}, {3, 4}};
    // The points are converted in place. The child's origin is (10 + 5, 20 + 7) = (15, 27) on the
    // desktop, so (3, 4) becomes (18, 31).
    ASSERT_TRUE(WinMapWindowPoints(child, HWND_DESKTOP, p, 2));
    EXPECT_EQ(p[0].x, 15);
    EXPECT_EQ(p[0].y, 27);
    EXPECT_EQ(p[1].x, 18);
    EXPECT_EQ(p[1].y, 31);
    // The count of 1 converts only p[0] back, which checks the round trip.
    ASSERT_TRUE(WinMapWindowPoints(HWND_DESKTOP, child, p, 1));
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[0].y, 0);
    POINTL q{1, 1};
    // Going from parent to child subtracts the child's position: (1 - 5, 1 - 7) = (-4, -6).
    // Negative results are valid.
    ASSERT_TRUE(WinMapWindowPoints(top, child, &q, 1));
    EXPECT_EQ(q.x, -4);
    EXPECT_EQ(q.y, -6);
}

TEST(Rectangles, PtInRectExcludesRightAndTop) {
    // The left and bottom edges belong to the rectangle, the right and top ones do not, so (99,
    // 35) is the last point inside.
    RECTL r{0, 0, 100, 36};
    struct {
        POINTL p;
        BOOL in;
    } cases[] = {{{0, 0}, TRUE}, {{99, 35}, TRUE}, {{100, 0}, FALSE}, {{0, 36}, FALSE}, {{-1, 5}, FALSE}, {{5, -1}, FALSE}};
    for (auto& c : cases) EXPECT_EQ(WinPtInRect(NULLHANDLE, &r, &c.p), c.in) << c.p.x << "," << c.p.y;
    RECTL a{0, 0, 10, 10}, b{5, 5, 20, 20}, out;
    EXPECT_TRUE(WinIntersectRect(NULLHANDLE, &out, &a, &b));
    EXPECT_EQ(out.xLeft, 5);
    EXPECT_EQ(out.xRight, 10);
    RECTL c{10, 10, 20, 20};
    // a ends before 10 and c begins at 10, so the intersection is empty and the call returns
    // FALSE.
    EXPECT_FALSE(WinIntersectRect(NULLHANDLE, &out, &a, &c)) << "touching rectangles share no pixel";
}

}  // namespace
}  // namespace pm::test
