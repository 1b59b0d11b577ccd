/*
 * Carves one block into equal items and hands them out by index. Released items go onto a doubly
 * linked free list and are reused newest first; only when that list is empty does the pool move on
 * to the next untouched item. A bit map records which items are handed out, and top bounds the
 * part of the block in use. Init must succeed before items can be taken, and Release returns the
 * pool to its empty state.
 */
#include "core/memory/Pool.h"

#include "core/memory/MemoryManager.h"

#include <cstring>

#ifdef FJT_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define FJT_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define FJT_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define FJT_POISON(address, bytes) ((void)(address), (void)(bytes))
#define FJT_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace {
// Slots within an item's 8 link bytes: newer points towards the list's head, older towards its
// tail.
constexpr std::uint32_t kNewer = 0;
constexpr std::uint32_t kOlder = 1;
} // namespace

CPool::~CPool()
{
    CPool::Release();
}

#ifdef FJT_POOL_ASAN
void CPool::PoisonItem(std::uint32_t index)
{
    if (!swapMode)
        FJT_POISON(block + static_cast<std::uint64_t>(index) * stride, stride);
}

void CPool::UnpoisonItem(std::uint32_t index)
{
    if (!swapMode)
        FJT_UNPOISON(block + static_cast<std::uint64_t>(index) * stride, stride);
}
#endif

// Links live in free items, which a sanitizer build keeps poisoned: open the
// four link bytes just for the access.
[[gnu::always_inline]] inline std::uint32_t CPool::ReadLink(std::uint32_t item, std::uint32_t which) const
{
    // With a plain stride of 32 the links sit at offset 24, so the older link of item 3 is at 96 +
    // 24 + 4 = 124. The memcpy avoids relying on the stride keeping links aligned.
    std::uint8_t* link = block + static_cast<std::uint64_t>(item) * stride + linkOffset + which * 4u;
    std::uint32_t value;
    FJT_UNPOISON(link, sizeof value);
    std::memcpy(&value, link, sizeof value);
    if (!swapMode)
        FJT_POISON(link, sizeof value);
    return value;
}

[[gnu::always_inline]] inline void CPool::WriteLink(std::uint32_t item, std::uint32_t which, std::uint32_t value)
{
    std::uint8_t* link = block + static_cast<std::uint64_t>(item) * stride + linkOffset + which * 4u;
    FJT_UNPOISON(link, sizeof value);
    std::memcpy(link, &value, sizeof value);
    if (!swapMode)
        FJT_POISON(link, sizeof value);
}

void CPool::ReleaseBlock()
{
    if (block)
        FJT_UNPOISON(block, blockBytes);
    if (allocator) {
        allocator->Free(block);
        allocator->Free(inUse);
    }
    block = nullptr;
    inUse = nullptr;
    spare = nullptr;
}

// The pointers are cleared before Release runs, so it resets the counters without giving the block
// or the map back to the allocator.
std::uint64_t* CPool::AbandonBlock()
{
    std::uint64_t* map = inUse;
    block = nullptr;
    spare = nullptr;
    inUse = nullptr;
    Release();
    return map;
}

void CPool::Release()
{
    // Must come first: lifting the sanitizer marks needs blockBytes, which is cleared below.
    ReleaseBlock();
    capacity = 0;
    used = 0;
    highWaterMark = 0;
    freeHead = kNone;
    freeTail = kNone;
    top = kNone;
    blockBytes = 0;
    stride = 0;
    linkOffset = 0;
}

bool CPool::Init(std::uint32_t itemSize, std::uint32_t itemCount, std::int32_t category, IAllocator* newAllocator)
{
    const std::uint64_t newStride = static_cast<std::uint64_t>(itemSize) + (swapMode ? kLinkBytes : 0);
    Release();
    allocator = newAllocator;
    valid = allocator != nullptr && newStride >= kLinkBytes && itemCount != 0;
    // Item indices must stay below kNone, and the block size must fit the allocator's 32-bit request.
    const std::uint64_t items = static_cast<std::uint64_t>(itemCount) + (swapMode ? 1 : 0);
    // In swap mode this includes one extra item, used as scratch space by Compact.
    const std::uint64_t total = newStride * items;
    if (valid && (itemCount >= kNone || total > 0xFFFFFFFFu))
        valid = false;
    if (valid) {
        stride = static_cast<std::uint32_t>(newStride);
        // The links take the last 8 bytes of the stride. For 32-byte items that is offset 24, over
        // the item's own data, in plain mode; in swap mode the stride is 40 and the offset 32,
        // just past the data.
        linkOffset = stride - kLinkBytes;
        capacity = itemCount;
        blockBytes = newStride * itemCount;
        // One bit per item, rounded up to whole 64-bit words: 100 items need 2 words, or 16 bytes.
        const std::uint64_t mapBytes = (static_cast<std::uint64_t>(itemCount) + 63) / 64 * 8;
        inUse = static_cast<std::uint64_t*>(allocator->Alloc(static_cast<std::uint32_t>(mapBytes), category));
        if (inUse)
            std::memset(inUse, 0, mapBytes);
        block = static_cast<std::uint8_t*>(allocator->Alloc(static_cast<std::uint32_t>(total), category));
        valid = block != nullptr && inUse != nullptr;
        if (valid && !swapMode)
            FJT_POISON(block, blockBytes); // nothing handed out yet
        // The scratch item lies just past blockBytes, so Contains and Free never take it for an
        // item.
        if (valid && swapMode)
            spare = block + blockBytes;
    }
    // Also returns whichever of the two allocations succeeded when the other failed.
    if (!valid)
        Release();
    return valid;
}

// True only for the start of an item, whether it is free or handed out; with a stride of 32,
// offset 64 matches and 70 does not.
bool CPool::Contains(const void* address) const
{
    const auto* p = static_cast<const std::uint8_t*>(address);
    if (!block || p < block || p >= block + blockBytes)
        return false;
    return static_cast<std::uint64_t>(p - block) % stride == 0;
}

void* CPool::Alloc(std::uint32_t* index)
{
    std::uint32_t taken = kNone;
    if (freeHead != kNone) {
        taken = freeHead;
        UnlinkHead();
        ++used;
    } else if (used < capacity) {
        // With the free list empty, items 0 to used - 1 are all out, detached ones included, so
        // used is itself the next untouched index.
        taken = used;
        if (top == kNone || taken > top)
            top = taken;
        ++used;
    }
    if (used > highWaterMark)
        highWaterMark = used;
    if (taken == kNone)
        return nullptr;
    MarkInUse(taken);
    if (index)
        *index = taken;
    return GetItem(taken);
}

[[gnu::always_inline]] inline void CPool::UnlinkHead()
{
    const std::uint32_t older = ReadLink(freeHead, kOlder);
    freeHead = older;
    if (older == kNone)
        freeTail = kNone;
    else
        WriteLink(older, kNewer, kNone);
}

// Lowers top past the item just released and past free items below it, as long as each is the
// list's head. With items 0 to 3 out, releasing 2 and then 3 takes 2 off the list and leaves top
// at 1. It stops at 0, where an empty list makes Alloc start again from item 0.
void CPool::MoveTopDown()
{
    while (top != kNone && top > 0) {
        --top;
        if (freeHead == kNone || freeHead != top)
            return;
        UnlinkHead();
    }
}

void CPool::Free(void* item)
{
    const auto* p = static_cast<const std::uint8_t*>(item);
    if (!block || p < block || p >= block + blockBytes)
        return;
    const std::uint64_t offset = static_cast<std::uint64_t>(p - block);
    if (offset % stride != 0)
        return;
    FreeIndex(static_cast<std::uint32_t>(offset / stride));
}

void CPool::FreeIndex(std::uint32_t index)
{
    // The range test must come first, as MarkFree indexes the map unchecked.
    if (index >= capacity || !MarkFree(index))
        return; // not ours, or released twice: keep the list sound
    PushFree(index);
}

// Leaves used alone, so a detached item still counts as handed out and Alloc cannot give it to
// anyone else.
bool CPool::Detach(std::uint32_t index)
{
    return index < capacity && MarkFree(index);
}

// There is no range check: the index must come from a successful Detach.
void CPool::Reattach(std::uint32_t index)
{
    MarkInUse(index);
}

void CPool::FreeDetached(std::uint32_t index)
{
    if (index >= capacity)
        return;
    MarkFree(index); // normally clear already
    PushFree(index);
}

// The top item is never linked; lowering top is enough to make it available again. Other items
// become the new head. The caller must already have cleared the in-use bit, since used drops here
// unconditionally.
[[gnu::always_inline]] inline void CPool::PushFree(std::uint32_t index)
{
    if (index == top) {
        MoveTopDown();
    } else {
        WriteLink(index, kNewer, kNone);
        WriteLink(index, kOlder, freeHead);
        if (freeHead != kNone)
            WriteLink(freeHead, kNewer, index);
        else
            freeTail = index;
        freeHead = index;
    }
    --used;
}

void CPool::FreeAt(std::uint32_t index)
{
    FreeIndex(index);
}

void CPool::Unlink(std::uint32_t item)
{
    const std::uint32_t newer = ReadLink(item, kNewer);
    const std::uint32_t older = ReadLink(item, kOlder);
    if (newer == kNone)
        freeHead = older;
    else
        WriteLink(newer, kOlder, older);
    if (older == kNone)
        freeTail = newer;
    else
        WriteLink(older, kNewer, newer);
}

// Fills the oldest free item with the top one until no free item is left; used does not change.
// With items 0 to 3 and only 1 free, item 3 is copied into 1 and top drops to 2.
void CPool::Compact()
{
    if (used == 0) {
        // Everything is free: nothing to move, the list and the top simply go.
        freeHead = kNone;
        freeTail = kNone;
        top = kNone;
        return;
    }
    for (;;) {
        // The top may rest on a free item (it stops on one that is not the list's
        // head); copying it would turn garbage into a live item, so pass it first.
        while (top != kNone && !IsInUse(top)) {
            Unlink(top);
            top = top == 0 ? kNone : top - 1;
        }
        if (freeTail == kNone)
            break;
        const std::uint32_t taken = freeTail;
        Unlink(taken);
        // Comes before the copy because it also makes the target addressable in a sanitizer build;
        // the source is marked free only after it has been read.
        MarkInUse(taken);
        std::uint8_t* takenItem = block + static_cast<std::uint64_t>(taken) * stride;
        std::uint8_t* topItem = block + static_cast<std::uint64_t>(top) * stride;
        // A free item's contents must survive in swap mode, so the two items are exchanged through
        // the scratch item instead of overwritten.
        if (swapMode) {
            std::memcpy(spare, takenItem, stride);
            std::memcpy(takenItem, topItem, stride);
            std::memcpy(topItem, spare, stride);
        } else {
            std::memcpy(takenItem, topItem, stride);
        }
        MarkFree(top);
        MoveTopDown();
    }
}
