// The pure part of the commands: colour steps, size steps and the status text.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "huesampler/hsapp.h"

namespace {

// Checks the arithmetic behind the commands through plain function calls, with no window involved.
// Colour tests that expect a step go through this helper, which turns a refusal by ColorStep into
// a test failure and returns the filled record; runs of steps feed rgbNew into the next call.
// SizeStep changes its rectangle in place and FormatStatus fills the caller's buffer, so their
// loops set up fresh storage for each case.
COLORSTEP step(ULONG rgb, USHORT id) {
    COLORSTEP cs{};
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function must return one.
    EXPECT_TRUE(ColorStep(rgb, id, &cs)) << "id " << id;
    return cs;
}

TEST(ColorStep, OneUpFromTheStartRaisesRedOnly) {
    COLORSTEP cs = step(0x00CCCCCC, IDB_REDUP);
    EXPECT_EQ(cs.rgbNew, 0x00CDCCCCu);
    EXPECT_FALSE(cs.fLimit);
    EXPECT_EQ(cs.idSelf, IDB_REDUP);
    EXPECT_EQ(cs.idOther, IDB_REDDOWN);
}

TEST(ColorStep, FiftyOneUpsReachTheTopOnTheLastStepOnly) {
    ULONG rgb = 0x00CCCCCC;
    for (int i = 1; i <= 51; ++i) {
        COLORSTEP cs = step(rgb, IDB_REDUP);
        // 0xCC is 204, so step 51 arrives at 255 and sets fLimit, while step 50 arrives at 254 and
        // must not.
        EXPECT_EQ(cs.fLimit != FALSE, i == 51) << "step " << i;
        rgb = cs.rgbNew;
    }
    EXPECT_EQ(rgb, 0x00FFCCCCu);

    // The next "<" steps back and names ">" as the button to enable again.
    COLORSTEP back = step(rgb, IDB_REDDOWN);
    EXPECT_EQ(back.rgbNew, 0x00FECCCCu);
    EXPECT_FALSE(back.fLimit);
    EXPECT_EQ(back.idOther, IDB_REDUP);
}

TEST(ColorStep, TwoHundredFourDownsEmptyBlueAndLeaveTheOthers) {
    ULONG rgb = 0x00CCCCCC;
    for (int i = 1; i <= 204; ++i) {
        COLORSTEP cs = step(rgb, IDB_BLUEDOWN);
        EXPECT_EQ(cs.fLimit != FALSE, i == 204) << "step " << i;
        EXPECT_EQ(cs.idSelf, IDB_BLUEDOWN);
        EXPECT_EQ(cs.idOther, IDB_BLUEUP);
        rgb = cs.rgbNew;
    }
    EXPECT_EQ(rgb, 0x00CCCC00u);
}

TEST(ColorStep, WrapsWithinItsByteWithoutCarryOrBorrow) {
    // A carry would turn 0x00CCFFCC into 0x00CD00CC, and a borrow would turn 0x00CCCC00 into
    // 0x00CCCBFF. A wrap leaves fLimit clear, since up sets it on reaching 255 and down on
    // reaching 0, and a wrap lands at the opposite end.
    struct {
        ULONG rgb;
        USHORT id;
        ULONG want;
        bool limit;
    } const cases[] = {
        {0x00CCFFCC, IDB_GREENUP, 0x00CC00CC, false},    // an outside command at 255
        {0x00CCCC00, IDB_BLUEDOWN, 0x00CCCCFF, false},   // an outside command at 0
        {0x00FFFFFF, IDB_BLUEUP, 0x00FFFF00, false},
        {0x00000000, IDB_REDDOWN, 0x00FF0000, false},
        {0x00CC01CC, IDB_GREENDOWN, 0x00CC00CC, true},   // from 1 the down step hits 0
        {0x00FEFEFE, IDB_GREENUP, 0x00FEFFFE, true},
        {0x00010203, IDB_REDUP, 0x00020203, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.rgb << " id " << c.id);
        COLORSTEP cs = step(c.rgb, c.id);
        EXPECT_EQ(cs.rgbNew, c.want);
        EXPECT_EQ(cs.fLimit != FALSE, c.limit);
    }
}

TEST(ColorStep, OtherCommandsAreNotSteps) {
    for (USHORT id : {USHORT(IDB_SHRINK), USHORT(IDB_GROW), USHORT(IDB_STATUS), USHORT(IDB_ABOUT),
                      USHORT(10), USHORT(0xFFFF)}) {
        // Preset with recognisable values, so that a refused id that still wrote to the record
        // would show.
        COLORSTEP cs{0x12345678, TRUE, 77, 88};
        EXPECT_FALSE(ColorStep(0x00CCCCCC, id, &cs)) << "id " << id;
        EXPECT_EQ(cs.rgbNew, 0x12345678u);
        EXPECT_EQ(cs.idSelf, 77);
    }
}

struct SizeCase {
    const char* name;
    USHORT id;
    LONG W, H;
    RECTL want;
};

TEST(SizeStep, MovesTheEdgesByATwentiethAboutTheCentre) {
    // Each edge moves by W / 20 or H / 20 in whole numbers, taken from the arguments and not from
    // the rectangle: 300 gives 15, 200 gives 10, 39 gives 1, and 19 gives 0, which leaves that
    // axis alone.
    const SizeCase cases[] = {
        {"shrink", IDB_SHRINK, 300, 200, {115, 110, 385, 290}},
        {"grow", IDB_GROW, 300, 200, {85, 90, 415, 310}},
        {"status", IDB_STATUS, 300, 200, {100, 100, 400, 300}},
        {"red up", IDB_REDUP, 300, 200, {100, 100, 400, 300}},
        {"about", IDB_ABOUT, 300, 200, {100, 100, 400, 300}},
        {"outside id", 4711, 300, 200, {100, 100, 400, 300}},
        {"narrow shrink", IDB_SHRINK, 19, 200, {100, 110, 400, 290}},
        {"flat grow", IDB_GROW, 300, 19, {85, 100, 415, 300}},
        {"tiny grow", IDB_GROW, 19, 19, {100, 100, 400, 300}},
        {"width 20", IDB_SHRINK, 20, 39, {101, 101, 399, 299}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RECTL rcl = {100, 100, 400, 300};
        SizeStep(&rcl, c.id, c.W, c.H);
        EXPECT_EQ(rcl.xLeft, c.want.xLeft);
        EXPECT_EQ(rcl.yBottom, c.want.yBottom);
        EXPECT_EQ(rcl.xRight, c.want.xRight);
        EXPECT_EQ(rcl.yTop, c.want.yTop);
    }
}

TEST(FormatStatus, NamesTheComponentsInOrder) {
    struct {
        ULONG rgb;
        const char* want;
    } const cases[] = {
        {0x00CCCCCC, "Red: 204 Green: 204 Blue: 204"},
        {0x00CDCCCC, "Red: 205 Green: 204 Blue: 204"},
        {0x00123456, "Red: 18 Green: 52 Blue: 86"},
        {0x00000000, "Red: 0 Green: 0 Blue: 0"},
        {0x00FFFFFF, "Red: 255 Green: 255 Blue: 255"},
    };
    for (const auto& c : cases) {
        CHAR sz[CCHSTATUS];
        // Non-zero filler makes a missing terminating zero fail the comparison.
        std::memset(sz, 'x', sizeof sz);
        FormatStatus(c.rgb, sz);
        EXPECT_STREQ(sz, c.want);
    }
    // The longest text and its zero just fill the buffer.
    CHAR sz[CCHSTATUS];
    FormatStatus(0x00FFFFFF, sz);
    EXPECT_EQ(std::strlen(sz), size_t(CCHSTATUS - 3));
}

}  // namespace
