// The frame-tracking step (track.h), row by row of its table.
#include <gtest/gtest.h>

#include "pm/ctl/framegeom.h"
#include "pm/ctl/track.h"

namespace pm::ctl {
namespace {

using Kind = TrackEvent::Kind;

TrackSetup setup(bool keyboard, bool moving) {
    TrackSetup s;
    s.start = {100, 100, 300, 250};
    s.bound = {0, 0, 1000, 800};
    s.min_size = {50, 40};
    s.max_size = {600, 500};
    s.keep = 20;
    s.key_cx = s.key_cy = 8;
    s.keyboard = keyboard;
    s.moving = moving;
    return s;
}

TrackState state(ULONG edges, bool have_pointer, Point last = {0, 0}) {
    TrackState st;
    st.edges = edges;
    st.have_pointer = have_pointer;
    st.last = last;
    return st;
}

TrackEvent move_to(int32_t x, int32_t y) { return {Kind::PointerMove, {x, y}, 0, false}; }
TrackEvent key(USHORT vk, bool ctrl = false) { return {Kind::Key, {}, vk, ctrl}; }
TrackEvent of(Kind k) { return {k, {}, 0, false}; }

TEST(TrackStep, PointerMoves) {
    // Keyboard track, first move: the pointer becomes known, nothing moves.
    TrackStep s = track_frame(setup(true, true), state(TF_MOVE, false), move_to(500, 400));
    EXPECT_TRUE(s.state.have_pointer);
    EXPECT_EQ(s.state.last, (Point{500, 400}));
    EXPECT_EQ(s.state.dx, 0);
    EXPECT_EQ(s.rect, (Rect{100, 100, 300, 250}));
    // Otherwise the offset follows the pointer.
    s = track_frame(setup(false, true), state(TF_MOVE, true, {10, 10}), move_to(30, 5));
    EXPECT_EQ(s.state.dx, 20);
    EXPECT_EQ(s.state.dy, -5);
    EXPECT_EQ(s.rect, (Rect{120, 95, 320, 245}));
    EXPECT_FALSE(s.dispatch);
    // A keyboard size with no edge yet takes the edges the move points at.
    s = track_frame(setup(true, false), state(0, true, {10, 10}), move_to(5, 20));
    EXPECT_EQ(s.state.edges, ULONG(TF_LEFT | TF_TOP));
    EXPECT_EQ(s.rect, (Rect{95, 100, 300, 260}));
}

TEST(TrackStep, ButtonsEndTheTrackThatTheyBelongTo) {
    struct Row {
        bool keyboard;
        Kind kind;
        bool done;
    } rows[] = {
        {false, Kind::Button1Up, true},    {true, Kind::Button1Up, false},
        {true, Kind::ButtonDown, true},    {false, Kind::ButtonDown, false},
        {false, Kind::OtherButton, false}, {true, Kind::OtherButton, false},
    };
    for (const Row& r : rows) {
        const TrackStep s = track_frame(setup(r.keyboard, true), state(TF_MOVE, true), of(r.kind));
        EXPECT_EQ(s.state.done, r.done) << int(r.kind) << " keyboard " << r.keyboard;
        EXPECT_TRUE(s.state.accepted);
        EXPECT_FALSE(s.dispatch);
    }
}

TEST(TrackStep, EscPutsTheFrameBackAndEnterKeepsIt) {
    TrackState moved = state(TF_MOVE, true);
    moved.dx = 40;
    moved.dy = -30;
    TrackStep s = track_frame(setup(false, true), moved, key(VK_ESC));
    EXPECT_TRUE(s.state.done);
    EXPECT_FALSE(s.state.accepted);
    EXPECT_EQ(s.rect, (Rect{100, 100, 300, 250}));
    s = track_frame(setup(true, true), moved, key(VK_ENTER));
    EXPECT_TRUE(s.state.done);
    EXPECT_TRUE(s.state.accepted);
    EXPECT_EQ(s.rect, (Rect{140, 70, 340, 220}));
}

TEST(TrackStep, ArrowKeys) {
    // Keyboard size, no edge on the axis yet: the first arrow picks the edge.
    TrackStep s = track_frame(setup(true, false), state(0, false), key(VK_RIGHT));
    EXPECT_EQ(s.state.edges, ULONG(TF_RIGHT));
    EXPECT_EQ(s.state.dx, 0);
    // Then arrows step by the keyboard step; Ctrl by one pixel.
    s = track_frame(setup(true, false), s.state, key(VK_RIGHT));
    EXPECT_EQ(s.rect, (Rect{100, 100, 308, 250}));
    s = track_frame(setup(true, false), s.state, key(VK_LEFT, true));
    EXPECT_EQ(s.rect, (Rect{100, 100, 307, 250}));
    // A move steps both ways at once.
    s = track_frame(setup(true, true), state(TF_MOVE, false), key(VK_UP));
    EXPECT_EQ(s.rect, (Rect{100, 108, 300, 258}));
    // Held at a limit: the frame is at its smallest, and one key back grows it at once.
    TrackState small = state(TF_RIGHT, true);
    for (int i = 0; i < 30; ++i) small = track_frame(setup(true, false), small, key(VK_LEFT)).state;
    EXPECT_EQ(track_rect({100, 100, 300, 250}, TF_RIGHT, small.dx, 0, {50, 40}, {600, 500}).width(), 50);
    s = track_frame(setup(true, false), small, key(VK_RIGHT));
    EXPECT_EQ(s.rect.width(), 58);
}

TEST(TrackStep, OtherKeysAreTakenAndOtherMessagesDispatched) {
    const TrackStep k = track_frame(setup(false, true), state(TF_MOVE, true), key(0));
    EXPECT_FALSE(k.dispatch);
    EXPECT_FALSE(k.state.done);
    EXPECT_EQ(k.rect, (Rect{100, 100, 300, 250}));
    const TrackStep o = track_frame(setup(false, true), state(TF_MOVE, true), of(Kind::Other));
    EXPECT_TRUE(o.dispatch);
}

TEST(TrackStep, AMovedFrameStaysReachable) {
    // Dragged far off the right edge: some of it stays on the desktop.
    const TrackStep s = track_frame(setup(false, true), state(TF_MOVE, true, {0, 0}), move_to(5000, 0));
    EXPECT_EQ(s.rect.x0, 1000 - 20);
}

}  // namespace
}  // namespace pm::ctl
