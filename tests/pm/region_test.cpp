// Regions: the disjoint-rectangle sets behind update areas and clipping.
#include <gtest/gtest.h>

#include "pm/base/geometry.h"
#include "pm/base/handles.h"

namespace pm {
namespace {

TEST(Region, AddSubtractIntersectKeepPixelCounts) {
    struct Case {
        const char* what;
        std::vector<Rect> add, sub;
        Rect clip;
        int64_t area;
    } cases[] = {
        {"one rect", {{0, 0, 10, 10}}, {}, {-100, -100, 100, 100}, 100},
        {"overlap counted once", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {}, {-100, -100, 100, 100}, 175},
        {"hole in the middle", {{0, 0, 10, 10}}, {{3, 3, 7, 7}}, {-100, -100, 100, 100}, 84},
        {"subtract all", {{0, 0, 10, 10}}, {{-1, -1, 11, 11}}, {-100, -100, 100, 100}, 0},
        {"clip cuts", {{0, 0, 10, 10}}, {}, {5, 0, 100, 5}, 25},
        {"empty rect adds nothing", {{5, 5, 5, 9}}, {}, {-100, -100, 100, 100}, 0},
    };
    for (const Case& c : cases) {
        Region r;
        for (const Rect& a : c.add) r.add(a);
        for (const Rect& s : c.sub) r.subtract(s);
        r.intersect(c.clip);
        EXPECT_EQ(r.area(), c.area) << c.what;
        // The rectangles stay disjoint: their areas add up to the pixel count.
        int64_t sum = 0;
        for (const Rect& x : r.rects()) sum += int64_t(x.width()) * x.height();
        EXPECT_EQ(sum, c.area) << c.what;
    }
}

TEST(Region, ContainsAndBounds) {
    Region r(Rect{0, 0, 10, 10});
    r.subtract(Rect{0, 0, 5, 10});
    EXPECT_FALSE(r.contains({4, 4}));
    EXPECT_TRUE(r.contains({5, 4}));
    EXPECT_FALSE(r.contains({10, 4}));  // right edge excluded
    EXPECT_EQ(r.bounds(), (Rect{5, 0, 10, 10}));
}

TEST(HandleTable, StaleHandlesNeverReachALaterObject) {
    HandleTable<int, HandleKind::Window> t;
    const uint32_t first = t.add(std::make_unique<int>(1));
    ASSERT_NE(first, 0u);
    EXPECT_GE(first, 0x10000u);  // never clashes with the small special handles
    t.remove(first);
    // Enough churn for every slot to run through all of its generations: the first handle must
    // never come back, and slots are reused (the table does not grow without bound).
    for (int i = 0; i < 1'200'000; ++i) {
        const uint32_t h = t.add(std::make_unique<int>(i));
        ASSERT_NE(h, 0u) << i;
        ASSERT_NE(h, first) << "after " << i << " objects";
        t.remove(h);
    }
    EXPECT_EQ(t.get(first), nullptr);
    // A handle of another kind is not taken for one of this table.
    HandleTable<int, HandleKind::PresentationSpace> other;
    const uint32_t c = other.add(std::make_unique<int>(3));
    EXPECT_EQ(t.get(c), nullptr);
    EXPECT_NE(other.get(c), nullptr);
}

}  // namespace
}  // namespace pm
