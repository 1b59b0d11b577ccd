/*
 * Checks that the timer measures a new delta only when asked to advance and otherwise repeats the
 * stored one.
 */
#include "core/Threads.h"
#include "core/math/Timer.h"

#include <gtest/gtest.h>

namespace {

TEST(Timer, DeltaRepeatsWithoutAdvance)
{
    EXPECT_EQ(GetPerformanceFrequency(), 1000000000);
    CTimer timer;
    EXPECT_EQ(timer.GetDeltaSeconds(true), 0.0f); // never reset: no frequency, no time
    timer.Reset();
    EXPECT_EQ(timer.GetDeltaSeconds(false), 0.0f);
    const std::int64_t before = GetPerformanceCounter();
    // Advances just before the sleep, so the next delta covers the sleep and not the checks above.
    timer.GetDeltaSeconds(true);
    SleepMs(2);
    const float delta = timer.GetDeltaSeconds(true);
    EXPECT_GT(delta, 0.0f);
    // Exact float equality holds because the stored value is returned, not a new measurement.
    EXPECT_EQ(timer.GetDeltaSeconds(false), delta);
    EXPECT_EQ(timer.GetDeltaSeconds(false), delta);
    EXPECT_GE(GetPerformanceCounter(), before);
    const std::int64_t oldStart = timer.GetStartCount();
    timer.Start();
    EXPECT_GE(timer.GetStartCount(), oldStart);
    EXPECT_EQ(timer.GetDeltaSeconds(false), delta); // Start leaves the delta alone
}

} // namespace
