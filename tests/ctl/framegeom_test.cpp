// Frame geometry: frame and client rectangles, border hits, tracking limits, placement.
#include <gtest/gtest.h>

#include "pm/ctl/framegeom.h"
#include "world.h"

namespace {

using pm::Point;
using pm::Rect;
using namespace pm::ctl;

// Fixed values keep the expected numbers independent of the desktop's settings. The three border
// widths differ, so a border taken from the wrong flag shows up as a wrong number.
FrameSysValues values() {
    FrameSysValues v;
    v.cx_size_border = v.cy_size_border = 4;
    v.cx_dlg_frame = v.cy_dlg_frame = 3;
    v.cx_border = v.cy_border = 1;
    v.cy_title = 20;
    v.cx_minmax_button = 20;
    v.cx_min_track = 120;
    v.cy_min_track = 40;
    return v;
}

// Every combination of the flags that shape a frame.
std::vector<ULONG> all_flag_sets() {
    // Four part bits give 16 masks and there are five borders, so 80 sets come out. The last
    // border sets all three border flags at once, which covers their order of precedence too.
    const ULONG parts[] = {FCF_TITLEBAR, FCF_SYSMENU, FCF_MINBUTTON, FCF_MAXBUTTON};
    const ULONG borders[] = {0, FCF_SIZEBORDER, FCF_DLGBORDER, FCF_BORDER, FCF_SIZEBORDER | FCF_DLGBORDER | FCF_BORDER};
    std::vector<ULONG> out;
    for (ULONG b : borders)
        for (ULONG mask = 0; mask < 16; ++mask) {
            ULONG f = b;
            for (int i = 0; i < 4; ++i)
                if (mask & (1u << i)) f |= parts[i];
            out.push_back(f);
        }
    return out;
}

// The inverse must hold for empty and tiny rectangles as well, so neither function may clamp. With
// a border of 4 and a title row of 20, the empty frame {0, 0, 0, 0} gives the client {4, 4, -4,
// -24}, and only those negative sizes lead back to the start.
TEST(FrameGeomTest, ClientAndFrameRectanglesAreExactInversesForEveryFlagSet) {
    const Rect samples[] = {{100, 100, 400, 300}, {0, 0, 0, 0}, {-50, -20, 10, 5}, {7, 9, 8, 10}};
    for (ULONG f : all_flag_sets()) {
        const FrameMetrics m = frame_metrics(f, values());
        for (const Rect& r : samples) {
            EXPECT_EQ(client_from_frame(m, frame_from_client(m, r)), r) << std::hex << f;
            EXPECT_EQ(frame_from_client(m, client_from_frame(m, r)), r) << std::hex << f;
        }
    }
}

// Window layout and rectangle calculation must agree on the client, or WinCalcFrameRect would
// report a place where the client is not. At 300 x 200 every part has room, so the clamping of
// tiny frames plays no role.
TEST(FrameGeomTest, LayoutPutsTheClientWhereClientFromFrameSays) {
    for (ULONG f : all_flag_sets()) {
        const FrameMetrics m = frame_metrics(f, values());
        const FrameLayout l = layout_frame(m, f, 300, 200);
        EXPECT_EQ(l.client, client_from_frame(m, {0, 0, 300, 200})) << std::hex << f;
    }
}

// Only one border counts even if several flags are set. A system menu or a minimise button alone
// is enough to call for the title row of 20.
TEST(FrameGeomTest, BorderAndTitleRowFollowTheFlags) {
    struct Case {
        ULONG fcf;
        int32_t border, title;
    } cases[] = {
        {0, 0, 0},
        {FCF_BORDER, 1, 0},
        {FCF_DLGBORDER, 3, 0},
        {FCF_SIZEBORDER, 4, 0},
        {FCF_SIZEBORDER | FCF_DLGBORDER, 4, 0},  // the sizing border wins
        {FCF_SYSMENU, 0, 20},                    // a title row without a title bar
        {FCF_TITLEBAR | FCF_DLGBORDER, 3, 20},
        {FCF_MINBUTTON, 0, 20},
    };
    for (const Case& c : cases) {
        const FrameMetrics m = frame_metrics(c.fcf, values());
        EXPECT_EQ(m.cx_border, c.border) << std::hex << c.fcf;
        EXPECT_EQ(m.cy_border, c.border) << std::hex << c.fcf;
        EXPECT_EQ(m.cy_title, c.title) << std::hex << c.fcf;
    }
}

TEST(FrameGeomTest, TitleRowHoldsSystemMenuTitleAndButtonsSideBySide) {
    const ULONG f = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
    // The row spans y = 176 to 196: the height 200 less the border of 4, then 20 down. The system
    // menu takes 20 pixels at the left, the two buttons 40 at the right, and the title bar gets
    // what remains, 24 to 256. The client ends where the row begins.
    const FrameLayout l = layout_frame(frame_metrics(f, values()), f, 300, 200);
    EXPECT_EQ(l.sysmenu, (Rect{4, 176, 24, 196}));
    EXPECT_EQ(l.titlebar, (Rect{24, 176, 256, 196}));
    EXPECT_EQ(l.minmax, (Rect{256, 176, 296, 196}));
    EXPECT_EQ(l.client, (Rect{4, 4, 296, 176}));
}

// Unlike client_from_frame, the layout must clamp. At size 8 the two borders use up everything; at
// 30 only 22 pixels are left across, fewer than the 60 that the system menu and buttons want.
TEST(FrameGeomTest, TinyFramesGiveNoPartANegativeSize) {
    const ULONG f = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
    for (int32_t size : {0, 1, 2, 8, 30}) {
        const FrameLayout l = layout_frame(frame_metrics(f, values()), f, size, size);
        for (const Rect& r : {l.sysmenu, l.titlebar, l.minmax, l.client}) {
            EXPECT_GE(r.width(), 0) << size;
            EXPECT_GE(r.height(), 0) << size;
        }
    }
}

// A point must lie in the 4-pixel border to hit at all. Within 24 pixels of a corner the
// neighbouring edge is added: x = 23 on the bottom border still counts as the corner, x = 24 does
// not. Points run from 0 to 299 across, so -1 and 300 are outside.
TEST(FrameGeomTest, BorderHitNamesTheEdgesAPressWouldMove) {
    const FrameMetrics m = frame_metrics(FCF_SIZEBORDER | FCF_TITLEBAR, values());
    const int32_t corner = 24;
    struct Case {
        Point p;
        ULONG edges;
    } cases[] = {
        {{150, 100}, 0},                    // inside
        {{0, 100}, TF_LEFT},                {{299, 100}, TF_RIGHT},
        {{150, 0}, TF_BOTTOM},              {{150, 199}, TF_TOP},
        {{0, 0}, TF_LEFT | TF_BOTTOM},      {{299, 199}, TF_RIGHT | TF_TOP},
        {{10, 1}, TF_LEFT | TF_BOTTOM},     // along the bottom, inside the corner zone
        {{2, 190}, TF_LEFT | TF_TOP},       // along the left, inside the corner zone
        {{23, 2}, TF_LEFT | TF_BOTTOM},     {{24, 2}, TF_BOTTOM},
        {{-1, 100}, 0},                     {{300, 100}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(border_hit(m, 300, 200, c.p, corner), c.edges) << c.p.x << "," << c.p.y;
}

// Opposite corners share one diagonal pointer. TF_MOVE consists of all four edge bits, so it must
// not be mistaken for a single edge or corner.
TEST(FrameGeomTest, PointerShapeShowsTheEdges) {
    EXPECT_EQ(pointer_for_edges(TF_LEFT), SPTR_SIZEWE);
    EXPECT_EQ(pointer_for_edges(TF_BOTTOM), SPTR_SIZENS);
    EXPECT_EQ(pointer_for_edges(TF_LEFT | TF_TOP), SPTR_SIZENWSE);
    EXPECT_EQ(pointer_for_edges(TF_RIGHT | TF_BOTTOM), SPTR_SIZENWSE);
    EXPECT_EQ(pointer_for_edges(TF_RIGHT | TF_TOP), SPTR_SIZENESW);
    EXPECT_EQ(pointer_for_edges(TF_LEFT | TF_BOTTOM), SPTR_SIZENESW);
    EXPECT_EQ(pointer_for_edges(TF_MOVE), SPTR_MOVE);
}

TEST(FrameGeomTest, TrackingMovesTheNamedEdgesAndStopsAtTheLimits) {
    // The start is 200 wide and 150 high; every case begins from it again.
    const Rect s{100, 100, 300, 250};
    const Point min{120, 40}, max{400, 300};
    struct Case {
        ULONG edges;
        int32_t dx, dy;
        Rect want;
    } cases[] = {
        {TF_MOVE, 10, -5, {110, 95, 310, 245}},
        {TF_RIGHT, 30, 99, {100, 100, 330, 250}},
        {TF_LEFT, -30, 0, {70, 100, 300, 250}},
        {TF_LEFT, 150, 0, {180, 100, 300, 250}},     // no narrower than 120
        {TF_TOP, 0, -200, {100, 100, 300, 140}},     // no lower than 40
        {TF_BOTTOM | TF_RIGHT, 500, -500, {100, -50, 500, 250}},  // no larger than 400 x 300
    };
    // A limit stops the dragged edge and leaves the opposite one in place. Dragging the left edge
    // by 150 would leave a width of 50, so it stops at 300 - 120 = 180. In the last case the right
    // edge stops at 100 + 400 and the bottom at 250 - 300. An edge that is not named ignores its
    // delta, as the 99 in the second case shows.
    for (const Case& c : cases) EXPECT_EQ(track_rect(s, c.edges, c.dx, c.dy, min, max), c.want) << c.edges;
}

TEST(FrameGeomTest, ShellPlacementCascadesFromTheTopLeft) {
    const Rect work{0, 24, 1024, 768};
    const Rect first = shell_rect(work, 0, 24);
    // The size is three fifths of the 1024 x 744 work area, rounded down to 614 x 446. The corner
    // is one step of 24 in from the left and down from the top, at 768 - 24 = 744.
    EXPECT_EQ(first, (Rect{24, 744 - 446, 24 + 614, 744}));
    const Rect second = shell_rect(work, 1, 24);
    EXPECT_EQ(second, first.offset(24, -24));
    // The cascade starts over before a frame would leave the work area.
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(work.contains(shell_rect(work, i, 24))) << i;
    // Height is what runs out first. Place 11 has its bottom at 298 - 264 = 34, still above the
    // work area's 24; place 12 would reach 10, so it wraps round to the first place.
    EXPECT_EQ(shell_rect(work, 12, 24), first);  // 298 pixels of room: twelve places
}

TEST(FrameGeomTest, ShellPlacementLeavesRoomForAComfortableClient) {
    const ULONG f = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
    // The client comes to 606 x 418: 614 less 8 for the borders, and 446 less 8 and the title row
    // of 20.
    const Rect client = client_from_frame(frame_metrics(f, values()), shell_rect({0, 24, 1024, 768}, 0, 24));
    EXPECT_GE(client.width(), 300);
    EXPECT_GE(client.height(), 200);
}

// The border of 4 is pushed out on all four sides, so the title row and client together fill the
// work area exactly.
TEST(FrameGeomTest, MaximisedFrameHasItsBorderJustOutsideTheWorkArea) {
    const FrameMetrics m = frame_metrics(FCF_SIZEBORDER | FCF_TITLEBAR, values());
    EXPECT_EQ(maximized_rect(m, {0, 24, 1024, 768}), (Rect{-4, 20, 1028, 772}));
}

// The rectangle is shifted, never resized. The second case sticks out by 76 at the right and moves
// to x = 924; the fourth is 32 too high and drops to 668. If it cannot fit, the bottom and right
// edges overhang, which keeps the title row in reach.
TEST(FrameGeomTest, MoveInsideKeepsTheSizeAndPrefersTheTopLeft) {
    const Rect area{0, 24, 1024, 768};
    struct Case {
        Rect r, want;
    } cases[] = {
        {{10, 30, 110, 80}, {10, 30, 110, 80}},
        {{1000, 30, 1100, 80}, {924, 30, 1024, 80}},
        {{-20, 0, 80, 50}, {0, 24, 100, 74}},
        {{10, 700, 110, 800}, {10, 668, 110, 768}},
        {{-5, -5, 2000, 2000}, {0, 768 - 2005, 2005, 768}},  // too big: left and top edges win
    };
    for (const Case& c : cases) EXPECT_EQ(move_inside(c.r, area), c.want);
}

}  // namespace
