// What a Wayland buffer misses of its surface: the rectangles drawn into the other buffers since
// it was last drawn into, kept small.
#ifdef PM_WITH_WAYLAND
#include <gtest/gtest.h>

#include <vector>

#include "pm/host/wayland/wl_buffers.h"

namespace pm::wl {
namespace {

std::vector<Rect> rects_of(const StaleRects& s) { return {s.rects().begin(), s.rects().end()}; }

TEST(StaleRects, KeepsWhatWasMissedOnce) {
    struct Case {
        const char* what;
        std::vector<Rect> added;
        std::vector<Rect> kept;
    } cases[] = {
        {"nothing", {}, {}},
        {"two apart", {{0, 0, 10, 10}, {20, 20, 30, 30}}, {{0, 0, 10, 10}, {20, 20, 30, 30}}},
        {"one inside another", {{0, 0, 10, 10}, {2, 2, 5, 5}}, {{0, 0, 10, 10}}},
        {"empty ones", {{5, 5, 5, 9}, {0, 0, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StaleRects s;
        for (const Rect& r : c.added) s.add(r);
        EXPECT_EQ(rects_of(s), c.kept);
    }
}

TEST(StaleRects, ManyBecomeTheirBounds) {
    StaleRects s;
    for (int32_t i = 0; i <= int32_t(StaleRects::kMaxRects); ++i) s.add(Rect::from_size(i * 3, i, 2, 2));
    const int32_t n = int32_t(StaleRects::kMaxRects);
    EXPECT_EQ(rects_of(s), (std::vector<Rect>{{0, 0, n * 3 + 2, n + 2}}));
}

TEST(StaleRects, AllReplacesTheListAndClearEmptiesIt) {
    StaleRects s;
    s.add({1, 1, 4, 4});
    s.all({0, 0, 640, 480});
    EXPECT_EQ(rects_of(s), (std::vector<Rect>{{0, 0, 640, 480}}));
    s.clear();
    EXPECT_TRUE(s.empty());
}

}  // namespace
}  // namespace pm::wl
#endif
