// The global manager as the game runs it: per-thread caches, threads that end
// around it, late releases after it is gone, and requests it cannot serve.
#include "core/Threads.h"
#include "core/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || FJT_POOL_ASAN
// Let impossible requests fail as they do without the sanitizer, so that the
// program's own out-of-memory path is what runs.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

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
            blocks.push_back(::operator new(kProbeSize));
        auto freeAll = [&blocks] {
            for (void* block : blocks)
                ::operator delete(block);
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
            fresh.push_back(::operator new(kProbeSize));
        const std::set<void*> distinct(fresh.begin(), fresh.end());
        EXPECT_EQ(distinct.size(), fresh.size()) << c.name << ": one block handed out twice";
        for (void* block : fresh)
            ::operator delete(block);
    }
    DestroyMemoryManager();
}

struct SLateRelease {
    void* block = nullptr;
    ~SLateRelease() { ::operator delete(block); }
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
        t_lateRelease.block = ::operator new(kProbeSize);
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
        ::operator delete(block);
        exited->store(true, std::memory_order_release);
    }
};
thread_local SSlowExit t_slowExit;

void ReturnAndExitSlowly(void* argument)
{
    void* block = ::operator new(kProbeSize);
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
    ::operator delete(::operator new(kProbeSize)); // leaves free items in this thread's cache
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

// Releases by address, so that the compiler does not flag the deliberate second release.
[[gnu::noinline]] void ReleaseAt(std::uintptr_t address)
{
    ::operator delete(reinterpret_cast<void*>(address));
}

// Items still handed out when a manager goes (static objects, exit-time
// destructors) may be released afterwards, however many managers came and went.
TEST(MemoryManagerGlobal, LateReleasesAfterManyManagerLifetimesAreHarmless)
{
    constexpr int kLifetimes = 70;
    constexpr int kSurvivors = 3;
    const std::uint32_t retiredBefore = GetRetiredPoolBlockCount(); // earlier tests in this process may leave some
    std::vector<void*> survivors;
    survivors.reserve(kSurvivors);
    for (int i = 0; i < kLifetimes; ++i) {
        ASSERT_TRUE(CreateMemoryManager());
        const auto late = reinterpret_cast<std::uintptr_t>(::operator new(24));
        if (i < kSurvivors)
            survivors.push_back(::operator new(24));
        DestroyMemoryManager();
        EXPECT_EQ(GetMemoryManager(), nullptr);
        ReleaseAt(late);
        if (i < kSurvivors)
            ReleaseAt(late); // twice, even, while the block is still kept
    }
    EXPECT_EQ(GetRetiredPoolBlockCount(), retiredBefore + kSurvivors);
    ASSERT_TRUE(CreateMemoryManager());
    for (void* survivor : survivors)
        ::operator delete(survivor); // under a later manager: still not its pools'
    EXPECT_EQ(GetRetiredPoolBlockCount(), retiredBefore); // each block went back with its last item
    DestroyMemoryManager();
}

// Sizes past 32 bits bypass the manager (its sizes are 32-bit) and come whole
// from the heap; the sanitizer would see a write past a truncated block.
TEST(MemoryManagerGlobal, RequestsAbove4GiBAreServedWhole)
{
    constexpr std::size_t kSize = (std::size_t(1) << 32) + 64;
    ASSERT_TRUE(CreateMemoryManager());
    auto* bytes = static_cast<std::uint8_t*>(::operator new(kSize, std::nothrow));
    ASSERT_NE(bytes, nullptr);
    bytes[0] = 1;
    bytes[kSize - 1] = 2;
    EXPECT_EQ(GetMemoryManager()->GetBlockSize(bytes), 0xFFFFFFFFu); // the usable size, clamped to 32 bits
    ::operator delete(bytes);

    CContainerAllocator<std::uint8_t> containers;
    std::uint8_t* storage = containers.allocate(kSize);
    storage[kSize - 1] = 3;
    containers.deallocate(storage, kSize);
    DestroyMemoryManager();
}

void GiveUpOnMemory()
{
    std::fputs("new handler ran\n", stderr);
    std::set_new_handler(nullptr);
}

TEST(MemoryManagerGlobalDeathTest, OutOfMemoryReturnsNullOrStopsAfterTheNewHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::size_t kImpossible = std::size_t(1) << 50;
    ASSERT_TRUE(CreateMemoryManager());
    EXPECT_EQ(::operator new(kImpossible, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](kImpossible, std::nothrow), nullptr);
    EXPECT_EQ(MemAllocZeroed(kImpossible, 1), nullptr);
    EXPECT_EQ(AlignedMalloc(kImpossible), nullptr);
    EXPECT_EQ(AlignedRealloc(nullptr, kImpossible), nullptr);
    EXPECT_DEATH(
        {
            std::set_new_handler(&GiveUpOnMemory);
            void* never = ::operator new(kImpossible);
            std::fprintf(stderr, "%p\n", never);
        },
        "new handler ran.*Out of memory \\(1125899906842624 bytes requested\\)");
    DestroyMemoryManager();
}

} // namespace
