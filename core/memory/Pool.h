#pragma once
// Fixed-size items handed out from one block reserved up front. Free items are
// chained through links stored inside the items themselves; the links are
// 32-bit item indices, so an item needs 8 link bytes whatever the pointer size.

#include <atomic>
#include <cstdint>
#include <sys/single_threaded.h>

#if defined(__SANITIZE_ADDRESS__)
#define FJT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FJT_POOL_ASAN 1
#endif
#endif

class IAllocator;

class CPool {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Bytes of the two links (newer, older) kept in or after each free item.
    static constexpr std::uint32_t kLinkBytes = 8;

    CPool() = default;
    virtual ~CPool();
    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;

    // Returns the block; keeps the valid flag, the swap mode and the allocator.
    virtual void Release();
    virtual bool Init(std::uint32_t itemSize, std::uint32_t itemCount, std::int32_t category, IAllocator* allocator);
    // Null when full; the item's index goes to *index when given.
    virtual void* Alloc(std::uint32_t* index = nullptr);
    // Addresses that are not items of this pool are ignored.
    virtual void Free(void* item);
    virtual void FreeAt(std::uint32_t index);
    // FreeAt without the virtual call, for owners that already know the index.
    void FreeIndex(std::uint32_t index);

    // For an owner that holds released items aside for reuse (the memory
    // manager's per-thread caches). Detach marks a handed-out item released
    // without putting it on the free list, and is false when it was released
    // already; Reattach hands a detached item out again; FreeDetached puts it on
    // the free list at last. The in-use bits are atomic, so Detach and Reattach
    // need no lock; FreeDetached needs the owner's. Such owners never Compact.
    bool Detach(std::uint32_t index);
    void Reattach(std::uint32_t index);
    void FreeDetached(std::uint32_t index);

    // Forgets the block and the in-use map without returning them and hands the
    // map to the caller, who keeps both alive (GetBlock() first for the block).
    std::uint64_t* AbandonBlock();
    // The in-use map: one bit per item, (capacity + 63) / 64 words.
    const std::uint64_t* GetInUseMap() const { return inUse; }

    // Packs the used items into items 0 .. used - 1. Moved items change address.
    void Compact();

    void* GetItem(std::uint32_t index) const { return block + static_cast<std::uint64_t>(index) * stride; }
    bool Contains(const void* address) const;

    // Under AddressSanitizer a plain-mode pool marks free items unaddressable,
    // so use after release is caught as it is for heap blocks; owners that hold
    // items back for reuse (the memory manager's thread caches) mark them too.
    // No-ops in other builds.
#ifdef FJT_POOL_ASAN
    void PoisonItem(std::uint32_t index);
    void UnpoisonItem(std::uint32_t index);
#else
    void PoisonItem(std::uint32_t) {}
    void UnpoisonItem(std::uint32_t) {}
#endif

    // Swap mode gives every item its own link bytes after its data, so an item's
    // contents survive while it is free. Choose it before Init.
    void SetSwapMode(bool on) { swapMode = on; }
    bool IsSwapMode() const { return swapMode; }
    // For an owner that holds one lock around every call, Detach and Reattach
    // included: the in-use bits are then updated without atomic read-modify-
    // writes, which cost as much as the lock itself.
    void SetLockedBits(bool on) { lockedBits = on; }
    bool IsValid() const { return valid; }

    std::uint32_t GetUsed() const { return used; }
    std::uint32_t GetCapacity() const { return capacity; }
    std::uint32_t GetHighWaterMark() const { return highWaterMark; }
    std::uint32_t GetStride() const { return stride; }
    std::uint64_t GetBlockBytes() const { return blockBytes; }
    std::uint8_t* GetBlock() const { return block; }
    // For tests and the memory report: the free-list ends and the top, kNone when none.
    std::uint32_t GetFreeHead() const { return freeHead; }
    std::uint32_t GetFreeTail() const { return freeTail; }
    std::uint32_t GetTop() const { return top; }

private:
    std::uint32_t ReadLink(std::uint32_t item, std::uint32_t which) const;
    void WriteLink(std::uint32_t item, std::uint32_t which, std::uint32_t value);
    void MoveTopDown();
    void UnlinkHead();
    void Unlink(std::uint32_t item);
    std::atomic_ref<std::uint64_t> InUseWord(std::uint32_t item) const { return std::atomic_ref<std::uint64_t>(inUse[item >> 6]); }
    static std::uint64_t InUseBit(std::uint32_t item) { return std::uint64_t(1) << (item & 63); }
    bool IsInUse(std::uint32_t item) const { return (InUseWord(item).load(std::memory_order_relaxed) & InUseBit(item)) != 0; }
    void MarkInUse(std::uint32_t item)
    {
        const std::atomic_ref<std::uint64_t> word = InUseWord(item);
        if (PlainBits())
            word.store(word.load(std::memory_order_relaxed) | InUseBit(item), std::memory_order_relaxed);
        else
            word.fetch_or(InUseBit(item), std::memory_order_relaxed);
        UnpoisonItem(item);
    }
    // False when the bit was clear already.
    bool MarkFree(std::uint32_t item)
    {
        const std::atomic_ref<std::uint64_t> word = InUseWord(item);
        std::uint64_t before;
        if (PlainBits()) {
            before = word.load(std::memory_order_relaxed);
            word.store(before & ~InUseBit(item), std::memory_order_relaxed);
        } else {
            before = word.fetch_and(~InUseBit(item), std::memory_order_relaxed);
        }
        const bool was = (before & InUseBit(item)) != 0;
        if (was)
            PoisonItem(item);
        return was;
    }
    // Without a second thread in the process, nothing else can touch the bits either.
    bool PlainBits() const { return lockedBits || __libc_single_threaded; }
    void PushFree(std::uint32_t item);
    void ReleaseBlock();

    bool valid = false;
    IAllocator* allocator = nullptr;
    std::uint32_t stride = 0;
    std::uint64_t blockBytes = 0;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
    std::uint32_t highWaterMark = 0;
    std::uint8_t* block = nullptr;
    std::uint8_t* spare = nullptr;
    // One bit per item, set while it is handed out: compaction must know whether
    // the top is a live item, and the top may rest on a free one; a release of an
    // item whose bit is clear is a double free and is ignored.
    std::uint64_t* inUse = nullptr;
    std::uint32_t freeTail = kNone;
    std::uint32_t freeHead = kNone;
    std::uint32_t top = kNone;
    bool swapMode = false;
    bool lockedBits = false;
    std::uint32_t linkOffset = 0;
};
