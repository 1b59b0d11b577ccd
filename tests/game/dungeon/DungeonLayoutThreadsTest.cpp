/*
 * Builds the same layouts first one after another and then with one thread per kind, and requires
 * equal hashes.
 */
#include "game/dungeon/DungeonLayout.h"
#include "tests/game/dungeon/DungeonLayoutTestUtil.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace DungeonLayoutTest;

namespace {

// The generator reads nothing beside its inputs: layouts built on several
// threads at once equal the ones built alone.
TEST(DungeonLayoutThreadsTest, ConcurrentBuildsEqualSerialOnes)
{
    constexpr std::uint32_t kSeeds = 40;
    const std::int32_t kinds[] = {DUNGEON_KIND_DUNGEON, DUNGEON_KIND_CAVE, DUNGEON_KIND_EXTERIOR,
                                  DUNGEON_KIND_SINGLE_ROOM, DUNGEON_KIND_BOSS};
    std::vector<std::uint64_t> serial;
    for (std::int32_t kind : kinds) {
        for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
            SDungeonLayout layout;
            ASSERT_TRUE(BuildDungeonLayout(nullptr, Params(kind, 64, 12), seed, 0, layout));
            serial.push_back(HashCells(layout));
        }
    }
    // Sized before the threads start, so it never reallocates, and each thread writes only its own
    // block of 40 slots: k = 2 with seed 5 goes to slot 85. No lock is needed.
    std::vector<std::uint64_t> concurrent(serial.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        // k is captured by value because the loop changes it while threads run. A failed build
        // leaves its slot at 0 for the final comparison.
        threads.emplace_back([&, k] {
            for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
                SDungeonLayout layout;
                if (BuildDungeonLayout(nullptr, Params(kinds[k], 64, 12), seed, 0, layout))
                    concurrent[k * kSeeds + seed] = HashCells(layout);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(concurrent, serial);
}

} // namespace
