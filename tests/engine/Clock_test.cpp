/*
 * Checks that the clock's source of seconds can be scripted, fixed or given back to the system,
 * with engine state reset after the test.
 */
#include "Clock.h"
#include "EngineReset.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { resetEngineState(); }
};

TEST_F(ClockTest, GivesWholeMinutesAndCanBeScripted) {
    Clock::setSecondsFunction([] { return std::int64_t{119}; });
    // 119 / 60 is 1.98, cut down to 1.
    EXPECT_EQ(Clock::minutesSinceEpoch(), 1);
    Clock::setFixedMinutesSinceEpoch(29000000);
    EXPECT_EQ(Clock::minutesSinceEpoch(), 29000000);
    EXPECT_EQ(Clock::secondsSinceEpoch(), std::int64_t{29000000} * 60);
    Clock::reset();
    EXPECT_GT(Clock::minutesSinceEpoch(), 28000000) << "the system clock, after 2023";
}

} // namespace
