/*
 * Checks the memory manager's choice of pool, spilling, reallocation and usage counters, then the
 * routing of global new and delete. Most tests use a manager owned by the fixture and ask its
 * pools which one contains a block. The last test creates the global manager and needs none to
 * exist beforehand, so whoever creates one must destroy it again.
 */
#include "GlobalBlocks.h"
#include "core/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Each test gets a fresh manager, separate from the one GetMemoryManager returns, so pool counts
// start at zero. A failed Init in SetUp is fatal and keeps the test body from running.
class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(manager.Init()); }

    // Index of the pool holding the block, -1 for the heap.
    int PoolOf(const void* block) const
    {
        for (int i = 0; i < CMemoryManager::kPoolCount; ++i) {
            if (manager.GetPool(i)->Contains(block))
                return i;
        }
        return -1;
    }

    CMemoryManager manager;
};

bool IsAligned16(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % 16 == 0;
}

TEST(MemoryCategories, NamesAndBanks)
{
    // Two categories share the name "Default", so a name does not identify a category.
    EXPECT_STREQ(GetMemoryCategoryName(MEMCAT_DEFAULT), "Default");
    EXPECT_STREQ(GetMemoryCategoryName(MEMCAT_DEFAULT_MEM2), "Default");
    EXPECT_STREQ(GetMemoryCategoryName(MEMCAT_CONTAINERS), "KVL default");
    EXPECT_STREQ(GetMemoryCategoryName(MEMCAT_INDEX_BUFFERS), "Index Buffers");
    EXPECT_STREQ(GetMemoryBankName(GetMemoryCategoryBank(MEMCAT_DEFAULT)), "MEM1");
    EXPECT_STREQ(GetMemoryBankName(GetMemoryCategoryBank(MEMCAT_TEXTURES)), "MEM2");
    EXPECT_STREQ(GetMemoryBankName(GetMemoryCategoryBank(MEMCAT_PHYSICS)), "MEM1");
    EXPECT_STREQ(GetMemoryCategoryName(22), "");
}

TEST_F(MemoryManagerTest, InitReservesTheSixPoolsInPlainMode)
{
    std::uint64_t total = 0;
    for (int i = 0; i < CMemoryManager::kPoolCount; ++i) {
        const CPool* pool = manager.GetPool(i);
        ASSERT_NE(pool, nullptr);
        EXPECT_FALSE(pool->IsSwapMode());
        // The stride equals the item size, which leaves no room for a header between items.
        EXPECT_EQ(pool->GetStride(), CMemoryManager::kPoolItemSizes[i]);
        total += pool->GetBlockBytes();
    }
    // The six blocks add up to 120 MiB. Changing the size or count of a pool's items changes this
    // figure as well.
    EXPECT_EQ(total, 125829120u);
}

TEST_F(MemoryManagerTest, RequestsGoToTheSmallestFittingPoolOrTheHeap)
{
    // A request for zero bytes gives null in each category, not a minimal block.
    for (std::int32_t category = 0; category < MEMCAT_COUNT; ++category)
        EXPECT_EQ(manager.Alloc(0, category), nullptr) << category;

    // The sizes sit on both sides of pool limits: 32 and 33, 96 and 97, 512 and 513. Beyond 512
    // bytes the heap serves the request. The last two rows go to the heap although 16 bytes would
    // fit the first pool, because the category also decides whether pools are used.
    struct Case {
        std::uint32_t size;
        std::int32_t category;
        int pool;
    } cases[] = {
        {1, MEMCAT_DEFAULT, 0},   {32, MEMCAT_DEFAULT, 0},   {33, MEMCAT_DEFAULT, 1},    {96, MEMCAT_CONTAINERS, 2},
        {97, MEMCAT_DEFAULT, 3},  {200, MEMCAT_DEFAULT, 4},  {512, MEMCAT_CONTAINERS, 5}, {513, MEMCAT_DEFAULT, -1},
        {16, MEMCAT_TEXTURES, -1}, {16, MEMCAT_DEFAULT_MEM2, -1},
    };
    for (const Case& c : cases) {
        void* block = manager.Alloc(c.size, c.category);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(PoolOf(block), c.pool) << c.size << " / " << c.category;
        EXPECT_TRUE(IsAligned16(block));
        EXPECT_GE(manager.GetBlockSize(block), c.size);
        // Writes the whole requested size, so a block that is too short can damage its neighbour
        // or trip a memory checker.
        std::memset(block, 0x5A, c.size);
        manager.Free(block);
    }
    // Each block went back to the pool it came from, so no pool counts an item in use.
    for (int i = 0; i < CMemoryManager::kPoolCount; ++i)
        EXPECT_EQ(manager.GetPool(i)->GetUsed(), 0u);
    EXPECT_EQ(manager.GetBlockSize(nullptr), 0u);
    manager.Free(nullptr);
}

TEST_F(MemoryManagerTest, FullPoolSpillsIntoTheNextOne)
{
    const CPool* small = manager.GetPool(0);
    std::vector<void*> blocks;
    blocks.reserve(small->GetCapacity());
    // The loop ends because each allocation raises the used count by one until the pool is full.
    while (small->GetUsed() < small->GetCapacity())
        blocks.push_back(manager.Alloc(20, MEMCAT_DEFAULT));
    // Eight bytes would fit pool 0, which has no free item left, so the next larger pool serves
    // them. Free must then find the owner from the block itself; going by the size of the request
    // would pick pool 0.
    void* spilled = manager.Alloc(8, MEMCAT_CONTAINERS);
    EXPECT_EQ(PoolOf(spilled), 1);
    EXPECT_EQ(manager.GetPool(1)->GetUsed(), 1u);
    manager.Free(spilled);
    EXPECT_EQ(manager.GetPool(1)->GetUsed(), 0u);
    for (void* block : blocks)
        manager.Free(block);
    EXPECT_EQ(small->GetUsed(), 0u);
    // The high-water mark records the most items in use at once and does not fall when they are
    // released.
    EXPECT_EQ(small->GetHighWaterMark(), small->GetCapacity());
}

TEST_F(MemoryManagerTest, ReallocNeverShrinksAndCopiesWhenGrowing)
{
    auto* block = static_cast<std::uint8_t*>(manager.Alloc(32, MEMCAT_DEFAULT));
    // The bytes run from 1 to 32, so a block that was merely zeroed cannot pass for a copied one.
    for (int i = 0; i < 32; ++i)
        block[i] = static_cast<std::uint8_t>(i + 1);
    // A smaller request returns the same pointer and the block keeps its full capacity.
    EXPECT_EQ(manager.Realloc(block, 10, MEMCAT_DEFAULT), block);
    // 40 bytes do not fit the 32-byte item, so the contents move to pool 1 and the old item is
    // released, as the used count of pool 0 shows. The old pointer must not be used afterwards.
    auto* grown = static_cast<std::uint8_t*>(manager.Realloc(block, 40, MEMCAT_DEFAULT));
    EXPECT_EQ(PoolOf(grown), 1);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(grown[i], i + 1);
    EXPECT_EQ(manager.GetPool(0)->GetUsed(), 0u);

    // The second move leaves the pools for the heap; byte 31 still holds 32 from the first block.
    auto* heap = static_cast<std::uint8_t*>(manager.Realloc(grown, 4000, MEMCAT_DEFAULT));
    EXPECT_EQ(PoolOf(heap), -1);
    EXPECT_EQ(heap[31], 32);
    // A new size of 0 returns null, and the old pointer is not used again.
    EXPECT_EQ(manager.Realloc(heap, 0, MEMCAT_DEFAULT), nullptr);
    // A null block makes Realloc allocate afresh: 90 bytes land in the 96-byte pool, and the block
    // size reported is that of the item, not of the request.
    void* fresh = manager.Realloc(nullptr, 90, MEMCAT_DEFAULT);
    EXPECT_EQ(PoolOf(fresh), 2);
    EXPECT_EQ(manager.GetBlockSize(fresh), 96u);
    manager.Free(fresh);
}

TEST_F(MemoryManagerTest, UsageCountersKeepThePeak)
{
    // The counter runs 1000, 600, 700, so the current value ends at 700 while the peak stays at
    // 1000.
    manager.AddUsage(MEMCAT_VERTEX_BUFFERS, 1000);
    manager.SubUsage(MEMCAT_VERTEX_BUFFERS, 400);
    manager.AddUsage(MEMCAT_VERTEX_BUFFERS, 100);
    EXPECT_EQ(manager.GetUsage(MEMCAT_VERTEX_BUFFERS).current, 700u);
    EXPECT_EQ(manager.GetUsage(MEMCAT_VERTEX_BUFFERS).peak, 1000u);
    // A category outside the table is ignored instead of writing past it.
    manager.AddUsage(MEMCAT_COUNT, 5);
    manager.AddUsage(-1, 5);
    // Reading a category outside the table is allowed too and yields zero usage.
    EXPECT_EQ(manager.GetUsage(MEMCAT_COUNT).current, 0u);
    void* block = manager.Alloc(64, MEMCAT_TEXTURES);
    EXPECT_EQ(manager.GetUsage(MEMCAT_TEXTURES).current, 0u); // ordinary allocation is not counted
    manager.Free(block);
}

TEST(MemoryManagerGlobal, NewAndDeleteRouteThroughTheManagerWhileItExists)
{
    if (!GlobalNewIsTheManagers())
        GTEST_SKIP() << kNotTheManagersNew;
    ASSERT_FALSE(IsMemoryManagerReady());
    auto* early = new std::uint64_t[4]; // from the heap: no manager yet
    std::vector<int, CContainerAllocator<int>> earlyContainer(100, 7); // the fallback, not a crash

    ASSERT_TRUE(CreateMemoryManager());
    CMemoryManager* manager = GetMemoryManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(IsMemoryManagerReady());
    auto* pooled = new std::uint64_t[2];
    // Results that depend on the manager's pools are taken now and checked after the manager is
    // destroyed, when its pools can no longer be asked.
    const bool pooledInPool0 = manager->GetPool(0)->Contains(pooled);
    // Twenty ints take 80 bytes, which is why the 96-byte pool, index 2, must hold them.
    std::vector<int, CContainerAllocator<int>> container(20, 3);
    const bool containerPooled = manager->GetPool(2)->Contains(container.data());
    // An alignment of 64 is more than the 16 the other blocks are checked for, and the matching
    // delete has to be given the same alignment.
    auto* aligned = new (std::align_val_t(64)) std::uint8_t[48];
    const bool alignedOk = reinterpret_cast<std::uintptr_t>(aligned) % 64 == 0;
    ::operator delete[](aligned, std::align_val_t(64));
    // The early array is 32 bytes, the size of a pool 0 item, so putting it into that pool by
    // mistake would show in this count.
    const std::uint32_t usedBefore = manager->GetPool(0)->GetUsed();
    delete[] early; // a heap block released through the manager goes back to the heap
    const bool earlyLeftPoolsAlone = manager->GetPool(0)->GetUsed() == usedBefore;
    // 10 * 9 = 90 bytes fit the 96-byte pool, and index 89 is the last byte that must be zero.
    void* zeroed = MemAllocZeroed(10, 9);
    const bool zeroedOk = zeroed && manager->GetPool(2)->Contains(zeroed) && static_cast<std::uint8_t*>(zeroed)[89] == 0;
    ::operator delete(zeroed);
    // The product does not fit in size_t. Multiplying unchecked would wrap to a smaller size, so
    // the call must return null instead.
    const bool overflowRefused = MemAllocZeroed(SIZE_MAX / 2, 3) == nullptr;
    earlyContainer.push_back(1); // grows into a category-17 block; its old heap block goes back to the heap
    DestroyMemoryManager();

    // Pool items still alive when the manager went away (static objects, exit-time
    // destructors) may be released afterwards without harm.
    delete[] pooled;
    container = {};
    EXPECT_FALSE(IsMemoryManagerReady());
    EXPECT_EQ(GetMemoryManager(), nullptr);
    DestroyMemoryManager(); // a second destroy is harmless

    EXPECT_TRUE(pooledInPool0);
    EXPECT_TRUE(containerPooled);
    EXPECT_TRUE(alignedOk);
    EXPECT_TRUE(earlyLeftPoolsAlone);
    EXPECT_TRUE(zeroedOk);
    EXPECT_TRUE(overflowRefused);
    // The vector's storage was allocated under the manager and is read after its end, so that
    // block must outlive it. Element 99 shows that the old contents were carried over when the
    // vector grew.
    EXPECT_EQ(earlyContainer.back(), 1);
    EXPECT_EQ(earlyContainer[99], 7);
}

} // namespace
