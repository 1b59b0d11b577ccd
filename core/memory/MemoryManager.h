#pragma once
// The process-wide allocator. Categories 0 and 17 are served from six
// fixed-size pools reserved once at start-up; everything else, and whatever
// finds its pools full, comes from the 16-byte aligned heap. Global new and
// delete route here while the manager exists and fall back to the aligned heap
// before and after; a build with FJT_GLOBAL_NEW 0 (ThreadSanitizer's, whose
// runtime owns them) leaves them to the runtime.

#include "core/Threads.h"
#include "core/memory/Pool.h"

#include <cstddef>
#include <cstdint>
#include <new>

class IDbgDraw;

enum EMemoryCategory : std::int32_t {
    MEMCAT_DEFAULT = 0,
    MEMCAT_DEFAULT_MEM2 = 1,
    MEMCAT_TEXTURES = 2,
    MEMCAT_RENDER_TARGETS = 3,
    MEMCAT_GUI_TEXTURES = 4,
    MEMCAT_GRAPHICS_FIFO = 5,
    MEMCAT_FRAME_BUFFER = 6,
    MEMCAT_INPUT = 7,
    MEMCAT_FILE_SYSTEM = 8,
    MEMCAT_AUDIO = 9,
    MEMCAT_FONTS = 10,
    MEMCAT_SCRIPTS = 11,
    MEMCAT_SPRITES = 12,
    MEMCAT_SHADERS = 13,
    MEMCAT_PARTICLE_SYSTEMS = 14,
    MEMCAT_PRIMITIVE_BUFFERS = 15,
    MEMCAT_SPRITE_TRACKS = 16,
    MEMCAT_CONTAINERS = 17,
    MEMCAT_PHYSICS = 18,
    MEMCAT_ANIMS = 19,
    MEMCAT_VERTEX_BUFFERS = 20,
    MEMCAT_INDEX_BUFFERS = 21,
    MEMCAT_COUNT = 22,
};

const char* GetMemoryCategoryName(std::int32_t category);
// 0 ("MEM1") or 1 ("MEM2"); only the report shows it.
int GetMemoryCategoryBank(std::int32_t category);
const char* GetMemoryBankName(int bank);

class IAllocator {
public:
    virtual void* Alloc(std::uint32_t size, std::int32_t category) = 0;
    virtual void* Realloc(void* block, std::uint32_t size, std::int32_t category) = 0;
    // Null is ignored.
    virtual void Free(void* block) = 0;

protected:
    ~IAllocator() = default;
};

// The aligned heap behind an IAllocator face; it backs the manager's pools.
class CNoControlledAllocator final : public IAllocator {
public:
    void* Alloc(std::uint32_t size, std::int32_t category) override;
    void* Realloc(void* block, std::uint32_t size, std::int32_t category) override;
    void Free(void* block) override;
};
CNoControlledAllocator& GetNoControlledAllocator();

struct SMemoryUsage {
    std::uint32_t current = 0;
    std::uint32_t peak = 0;
};

class CMemoryManager final : public IAllocator {
public:
    static constexpr int kPoolCount = 6;
    static constexpr std::uint32_t kPoolItemSizes[kPoolCount] = {32, 64, 96, 128, 256, 512};
    static constexpr std::uint32_t kPoolItemCounts[kPoolCount] = {1048576, 131072, 65536, 16384, 262144, 16384};
    static constexpr std::uint32_t kLargestPooledSize = 512;

    CMemoryManager() = default;
    ~CMemoryManager();
    CMemoryManager(const CMemoryManager&) = delete;
    CMemoryManager& operator=(const CMemoryManager&) = delete;

    bool Init();
    void ReleaseAll();
    bool IsReady() const { return ready; }

    void* Alloc(std::uint32_t size, std::int32_t category) override;
    // Blocks never shrink; when growing fails the old block is kept and null returned.
    void* Realloc(void* block, std::uint32_t size, std::int32_t category) override;
    void Free(void* block) override;
    // The pool's item size, else the heap's usable size; 0 for null.
    std::uint32_t GetBlockSize(const void* block);

    // Fed only by the code that manages device memory.
    void AddUsage(std::int32_t category, std::uint32_t bytes);
    void SubUsage(std::int32_t category, std::uint32_t bytes);
    SMemoryUsage GetUsage(std::int32_t category);
    // The pools' items handed out (thread caches included), in bytes.
    std::uint64_t GetPooledBytesInUse();

    // Gives this thread's cached items back to the pools (the global manager
    // keeps a few free items per pool and thread, so the common path takes no lock).
    void ReturnThreadCache();

    void Update(float frameSeconds);
    void SetReportEnabled(bool on) { reportEnabled = on; }
    bool IsReportEnabled() const { return reportEnabled; }
    void DrawReport(IDbgDraw& draw);

    // Null before Init. The pools are only touched under the manager's lock.
    const CPool* GetPool(int index) const { return index >= 0 && index < kPoolCount ? pools[index] : nullptr; }

private:
    // False when this thread's cache is closed (the thread is ending).
    bool AdoptThreadCache();
    void* AllocLocked(std::uint32_t size);
    void* AllocCached(std::uint32_t size);
    void FreeCached(int owner, std::uint32_t index);
    void* RefillAndTake(int pool);

    // The pool holding the block and the item's index there, or -1.
    int FindPoolOwning(const void* block, std::uint32_t& index) const;

    bool ready = false;
    SMemoryUsage usage[MEMCAT_COUNT];
    bool reportEnabled = false;
    CPool* pools[kPoolCount] = {};
    // Each pool's item block, fixed between Init and ReleaseAll, so owner tests need no lock.
    const std::uint8_t* poolBegin[kPoolCount] = {};
    const std::uint8_t* poolEnd[kPoolCount] = {};
    // Serialises the pools and the usage table. A spin lock, not a critical
    // section: the guarded work is a few instructions and never re-enters.
    CSpinLock lock;
    bool poolsReady = false;
    // Non-zero for the global manager only: the generation its thread caches carry.
    std::uint32_t cacheGeneration = 0;

    friend bool CreateMemoryManager();
};

// Start-chain step: false (and no manager) when the pools cannot be reserved.
bool CreateMemoryManager();
// Joins the threads that were started and closed (JoinClosedThreads) before
// the manager goes, so none of them releases into it afterwards.
void DestroyMemoryManager();
CMemoryManager* GetMemoryManager();
bool IsMemoryManagerReady();
// Pool blocks of destroyed managers kept for items still handed out; each goes
// back to the heap when its last item is released.
std::uint32_t GetRetiredPoolBlockCount();

// The runtime heap with an alignment of 16. Every block they give may also be
// released through the manager (no pool owns it, so it goes back here).
void* AlignedMalloc(std::size_t size);
void* AlignedRealloc(void* block, std::size_t size);
void AlignedFree(void* block);

// count * size bytes of category 0, zero-filled; null on failure or overflow.
void* MemAllocZeroed(std::size_t count, std::size_t size);

namespace MemoryDetail {
void* AllocateForContainer(std::size_t bytes, std::size_t alignment);
// What global delete does: the manager, a retired pool, or the heap.
void ReleaseDefault(void* block);
}

// The allocator of the standard containers: category 17 through the manager,
// the aligned heap while there is none.
template <class T>
class CContainerAllocator {
public:
    using value_type = T;

    CContainerAllocator() noexcept = default;
    template <class U>
    CContainerAllocator(const CContainerAllocator<U>&) noexcept
    {
    }

    T* Allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            return static_cast<T*>(MemoryDetail::AllocateForContainer(static_cast<std::size_t>(-1), alignof(T)));
        return static_cast<T*>(MemoryDetail::AllocateForContainer(count * sizeof(T), alignof(T)));
    }
    T* allocate(std::size_t count) { return Allocate(count); }
    // Straight to the manager, not through operator delete: that need not
    // route here (FJT_GLOBAL_NEW off).
    void deallocate(T* block, std::size_t) noexcept { MemoryDetail::ReleaseDefault(block); }

    template <class U>
    bool operator==(const CContainerAllocator<U>&) const noexcept
    {
        return true;
    }
};
