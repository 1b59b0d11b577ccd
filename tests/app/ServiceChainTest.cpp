/*
 * Runs CServiceChain over a fixed table of steps whose start and stop functions log their calls in
 * one shared list. A start function fails when the failing string equals its number, so a test
 * chooses the point of failure before it calls Start. Both globals outlive a test, so they are
 * reset before a chain runs.
 */
#include "app/ServiceChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
std::string failing;

template <int N>
bool Start()
{
    calls.push_back("start " + std::to_string(N));
    return failing != std::to_string(N);
}

template <int N>
void Stop()
{
    calls.push_back("stop " + std::to_string(N));
}

// A step may lack either function: the chain passes over the null pointer and does not count it as
// a failure. Five steps therefore log four starts and four stops.
const SServiceStep kSteps[] = {
    {"one", &Start<1>, &Stop<1>},
    {"two", &Start<2>, &Stop<2>},
    {"three", nullptr, &Stop<3>},
    {"four", &Start<4>, nullptr}, // stopped by someone else
    {"five", &Start<5>, &Stop<5>},
};

TEST(ServiceChain, StartsInOrderAndStopsInReverse)
{
    calls.clear();
    failing.clear();
    CServiceChain chain(kSteps, 5);
    EXPECT_TRUE(chain.Start());
    EXPECT_EQ(chain.GetFailedStep(), nullptr);
    chain.Stop();
    const std::vector<std::string> expected = {"start 1", "start 2", "start 4", "start 5",
                                               "stop 5",  "stop 3",  "stop 2",  "stop 1"};
    EXPECT_EQ(calls, expected);
}

TEST(ServiceChain, StopsAtTheFirstFailureAndStillStopsEverything)
{
    const struct {
        const char* failing;
        const char* step;
        std::vector<std::string> started;
    } cases[] = {
        {"1", "one", {"start 1"}},
        {"2", "two", {"start 1", "start 2"}},
        {"4", "four", {"start 1", "start 2", "start 4"}},
        {"5", "five", {"start 1", "start 2", "start 4", "start 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        calls.clear();
        failing = c.failing;
        CServiceChain chain(kSteps, 5);
        EXPECT_FALSE(chain.Start());
        ASSERT_NE(chain.GetFailedStep(), nullptr);
        EXPECT_STREQ(chain.GetFailedStep()->name, c.step);
        EXPECT_EQ(calls, c.started);
        // Every stop step runs, also for services that never started.
        calls.clear();
        chain.Stop();
        EXPECT_EQ(calls, (std::vector<std::string>{"stop 5", "stop 3", "stop 2", "stop 1"}));
    }
    failing.clear();
}

} // namespace
