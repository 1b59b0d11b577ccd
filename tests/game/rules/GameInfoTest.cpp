#include "game/rules/GameInfo.h"

#include <gtest/gtest.h>

#include <climits>

TEST(GameInfo, LevelValueGrowsByAFifthOfTheBasePerLevel)
{
    struct SCase {
        std::uint32_t base;
        std::int32_t level;
        std::uint32_t value;
    };
    const SCase cases[] = {
        {20, 1, 20}, {20, 6, 40}, {20, 2, 24}, {7, 2, 8}, // 8.4
        {3, 2, 4},                                       // 3.6
        {10, 3, 14},
        // Far above the range the price stays at the top instead of wrapping.
        {4000000000u, 10, 4294967295u}, {100, INT_MAX, 4294967295u},
        {0, 9, 0},   {20, 0, 16},
        // Far below level 1 there is nothing left to pay.
        {20, -4, 0}, {20, -10, 0}, {20, INT_MIN, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(ComputeLevelValue(c.base, c.level), c.value) << c.base << " at " << c.level;
    }
}
