// The client's layout and the shrink-button rule, as a table of client sizes and fonts.
#include <gtest/gtest.h>

#include "huesampler/hsapp.h"

namespace {

struct Pos {
    LONG x, y;
};

struct LayoutCase {
    const char* name;
    LONG W, H, L, BW, BH;
    Pos icon[2];      // ids 0, 1
    Pos step[6];      // ids 3 to 8
    Pos about;        // id 9
    LONG cxStatus, cyStatus;
    bool fits;
};

const LayoutCase kLayoutCases[] = {
    {"Typical", 300, 200, 16, 36, 36,
     {{114, 82}, {150, 82}},
     {{114, 158}, {150, 158}, {114, 138}, {150, 138}, {114, 118}, {150, 118}},
     {114, 52}, 300, 20, true},
    // (9 x 170) / 10 = 153 < (15 x 16) / 2 + 36 = 156.
    {"TooLow", 300, 170, 16, 36, 36,
     {{114, 67}, {150, 67}},
     {{114, 143}, {150, 143}, {114, 123}, {150, 123}, {114, 103}, {150, 103}},
     {114, 37}, 300, 20, false},
    // The height rule's edge: (9 x 174) / 10 = 156 fits, (9 x 173) / 10 = 155 does not.
    {"HeightEdgeFits", 300, 174, 16, 36, 36,
     {{114, 69}, {150, 69}},
     {{114, 145}, {150, 145}, {114, 125}, {150, 125}, {114, 105}, {150, 105}},
     {114, 39}, 300, 20, true},
    {"HeightEdgeShort", 300, 173, 16, 36, 36,
     {{114, 68}, {150, 68}},
     {{114, 144}, {150, 144}, {114, 124}, {150, 124}, {114, 104}, {150, 104}},
     {114, 38}, 300, 20, false},
    // The width rule's edge: (9 x 79) / 10 = 71 < 72, (9 x 80) / 10 = 72.
    {"Width79", 79, 200, 16, 36, 36,
     {{3, 82}, {39, 82}},
     {{3, 158}, {39, 158}, {3, 138}, {39, 138}, {3, 118}, {39, 118}},
     {3, 52}, 79, 20, false},
    {"Width80", 80, 200, 16, 36, 36,
     {{4, 82}, {40, 82}},
     {{4, 158}, {40, 158}, {4, 138}, {40, 138}, {4, 118}, {40, 118}},
     {4, 52}, 80, 20, true},
    // half(31 - 36) = half(-5) = -3, not -2; buttons lie partly outside the client.
    {"Height31", 300, 31, 16, 36, 36,
     {{114, -3}, {150, -3}},
     {{114, 73}, {150, 73}, {114, 53}, {150, 53}, {114, 33}, {150, 33}},
     {114, -33}, 300, 20, false},
    // L = 15: TH = 18, green (5 x 15) / 4 = 18 above blue, red (10 x 15) / 4 = 37, one pixel
    // above the top of the green pair.
    {"Line15", 300, 200, 15, 36, 36,
     {{114, 82}, {150, 82}},
     {{114, 155}, {150, 155}, {114, 136}, {150, 136}, {114, 118}, {150, 118}},
     {114, 54}, 300, 18, true},
    {"ZeroSized", 0, 0, 16, 36, 36,
     {{-36, -18}, {0, -18}},
     {{-36, 58}, {0, 58}, {-36, 38}, {0, 38}, {-36, 18}, {0, 18}},
     {-36, -48}, 0, 20, false},
    // An odd width and unequal button units: half(301) = 150, half(200 - 40) = 80.
    {"OddWidthTallButtons", 301, 200, 16, 36, 40,
     {{114, 80}, {150, 80}},
     {{114, 160}, {150, 160}, {114, 140}, {150, 140}, {114, 120}, {150, 120}},
     {114, 50}, 301, 20, true},
};

// A case prints as its name (not as the bytes of its pointer and numbers).
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, PlacesEveryButtonAndAppliesTheShrinkRule) {
    const LayoutCase& c = GetParam();
    BUTTONPLACE abp[CBUTTONS];
    LayoutButtons(c.W, c.H, c.L, c.BW, c.BH, abp);

    // The placements come in the order 0, 1, 3 to 8, 9, 2.
    const USHORT order[CBUTTONS] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 2};
    for (int i = 0; i < CBUTTONS; ++i) {
        SCOPED_TRACE(::testing::Message() << "placement " << i);
        const BUTTONPLACE& p = abp[i];
        ASSERT_EQ(p.id, order[i]);
        if (p.id == IDB_STATUS) {
            EXPECT_EQ(p.fl, ULONG(SWP_SIZE));
            EXPECT_EQ(p.cx, c.cxStatus);
            EXPECT_EQ(p.cy, c.cyStatus);
            continue;
        }
        Pos want = p.id <= IDB_GROW ? c.icon[p.id] : p.id == IDB_ABOUT ? c.about : c.step[p.id - 3];
        EXPECT_EQ(p.fl, ULONG(SWP_MOVE));
        EXPECT_EQ(p.x, want.x);
        EXPECT_EQ(p.y, want.y);
    }
    EXPECT_EQ(ShrinkFits(c.W, c.H, c.L, c.BW, c.BH) != FALSE, c.fits);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonCreateSize, EachKindTakesItsUnits) {
    struct {
        USHORT fsSize;
        LONG L;
        SIZEL want;
    } const cases[] = {
        {BSZ_ICON, 16, {36, 40}},
        {BSZ_STATUS, 16, {0, 20}},
        {BSZ_STEP, 16, {36, 20}},
        {BSZ_WIDE, 16, {72, 20}},
        {BSZ_STEP, 15, {36, 18}},
        {BSZ_WIDE, 19, {72, 23}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.fsSize << " L " << c.L);
        SIZEL s = ButtonCreateSize(c.fsSize, c.L, 36, 40);
        EXPECT_EQ(s.cx, c.want.cx);
        EXPECT_EQ(s.cy, c.want.cy);
    }
}

TEST(Half, RoundsTowardMinusInfinity) {
    EXPECT_EQ(half(-5), -3);
    EXPECT_EQ(half(-1), -1);
    EXPECT_EQ(half(0), 0);
    EXPECT_EQ(half(5), 2);
}

}  // namespace
