// The global manager with threads around it: per-thread caches, threads that
// end before or after it, releases from thread-local destructors.
#include "GlobalBlocks.h"

#include "core/Threads.h"
#include "core/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

// The 256-byte pool, which nothing else in these tests uses.
constexpr std::size_t kProbeSize = 200;
constexpr int kProbePool = 4;

TEST(MemoryManagerGlobal, DoubleFreesAreIgnored)
{
    struct Case {
        const char* name;
        int blocks;
        bool firstFreeOnAnotherThread;
    } cases[] = {
        {"one block, held in the thread cache", 1, false},
        {"more than a cache holds, so the first frees spill into the pool", 80, false},
        {"first freed by a thread that has ended since", 8, true},
    };
    ASSERT_TRUE(CreateMemoryManager());
    for (const Case& c : cases) {
        GetMemoryManager()->ReturnThreadCache(); // each case from an empty cache
        std::vector<void*> blocks;
        blocks.reserve(static_cast<std::size_t>(c.blocks));
        for (int i = 0; i < c.blocks; ++i)
            blocks.push_back(TakeGlobalBlock(kProbeSize));
        auto freeAll = [&blocks] {
            for (void* block : blocks)
                GiveGlobalBlock(block);
        };
        if (c.firstFreeOnAnotherThread)
            std::thread(freeAll).join();
        else
            freeAll();
        freeAll(); // again: must change nothing

        // Past what the cache holds, so the pool's free list is reached too.
        const std::size_t freshCount = 2 * blocks.size() + 64;
        std::vector<void*> fresh;
        fresh.reserve(freshCount);
        for (std::size_t i = 0; i < freshCount; ++i)
            fresh.push_back(TakeGlobalBlock(kProbeSize));
        const std::set<void*> distinct(fresh.begin(), fresh.end());
        EXPECT_EQ(distinct.size(), fresh.size()) << c.name << ": one block handed out twice";
        for (void* block : fresh)
            GiveGlobalBlock(block);
    }
    DestroyMemoryManager();
}

struct SLateRelease {
    void* block = nullptr;
    ~SLateRelease() { GiveGlobalBlock(block); }
};
thread_local SLateRelease t_lateRelease;

// A thread-local object constructed before the thread's first allocation is
// destroyed after the cache's flusher; what it releases must not be stranded
// in a cache nobody flushes again.
TEST(MemoryManagerGlobal, ReleaseFromALateThreadLocalDestructorReachesThePool)
{
    const std::uint32_t retiredBefore = GetRetiredPoolBlockCount();
    ASSERT_TRUE(CreateMemoryManager());
    const CPool* pool = GetMemoryManager()->GetPool(kProbePool);
    const std::uint32_t before = pool->GetUsed();
    std::thread([] {
        t_lateRelease.block = nullptr; // registers its destructor before the flusher's
        t_lateRelease.block = TakeGlobalBlock(kProbeSize);
    }).join();
    const std::uint32_t after = pool->GetUsed();
    DestroyMemoryManager();
    EXPECT_EQ(after, before);
    EXPECT_EQ(GetRetiredPoolBlockCount(), retiredBefore);
}

struct SSlowExit {
    std::atomic<bool>* exited = nullptr;
    void* block = nullptr;
    ~SSlowExit()
    {
        if (!exited)
            return;
        SleepMs(100); // an exit that takes a while, as a decoder's or a loader's may
        GiveGlobalBlock(block);
        exited->store(true, std::memory_order_release);
    }
};
thread_local SSlowExit t_slowExit;

void ReturnAndExitSlowly(void* argument)
{
    void* block = TakeGlobalBlock(kProbeSize);
    t_slowExit.block = block;
    t_slowExit.exited = static_cast<std::atomic<bool>*>(argument);
}

// The owner has closed the thread (its routine has nothing more to do), but the
// thread is still on its way out when the stop chain reaches the manager.
TEST(MemoryManagerGlobal, DestroyWaitsForClosedThreadsToEnd)
{
    const std::uint32_t retiredBefore = GetRetiredPoolBlockCount();
    ASSERT_TRUE(CreateMemoryManager());
    std::atomic<bool> exited{false};
    CThread thread;
    ASSERT_TRUE(thread.Start(&ReturnAndExitSlowly, &exited, 65536, CThread::kPriorityNormal));
    thread.Close();
    DestroyMemoryManager();
    EXPECT_TRUE(exited.load(std::memory_order_acquire));
    EXPECT_EQ(GetRetiredPoolBlockCount(), retiredBefore); // nothing was still handed out
}

struct SHolder {
    std::atomic<bool> cached{false};
    std::atomic<bool> release{false};
};

void CacheThenHold(void* argument)
{
    auto* holder = static_cast<SHolder*>(argument);
    GiveGlobalBlock(TakeGlobalBlock(kProbeSize)); // leaves free items in this thread's cache
    holder->cached.store(true, std::memory_order_release);
    while (!holder->release.load(std::memory_order_acquire))
        SleepMs(1);
}

// Free items sitting in a live thread's cache are nobody's: they must not keep
// a destroyed manager's pool blocks alive.
TEST(MemoryManagerGlobal, CachedItemsOfALiveThreadDoNotKeepPoolsAfterDestroy)
{
    const std::uint32_t retiredBefore = GetRetiredPoolBlockCount();
    ASSERT_TRUE(CreateMemoryManager());
    SHolder holder;
    CThread thread;
    ASSERT_TRUE(thread.Start(&CacheThenHold, &holder, 65536, CThread::kPriorityNormal));
    while (!holder.cached.load(std::memory_order_acquire))
        SleepMs(1);
    DestroyMemoryManager(); // the thread is not closed, so it is not waited for
    const std::uint32_t retired = GetRetiredPoolBlockCount() - retiredBefore;
    holder.release.store(true, std::memory_order_release);
    thread.Join(); // its exit flushes into no manager at all
    EXPECT_EQ(retired, 0u);
}

} // namespace
