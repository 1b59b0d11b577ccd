// The manager shared by threads: its pools and the global manager's per-thread
// caches.
#include "GlobalBlocks.h"

#include "core/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A failed Init is a fatal assertion inside SetUp, which makes the framework skip the test body,
// so no test runs on a manager that is not ready.
class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(manager.Init()); }

    CMemoryManager manager;
};

TEST_F(MemoryManagerTest, ThreadsShareThePools)
{
    constexpr int kThreads = 4;
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &failed] {
            std::vector<std::pair<std::uint8_t*, std::uint32_t>> held;
            // Different seeds give the threads different but repeatable sequences of sizes,
            // categories and frees.
            std::uint32_t seed = 12345u + static_cast<std::uint32_t>(t);
            for (int step = 0; step < 20000; ++step) {
                seed = seed * 1103515245u + 12345u;
                // About two steps in three allocate while fewer than 64 blocks are held. The
                // others, and a step taken at the limit, free the newest block.
                if (held.size() < 64 && (seed >> 16) % 3 != 0) {
                    const std::uint32_t size = 1 + (seed >> 8) % 600;
                    auto* block = static_cast<std::uint8_t*>(manager.Alloc(size, (seed & 1) ? MEMCAT_DEFAULT : MEMCAT_CONTAINERS));
                    // The mark t + 1 differs between threads and is never 0, so a block given to
                    // two of them can show a foreign value at one of its ends.
                    std::memset(block, t + 1, size);
                    held.emplace_back(block, size);
                } else if (!held.empty()) {
                    auto [block, size] = held.back();
                    held.pop_back();
                    if (block[0] != t + 1 || block[size - 1] != t + 1)
                        failed = true; // somebody else was handed the same block
                    manager.Free(block);
                }
            }
            // Whatever is still held must go back, or the used counts read after the joins could
            // not be zero.
            for (auto [block, size] : held)
                manager.Free(block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    for (int i = 0; i < CMemoryManager::kPoolCount; ++i)
        EXPECT_EQ(manager.GetPool(i)->GetUsed(), 0u);
}

std::uint64_t ItemsInUse(const CMemoryManager& manager)
{
    std::uint64_t total = 0;
    for (int i = 0; i < CMemoryManager::kPoolCount; ++i)
        total += manager.GetPool(i)->GetUsed();
    return total;
}

// A block of the global manager filled with its owner's mark.
struct SMarked {
    std::uint8_t* bytes;
    std::size_t size;
};

// The mark is owner + 1, so owner 0 writes 1 and a zeroed block does not pass for a marked one.
SMarked TakeMarked(std::size_t size, int owner)
{
    auto* bytes = static_cast<std::uint8_t*>(TakeGlobalBlock(size));
    std::memset(bytes, owner + 1, size);
    return {bytes, size};
}

bool StillMarked(const SMarked& block, int owner)
{
    return block.bytes[0] == owner + 1 && block.bytes[block.size - 1] == owner + 1;
}

// The global manager keeps a few free items per thread; a thread that ends
// gives them back, and blocks freed on another thread than their allocator's
// still come home.
TEST(MemoryManagerGlobal, ThreadCachesReturnEverythingWhenThreadsEnd)
{
    ASSERT_TRUE(CreateMemoryManager());
    CMemoryManager* manager = GetMemoryManager();
    std::vector<std::thread> threads;
    // The storage of both vectors is set up before the first count and outlasts the second, so it
    // cannot make the two differ, wherever it comes from.
    threads.reserve(4);
    std::vector<SMarked> handOver(4, SMarked{nullptr, 0});
    // Emptying the main thread's cache here and again before the second count puts both counts on
    // the same footing.
    manager->ReturnThreadCache();
    const std::uint64_t before = ItemsInUse(*manager);
    std::atomic<bool> corrupted{false};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &handOver, &corrupted] {
            std::vector<SMarked> mine;
            mine.reserve(64);
            for (int round = 0; round < 3000; ++round) {
                // Sizes are multiples of 4 from 4 to 400 bytes: round 14 of thread 1 gives (98 +
                // 1) % 100 = 99, hence 4 * 100.
                mine.push_back(TakeMarked(static_cast<std::size_t>(4 * (1 + (round * 7 + t) % 100)), t));
                if (mine.size() > 40) {
                    for (const SMarked& block : mine) {
                        if (!StillMarked(block, t))
                            corrupted = true;
                        GiveGlobalBlock(block.bytes);
                    }
                    mine.clear();
                }
            }
            // Batches are emptied at 41 blocks, so 3000 rounds leave 7 and back() is valid. Each
            // thread writes its own slot, and the join makes the slot visible to the main thread.
            handOver[static_cast<std::size_t>(t)] = mine.back(); // freed by the main thread below
            mine.pop_back();
            for (const SMarked& block : mine)
                GiveGlobalBlock(block.bytes);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t) {
        if (!StillMarked(handOver[static_cast<std::size_t>(t)], t))
            corrupted = true;
        GiveGlobalBlock(handOver[static_cast<std::size_t>(t)].bytes);
    }
    manager->ReturnThreadCache();
    const std::uint64_t after = ItemsInUse(*manager);
    threads.clear();
    threads.shrink_to_fit();
    DestroyMemoryManager();
    EXPECT_FALSE(corrupted);
    EXPECT_EQ(after, before);
}

} // namespace
