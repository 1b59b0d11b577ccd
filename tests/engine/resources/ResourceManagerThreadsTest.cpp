/*
 * Four threads acquire, read and release the same few resources while background loading is on,
 * which is when the manager locks. Afterwards the table must be empty and each load matched by one
 * destruction.
 */
#include "core/WorkerPool.h"
#include "engine/resources/ResourceManager.h"
#include "tests/engine/resources/ResourceManagerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace ResourcesTest;

TEST_F(ResourceManager, LockedWhileBackgroundLoading)
{
    BeginBackgroundLoading();
    ASSERT_TRUE(IsResourceLockingNeeded());
    std::atomic<bool> failed{false};
    auto work = [&](int id) {
        for (int i = 0; i < 200; ++i) {
            // Seven names and two params make 14 keys. Threads 0 and 2 use the same ones, as do 1
            // and 3, so entries are shared and freed under contention.
            const std::string name = "shared" + std::to_string(i % 7);
            const int handle = manager.Acquire(name.c_str(), id % 2);
            if (handle < 0 || !manager.Get(handle) || manager.Release(handle) < 0)
                failed = true;
        }
    };
    std::vector<std::thread> threads;
    for (int id = 0; id < 4; ++id)
        threads.emplace_back(work, id);
    for (std::thread& thread : threads)
        thread.join();
    EndBackgroundLoading();
    EXPECT_FALSE(IsResourceLockingNeeded());
    EXPECT_FALSE(failed);
    for (std::size_t i = 0; i < manager.GetTableSize(); ++i)
        EXPECT_EQ(manager.GetSlotResource(i), nullptr);
    EXPECT_EQ(destroyed, loads);
}
