/*
 * Exercises the fixed-size item pool directly, over a backing allocator that counts outstanding
 * blocks and remembers the last request. The early tests pin down exact indices, the free list and
 * the top after chosen orders of allocation and release. Later ones cover compaction in plain
 * mode, where a free item's bytes hold links, and in swap mode, where they keep their data. A long
 * random run compares both modes with a simple model, and a sanitizer build also checks that
 * released items become unaddressable.
 */
#include "core/memory/MemoryManager.h"
#include "core/memory/Pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

// Counts what the pool asks of its backing allocator.
class CCountingAllocator final : public IAllocator {
public:
    // live rises here and falls in Free for a non-null block, so 0 means that the pool has given
    // everything back. Realloc leaves it alone, as one block takes the place of another.
    void* Alloc(std::uint32_t size, std::int32_t category) override
    {
        lastSize = size;
        lastCategory = category;
        ++live;
        return AlignedMalloc(size);
    }
    void* Realloc(void* block, std::uint32_t size, std::int32_t) override { return AlignedRealloc(block, size); }
    void Free(void* block) override
    {
        if (block)
            --live;
        AlignedFree(block);
    }
    std::uint32_t lastSize = 0;
    std::int32_t lastCategory = -1;
    int live = 0;
};

TEST(Pool, InitRejectsBadArgumentsAndStaysReleased)
{
    CCountingAllocator backing;
    CPool pool;
    // Three refusals: no allocator, no items, and an item of 7 bytes. The random test below shows
    // that 8 bytes are enough in plain mode.
    EXPECT_FALSE(pool.Init(16, 4, 0, nullptr));
    EXPECT_FALSE(pool.Init(16, 0, 0, &backing));
    EXPECT_FALSE(pool.Init(7, 4, 0, &backing)); // no room for the links in plain mode
    EXPECT_FALSE(pool.IsValid());
    EXPECT_EQ(pool.GetBlock(), nullptr);
    EXPECT_EQ(backing.live, 0);
    // Sizes whose block would not fit a 32-bit request are refused rather than truncated.
    EXPECT_FALSE(pool.Init(0x10000u, 0x10000u, 0, &backing));
    // 0x10000 items of 0x10000 bytes make 2^32, which would wrap to 0 in 32 bits. The refusal has
    // to come before anything is requested.
    EXPECT_EQ(backing.live, 0);

    ASSERT_TRUE(pool.Init(16, 4, 14, &backing));
    EXPECT_EQ(backing.lastSize, 64u);
    EXPECT_EQ(backing.lastCategory, 14);
    // Comparing with the count after the first Init shows that nothing leaked, without fixing how
    // many blocks an Init takes.
    const int liveAfterInit = backing.live;
    ASSERT_TRUE(pool.Init(32, 2, 0, &backing)); // Init again releases first
    EXPECT_EQ(backing.live, liveAfterInit);
    pool.Release();
    EXPECT_EQ(backing.live, 0);
}

TEST(Pool, PlainModeFillsInOrderAndRefusesWhenFull)
{
    CCountingAllocator backing;
    CPool pool;
    ASSERT_TRUE(pool.Init(16, 4, 0, &backing));
    for (std::uint32_t expected = 0; expected < 4; ++expected) {
        // 99 is no valid index here, so an Alloc that did not write its result would be noticed.
        std::uint32_t index = 99;
        void* item = pool.Alloc(&index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(index, expected);
        EXPECT_EQ(item, pool.GetItem(expected));
    }
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.GetHighWaterMark(), 4u);
    EXPECT_EQ(pool.GetUsed(), 4u);
}

TEST(Pool, FreeOrderDecidesReuseAndTop)
{
    CCountingAllocator backing;
    CPool pool;
    ASSERT_TRUE(pool.Init(16, 8, 0, &backing));
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    void* c = pool.Alloc();
    pool.Free(b);
    pool.Free(a);
    pool.Free(c);
    // a, b and c were items 0, 1 and 2. The free list now runs from 0 to 1, so a returns first and
    // b next; with the list empty, c comes from index 2, just above the top. The top stays at 1
    // although items 0 and 1 are both free.
    EXPECT_EQ(pool.GetUsed(), 0u);
    EXPECT_EQ(pool.GetTop(), 1u);
    EXPECT_EQ(pool.GetFreeHead(), 0u);
    EXPECT_EQ(pool.GetFreeTail(), 1u);
    EXPECT_EQ(pool.Alloc(), a);
    EXPECT_EQ(pool.Alloc(), b);
    EXPECT_EQ(pool.Alloc(), c);

    CPool second;
    ASSERT_TRUE(second.Init(16, 8, 0, &backing));
    second.Alloc();
    void* one = second.Alloc();
    void* two = second.Alloc();
    second.Free(one);
    // Item 0 is still in use, so the top stops there. Items 1 and 2 now lie above it and need no
    // list entry, and the next Alloc takes index 1 again.
    second.Free(two); // the top walks down over item 1 as well
    EXPECT_EQ(second.GetTop(), 0u);
    EXPECT_EQ(second.GetFreeHead(), CPool::kNone);
    EXPECT_EQ(second.Alloc(), one);
}

TEST(Pool, ForeignAndMisalignedAddressesAreIgnored)
{
    CCountingAllocator backing;
    CPool pool;
    ASSERT_TRUE(pool.Init(16, 4, 0, &backing));
    auto* first = static_cast<std::uint8_t*>(pool.Alloc());
    pool.Alloc();
    int outside = 0;
    // In turn: an address inside an item, one outside the pool, the end of the block, and an index
    // equal to the capacity. None may change the used count.
    pool.Free(first + 3);
    pool.Free(&outside);
    pool.Free(first + pool.GetBlockBytes());
    pool.FreeAt(4);
    EXPECT_EQ(pool.GetUsed(), 2u);
    // Contains accepts the start of an item, not just any address in the block: offset 16 begins
    // item 1, offset 17 begins nothing.
    EXPECT_TRUE(pool.Contains(first + 16));
    EXPECT_FALSE(pool.Contains(first + 17));
    pool.FreeAt(0);
    EXPECT_EQ(pool.GetUsed(), 1u);
}

TEST(Pool, CompactMovesTopIntoHoles)
{
    CCountingAllocator backing;
    CPool pool;
    ASSERT_TRUE(pool.Init(16, 4, 0, &backing));
    for (std::uint32_t i = 0; i < 4; ++i)
        std::memset(pool.Alloc(), int('a' + i), 16);
    pool.FreeAt(1);
    // The hole at 1 is filled from the top: 'd' moves from item 3 to item 1 while 'c' stays at 2.
    // Indices and pointers to a moved item are stale afterwards, so callers must look it up again.
    pool.Compact();
    EXPECT_EQ(pool.GetUsed(), 3u);
    EXPECT_EQ(pool.GetFreeHead(), CPool::kNone);
    EXPECT_EQ(static_cast<char*>(pool.GetItem(1))[0], 'd');
    EXPECT_EQ(static_cast<char*>(pool.GetItem(2))[15], 'c');
    std::uint32_t index = 0;
    pool.Alloc(&index);
    EXPECT_EQ(index, 3u);
}

TEST(Pool, SwapModeKeepsDataOfFreeItemsAndHasSpareStride)
{
    CCountingAllocator backing;
    CPool pool;
    // The mode is set before Init because it decides the layout: 4 bytes of data take a stride of
    // 12, four items take 48, and the request has one stride more, 60.
    pool.SetSwapMode(true);
    ASSERT_TRUE(pool.Init(4, 4, 14, &backing));
    EXPECT_EQ(pool.GetStride(), 12u);
    EXPECT_EQ(pool.GetBlockBytes(), 48u);
    EXPECT_EQ(backing.lastSize, 60u);
    // Four pre-built "instances": the item holds a number that must survive free and compaction.
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t value = 100 + i;
        std::memcpy(pool.Alloc(), &value, 4);
    }
    pool.FreeAt(0);
    pool.FreeAt(2);
    std::uint32_t kept = 0;
    std::memcpy(&kept, pool.GetItem(0), 4);
    EXPECT_EQ(kept, 100u);
    pool.Compact();
    EXPECT_EQ(pool.GetUsed(), 2u);
    // The loop reads free items too, which is valid in this mode because their data survives. A
    // multiset is used since compaction may reorder them.
    std::multiset<std::uint32_t> all;
    for (std::uint32_t i = 0; i < 4; ++i) {
        std::uint32_t value = 0;
        std::memcpy(&value, pool.GetItem(i), 4);
        all.insert(value);
    }
    EXPECT_EQ(all, (std::multiset<std::uint32_t>{100, 101, 102, 103})); // nothing lost, only moved
    // 100 and 102 were freed, so the two live values must be the ones in front, in either order.
    std::uint32_t front[2];
    std::memcpy(&front[0], pool.GetItem(0), 4);
    std::memcpy(&front[1], pool.GetItem(1), 4);
    EXPECT_EQ(std::multiset<std::uint32_t>(front, front + 2), (std::multiset<std::uint32_t>{101, 103}));
}

// Random traffic against a model: no item is handed out twice, a pool with room
// never refuses, and compaction keeps exactly the live contents in items 0 .. used - 1.
TEST(Pool, RandomTrafficMatchesModel)
{
    for (bool swap : {false, true}) {
        CCountingAllocator backing;
        CPool pool;
        pool.SetSwapMode(swap);
        constexpr std::uint32_t kCapacity = 24;
        ASSERT_TRUE(pool.Init(8, kCapacity, 0, &backing));
        // Fixed seeds make a failure repeat at the same step.
        std::mt19937 random(swap ? 7u : 3u);
        std::vector<std::uint32_t> live; // item indices in use
        std::multiset<std::uint32_t> values;
        std::uint32_t nextValue = 1;
        for (int step = 0; step < 20000; ++step) {
            // Of 16 values, 8 allocate, 7 free and 1 compacts. A free drawn while nothing is live
            // does nothing, and the counts are still compared.
            const unsigned action = random() % 16;
            if (action < 8) {
                std::uint32_t index = 0;
                void* item = pool.Alloc(&index);
                // A full pool must refuse; with any room left, null is a failure.
                if (live.size() == kCapacity) {
                    ASSERT_EQ(item, nullptr);
                    continue;
                }
                ASSERT_NE(item, nullptr) << "step " << step;
                for (std::uint32_t other : live)
                    ASSERT_NE(other, index) << "handed out twice at step " << step;
                live.push_back(index);
                std::memcpy(item, &nextValue, 4);
                values.insert(nextValue++);
            } else if (action < 15 && !live.empty()) {
                const std::size_t pick = random() % live.size();
                // The value is read before the release, because in plain mode the links may
                // overwrite it afterwards.
                std::uint32_t value = 0;
                std::memcpy(&value, pool.GetItem(live[pick]), 4);
                values.erase(values.find(value));
                pool.FreeAt(live[pick]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
            } else if (action == 15) {
                pool.Compact();
                ASSERT_EQ(pool.GetUsed(), live.size());
                std::multiset<std::uint32_t> packed;
                // Compaction moves items, so the old indices mean nothing. The model is rebuilt
                // from items 0 to used - 1, and the contents are compared without regard to order.
                live.clear();
                for (std::uint32_t i = 0; i < pool.GetUsed(); ++i) {
                    std::uint32_t value = 0;
                    std::memcpy(&value, pool.GetItem(i), 4);
                    packed.insert(value);
                    live.push_back(i);
                }
                ASSERT_EQ(packed, values) << "step " << step;
            }
            ASSERT_EQ(pool.GetUsed(), live.size());
        }
    }
}

} // namespace

#ifdef FJT_POOL_ASAN
#include <sanitizer/asan_interface.h>

namespace {

// Pooled blocks must not hide use after release from the sanitizer.
TEST(Pool, SanitizerSeesReleasedItemsAsUnaddressable)
{
    CPool pool;
    ASSERT_TRUE(pool.Init(32, 8, 0, &GetNoControlledAllocator()));
    EXPECT_TRUE(__asan_address_is_poisoned(pool.GetItem(0))); // never handed out
    auto* item = static_cast<std::uint8_t*>(pool.Alloc());
    EXPECT_FALSE(__asan_address_is_poisoned(item));
    EXPECT_FALSE(__asan_address_is_poisoned(item + 31));
    // A second item in use above the first keeps the released one below the top, so the next Alloc
    // must reuse it and make it addressable again, up to its last byte at offset 31.
    pool.Alloc();
    pool.Free(item);
    EXPECT_TRUE(__asan_address_is_poisoned(item));
    EXPECT_TRUE(__asan_address_is_poisoned(item + 31));
    EXPECT_EQ(pool.Alloc(), item);
    EXPECT_FALSE(__asan_address_is_poisoned(item + 31));
}

} // namespace
#endif
