// The soak: a seeded stream of random input events through the whole program, every invariant
// checked after every event (soak.h). The number of events is the build's (SOAK_EVENTS, set in
// tests/soak/CMakeLists.txt); PM_SOAK_EVENTS and PM_SOAK_SEED choose others, so that a failure,
// which names its seed and step, can be run again alone:
//
//   PM_SOAK_SEED=... PM_SOAK_EVENTS=... build-asan/bin/test_soak --gtest_filter=Soak.*
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "soak.h"

#ifndef SOAK_EVENTS
#define SOAK_EVENTS 100000
#endif

namespace {

uint64_t from_environment(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 0) : fallback;
}

TEST(Soak, RandomInputKeepsEveryInvariant) {
    const uint64_t seed = from_environment("PM_SOAK_SEED", 0x5EED2026);
    const uint64_t events = from_environment("PM_SOAK_EVENTS", SOAK_EVENTS);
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
    // A run long enough must have reached what it is there to exercise; when it does not, the
    // event mix has stopped reaching the program (a window left out of reach, say).
    if (events >= 100000) {
        EXPECT_GT(st.colour_steps, events / 100);
        EXPECT_GT(st.size_changes, events / 1000);
        EXPECT_GT(st.dialogs, events / 20000);
        EXPECT_GT(st.at_limits, 0u);
        EXPECT_GT(st.shrink_disabled, 0u);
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
