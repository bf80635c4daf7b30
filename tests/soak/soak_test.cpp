// The soak: a seeded stream of random input events through the whole program, every invariant
// checked after every event (soak.h). The number of events and the seed are the build's
// (SOAK_EVENTS, SOAK_SEED, set in tests/soak/CMakeLists.txt); PM_SOAK_EVENTS and PM_SOAK_SEED
// choose others, so that a failure, which names its seed and step, can be run again alone, with
// PM_SOAK_TRACE=1 to see every event:
//
//   PM_SOAK_SEED=... PM_SOAK_EVENTS=<step + 1> PM_SOAK_TRACE=1 build-asan/bin/test_soak --gtest_filter=Soak.Random*
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "buttons.h"
#include "hsapp.h"
#include "soak.h"

#ifndef SOAK_EVENTS
#define SOAK_EVENTS 100000
#endif
#ifndef SOAK_SEED
#define SOAK_SEED 0x5EED2026
#endif
#ifndef SOAK_REGRESSION_EVENTS
#define SOAK_REGRESSION_EVENTS 1000000
#endif

namespace {

uint64_t from_environment(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 0) : fallback;
}

// Runs the soak and checks that a run long enough reached what it is there to exercise; when it
// does not, the event mix has stopped reaching the program (a window left out of reach, say).
void soak_and_check(uint64_t seed, uint64_t events) {
    soak::Soak s(seed);
    ASSERT_TRUE(s.failure().empty()) << s.failure();
    ASSERT_TRUE(s.run(events)) << s.failure();

    const soak::Stats& st = s.stats();
    std::printf("soak seed=%#llx: %llu events, %llu colour steps, %llu size changes, %llu dialogs, "
                "%llu restarts, %llu steps at a limit, %llu with shrink disabled; heap %zu KiB at the start, "
                "%zu KiB at most\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(st.events),
                static_cast<unsigned long long>(st.colour_steps), static_cast<unsigned long long>(st.size_changes),
                static_cast<unsigned long long>(st.dialogs), static_cast<unsigned long long>(st.restarts),
                static_cast<unsigned long long>(st.at_limits), static_cast<unsigned long long>(st.shrink_disabled),
                st.heap_start / 1024, st.heap_peak / 1024);
    EXPECT_EQ(st.events, events);
    if (events >= 100000) {
        EXPECT_GT(st.colour_steps, events / 100);
        EXPECT_GT(st.size_changes, events / 1000);
        EXPECT_GT(st.dialogs, events / 20000);
        EXPECT_GT(st.at_limits, 0u);
        EXPECT_GT(st.shrink_disabled, 0u);
    }
}

TEST(Soak, RandomInputKeepsEveryInvariant) {
    soak_and_check(from_environment("PM_SOAK_SEED", SOAK_SEED), from_environment("PM_SOAK_EVENTS", SOAK_EVENTS));
}

// Seeds whose runs once lost the window: drags left the frame a sliver on the desktop (seeds 0
// and all ones), or wholly off it with the focus on a button that had been disabled (the top bit),
// and the generator never brought it back, so nothing after reached the program.
class SoakSeed : public ::testing::TestWithParam<uint64_t> {};

TEST_P(SoakSeed, OnceLostTheWindowAndNowBringsItBack) { soak_and_check(GetParam(), SOAK_REGRESSION_EVENTS); }

INSTANTIATE_TEST_SUITE_P(Regressions, SoakSeed, ::testing::Values(0ull, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000000ull),
                         [](const ::testing::TestParamInfo<uint64_t>& info) {
                             char name[32];
                             std::snprintf(name, sizeof name, "seed_%llx", static_cast<unsigned long long>(info.param));
                             return std::string(name);
                         });

// The checks catch what they are there to catch: each of these faults, made behind the soak's
// back in the middle of a run, fails the very next step, and the failure names the seed.
TEST(Soak, EachBrokenInvariantIsCaughtAtOnce) {
    struct Case {
        const char* name;
        std::function<void(soak::Program&)> tamper;
        const char* expected;
    };
    const Case cases[] = {
        {"status text", [](soak::Program& p) { WinSetWindowText(p.button(IDB_STATUS), "Red: 1 Green: 2 Blue: 3"); },
         "the status bar reads"},
        {"a step button disabled", [](soak::Program& p) { WinEnableWindow(p.button(IDB_GREENUP), FALSE); },
         "button 6 is disabled"},
        {"a jump of the colour",
         [](soak::Program& p) {
             // The status bar's own command writes the text (and the About button's colour) again.
             const ULONG g = (rgbCurrent >> 8) & 0xFF;
             rgbCurrent = (rgbCurrent & 0xFF00FFu) | (g < 128 ? g + 100 : g - 100) << 8;
             WinSendMsg(p.client(), WM_COMMAND, MPFROMSHORT(IDB_STATUS), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
         },
         "a component went from"},
        {"About in another colour",
         [](soak::Program& p) { WinSendMsg(p.button(IDB_ABOUT), GBM_SETCOLOR, MPFROMLONG(0x123456), 0); },
         "the About button is not in the current colour"},
        {"the shrink button", [](soak::Program& p) { WinEnableWindow(p.button(IDB_SHRINK), !WinIsWindowEnabled(p.button(IDB_SHRINK))); },
         "the shrink button is"},
        {"an extra window",
         [](soak::Program& p) {
             WinCreateWindow(p.client(), "#5", "", 0, 0, 0, 1, 1, p.client(), HWND_TOP, 99, nullptr, nullptr);
         },
         "windows with the dialog closed"},
    };
    // Step 500 of seed 7 is no colour step: one would write the status text and the About
    // button's colour anew, and so mend two of these faults before a check could see them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        soak::Soak s(7);
        ASSERT_TRUE(s.run(499)) << s.failure();
        c.tamper(s.program());
        EXPECT_FALSE(s.run(1));
        EXPECT_NE(s.failure().find("seed=7 step=500: "), std::string::npos) << s.failure();
        EXPECT_NE(s.failure().find(c.expected), std::string::npos) << s.failure();
    }
}

// The same seed gives the same run: a failure's seed and step lead back to it.
TEST(Soak, ASeedGivesTheSameRun) {
    soak::Stats a, b;
    {
        soak::Soak s(42);
        ASSERT_TRUE(s.run(3000)) << s.failure();
        a = s.stats();
    }
    {
        soak::Soak s(42);
        ASSERT_TRUE(s.run(3000)) << s.failure();
        b = s.stats();
    }
    EXPECT_EQ(a.colour_steps, b.colour_steps);
    EXPECT_EQ(a.size_changes, b.size_changes);
    EXPECT_EQ(a.dialogs, b.dialogs);
    EXPECT_EQ(a.shrink_disabled, b.shrink_disabled);
}

}  // namespace
