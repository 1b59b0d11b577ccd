#include "core/math/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<std::uint32_t> Draw(CRandom& generator, int count)
{
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(generator.Next());
    return draws;
}

// Two threads drawing at once each get the sequence of a fresh generator, and
// neither moves the other's: the main thread's state is where it left it.
TEST(GlobalRandomThreads, EachThreadDrawsItsOwnSequenceFromZero)
{
    GetGlobalRandom().SetSeed(1234);
    GetGlobalRandom().Next();
    const std::uint32_t mainState = GetGlobalRandom().GetState();

    CRandom fresh;
    const std::vector<std::uint32_t> expected = Draw(fresh, 2000);
    std::vector<std::uint32_t> seen[2];
    std::uint32_t startState[2] = {1, 1};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            startState[t] = GetGlobalRandom().GetState();
            seen[t] = Draw(GetGlobalRandom(), 2000);
        });
    }
    const std::vector<std::uint32_t> mainDraws = Draw(GetGlobalRandom(), 2000);
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(startState[t], 0u) << "thread " << t;
        EXPECT_EQ(seen[t], expected) << "thread " << t;
    }
    CRandom mainExpected(mainState);
    EXPECT_EQ(mainDraws, Draw(mainExpected, 2000));
    GetGlobalRandom().SetSeed(0);
}

} // namespace
