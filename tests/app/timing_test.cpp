/*
 * Checks on a hand-driven clock that elapsed time is logged in whole milliseconds, rounded down
 * and counted from the given start.
 */
#include "app/timing.hpp"

#include <gtest/gtest.h>

#include "engine/base/clock.hpp"
#include "tests/support/log_capture.hpp"

namespace {

TEST(TimingTest, CallsAgainstOneStartLogRunningTotalsInWholeMilliseconds) {
    engine::ManualClock clock(5'000'000);
    testing_support::LogCapture log;
    const uint64_t start = benchmark::Timing::now();
    clock.advanceMicros(999);
    benchmark::Timing::logTiming("/LOADING/ map", start);
    // 999 + 1'499'001 microseconds make exactly 1500 ms, so the part logged as 0 is not lost;
    // 250'000 more give 1750.
    clock.advanceMicros(1'499'001);
    benchmark::Timing::logTiming("/LOADING/ map", start);
    clock.advanceMicros(250'000);
    benchmark::Timing::logTiming("/LOADING/ entities", start);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].find("/LOADING/ map: 0 (ms)"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("/LOADING/ map: 1500 (ms)"), std::string::npos) << log.lines()[1];
    EXPECT_NE(log.lines()[2].find("/LOADING/ entities: 1750 (ms)"), std::string::npos) << log.lines()[2];
}

}  // namespace
