// The global manager as the game runs it: late releases after it is gone, and
// requests it cannot serve.
#include "GlobalBlocks.h"
#include "core/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

// Releases by address, so that the compiler does not flag the deliberate second release.
[[gnu::noinline]] void ReleaseAt(std::uintptr_t address)
{
    ::operator delete(reinterpret_cast<void*>(address));
}

// Items still handed out when a manager goes (static objects, exit-time
// destructors) may be released afterwards, however many managers came and went.
TEST(MemoryManagerGlobal, LateReleasesAfterManyManagerLifetimesAreHarmless)
{
    if (!GlobalNewIsTheManagers())
        GTEST_SKIP() << kNotTheManagersNew;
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
    if (!GlobalNewIsTheManagers())
        GTEST_SKIP() << kNotTheManagersNew;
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
    if (!GlobalNewIsTheManagers())
        GTEST_SKIP() << kNotTheManagersNew;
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
