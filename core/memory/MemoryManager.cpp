#include "core/memory/MemoryManager.h"

#include "core/Threads.h"

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kHeapAlignment = 16;

struct SCategoryInfo {
    const char* name;
    int bank;
};

constexpr SCategoryInfo kCategories[MEMCAT_COUNT] = {
    {"Default", 0},          {"Default", 1},          {"Textures", 1},      {"Render Targets", 1},
    {"GUI Textures", 1},     {"Graphics FIFO", 0},    {"Frame Buffer", 1},  {"Input", 1},
    {"File system", 1},      {"Audio", 1},            {"Fonts", 1},         {"Scripts", 0},
    {"Sprites", 0},          {"Shaders", 1},          {"Particle Systems", 0}, {"Primitive Buffers", 1},
    {"Sprite tracks", 0},    {"KVL default", 0},      {"Physics", 0},       {"Anims", 0},
    {"Vertex Buffers", 1},   {"Index Buffers", 1},
};

// First pool whose items hold a request of (size + 31) / 32 units of 32 bytes.
constexpr std::uint8_t kFirstPoolByUnits[17] = {0, 0, 1, 2, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5};

std::atomic<CMemoryManager*> g_manager{nullptr};
CNoControlledAllocator g_noControlled;

// Pool blocks that still had items handed out when their manager went away.
// They are kept (never returned to the heap) so that a late delete of such an
// item, from an exit-time destructor say, is ignored instead of handing an
// interior pointer to free().
struct SRetiredBlock {
    const std::uint8_t* begin;
    const std::uint8_t* end;
    std::uint32_t stride;
};
constexpr int kMaxRetiredBlocks = 64;
SRetiredBlock g_retired[kMaxRetiredBlocks];
std::atomic<int> g_retiredCount{0};

const SRetiredBlock* FindRetired(const void* block)
{
    const int count = g_retiredCount.load(std::memory_order_acquire);
    const auto* p = static_cast<const std::uint8_t*>(block);
    for (int i = 0; i < count; ++i) {
        if (p >= g_retired[i].begin && p < g_retired[i].end)
            return &g_retired[i];
    }
    return nullptr;
}

// Heap release that leaves retired pool items alone.
void ReleaseToHeap(void* block)
{
    if (g_retiredCount.load(std::memory_order_relaxed) != 0 && FindRetired(block))
        return;
    std::free(block);
}

void* HeapAllocAligned(std::size_t size, std::size_t alignment)
{
    void* block = nullptr;
    if (size == 0)
        size = 1;
    if (posix_memalign(&block, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) != 0)
        return nullptr;
    return block;
}

[[noreturn]] void OutOfMemory(std::size_t size)
{
    std::fprintf(stderr, "Out of memory (%zu bytes requested)\n", size);
    std::abort();
}

// A request the manager takes (its sizes are 32-bit), or the heap beyond that.
void* AllocDefault(std::size_t size, std::int32_t category)
{
    CMemoryManager* manager = g_manager.load(std::memory_order_acquire);
    if (manager && size <= 0xFFFFFFFFu)
        return manager->Alloc(static_cast<std::uint32_t>(size == 0 ? 1 : size), category);
    return AlignedMalloc(size);
}

void FreeDefault(void* block)
{
    if (!block)
        return;
    if (CMemoryManager* manager = g_manager.load(std::memory_order_acquire))
        manager->Free(block);
    else
        ReleaseToHeap(block);
}

void* NewOrDie(std::size_t size)
{
    void* block = AllocDefault(size, MEMCAT_DEFAULT);
    while (!block) {
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            OutOfMemory(size);
        handler();
        block = AllocDefault(size, MEMCAT_DEFAULT);
    }
    return block;
}

void* NewAlignedOrNull(std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t>(alignment);
    if (align <= kHeapAlignment)
        return AllocDefault(size, MEMCAT_DEFAULT);
    return HeapAllocAligned(size, align);
}

} // namespace

const char* GetMemoryCategoryName(std::int32_t category)
{
    return category >= 0 && category < MEMCAT_COUNT ? kCategories[category].name : "";
}

int GetMemoryCategoryBank(std::int32_t category)
{
    return category >= 0 && category < MEMCAT_COUNT ? kCategories[category].bank : 0;
}

const char* GetMemoryBankName(int bank)
{
    return bank == 1 ? "MEM2" : "MEM1";
}

void* AlignedMalloc(std::size_t size)
{
    return HeapAllocAligned(size, kHeapAlignment);
}

void* AlignedRealloc(void* block, std::size_t size)
{
    if (!block)
        return AlignedMalloc(size);
    if (size == 0) {
        AlignedFree(block);
        return nullptr;
    }
    if (FindRetired(block))
        return nullptr;
    void* moved = std::realloc(block, size);
    if (!moved || reinterpret_cast<std::uintptr_t>(moved) % kHeapAlignment == 0)
        return moved;
    // realloc only promises the fundamental alignment: move once more.
    void* aligned = AlignedMalloc(size);
    if (aligned)
        std::memcpy(aligned, moved, size);
    std::free(moved);
    return aligned;
}

void AlignedFree(void* block)
{
    if (block)
        ReleaseToHeap(block);
}

void* CNoControlledAllocator::Alloc(std::uint32_t size, std::int32_t)
{
    return AlignedMalloc(size);
}

void* CNoControlledAllocator::Realloc(void* block, std::uint32_t size, std::int32_t)
{
    return AlignedRealloc(block, size);
}

void CNoControlledAllocator::Free(void* block)
{
    AlignedFree(block);
}

CNoControlledAllocator& GetNoControlledAllocator()
{
    return g_noControlled;
}

CMemoryManager::~CMemoryManager()
{
    ReleaseAll();
}

bool CMemoryManager::Init()
{
    ReleaseAll();
    ready = true;
    for (int i = 0; i < kPoolCount; ++i) {
        void* raw = AlignedMalloc(sizeof(CPool));
        if (!raw) {
            ReleaseAll();
            return false;
        }
        pools[i] = new (raw) CPool();
        if (!pools[i]->Init(kPoolItemSizes[i], kPoolItemCounts[i], MEMCAT_DEFAULT, &g_noControlled)) {
            ReleaseAll();
            return false;
        }
    }
    lock = CCriticalSection::Create();
    if (!lock) {
        ReleaseAll();
        return false;
    }
    return true;
}

void CMemoryManager::ReleaseAll()
{
    // Clear the pointer first: deleting the lock comes back here through operator delete.
    CCriticalSection* oldLock = lock;
    lock = nullptr;
    CCriticalSection::Destroy(oldLock);
    for (CPool*& pool : pools) {
        if (!pool)
            continue;
        const int retired = g_retiredCount.load(std::memory_order_relaxed);
        if (pool->GetUsed() != 0 && retired < kMaxRetiredBlocks) {
            g_retired[retired] = {pool->GetBlock(), pool->GetBlock() + pool->GetBlockBytes(), pool->GetStride()};
            g_retiredCount.store(retired + 1, std::memory_order_release);
            pool->AbandonBlock();
        }
        pool->~CPool();
        AlignedFree(pool);
        pool = nullptr;
    }
    ready = false;
}

void* CMemoryManager::Alloc(std::uint32_t size, std::int32_t category)
{
    if (size == 0)
        return nullptr;
    if ((category == MEMCAT_DEFAULT || category == MEMCAT_CONTAINERS) && size <= kLargestPooledSize && lock) {
        void* block = nullptr;
        {
            CScopedLock guard(lock);
            for (int i = kFirstPoolByUnits[(size + 31) >> 5]; i < kPoolCount && !block; ++i)
                block = pools[i]->CPool::Alloc(nullptr);
        }
        if (block)
            return block;
    }
    // The heap is thread-safe on its own: no need to hold the pools' lock for it.
    return AlignedMalloc(size);
}

int CMemoryManager::FindPoolOwning(const void* block) const
{
    // Pool blocks are fixed between Init and ReleaseAll, so the range tests need no lock.
    for (int i = 0; i < kPoolCount; ++i) {
        if (pools[i] && pools[i]->Contains(block))
            return i;
    }
    return -1;
}

void CMemoryManager::Free(void* block)
{
    if (!block)
        return;
    const int owner = FindPoolOwning(block);
    if (owner < 0) {
        ReleaseToHeap(block);
        return;
    }
    CScopedLock guard(lock);
    pools[owner]->CPool::Free(block);
}

std::uint32_t CMemoryManager::GetBlockSize(const void* block)
{
    if (!block)
        return 0;
    const int owner = FindPoolOwning(block);
    if (owner >= 0)
        return pools[owner]->GetStride();
    if (const SRetiredBlock* retired = FindRetired(block))
        return retired->stride;
    const std::size_t size = malloc_usable_size(const_cast<void*>(block));
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

void* CMemoryManager::Realloc(void* block, std::uint32_t size, std::int32_t category)
{
    if (size == 0) {
        Free(block);
        return nullptr;
    }
    if (!block)
        return Alloc(size, category);
    const std::uint32_t oldSize = GetBlockSize(block);
    if (oldSize >= size)
        return block;
    void* grown = Alloc(size, category);
    if (!grown)
        return nullptr;
    std::memcpy(grown, block, oldSize);
    Free(block);
    return grown;
}

void CMemoryManager::AddUsage(std::int32_t category, std::uint32_t bytes)
{
    if (category < 0 || category >= MEMCAT_COUNT)
        return;
    CScopedLock guard(lock);
    SMemoryUsage& record = usage[category];
    record.current += bytes;
    if (record.current > record.peak)
        record.peak = record.current;
}

void CMemoryManager::SubUsage(std::int32_t category, std::uint32_t bytes)
{
    if (category < 0 || category >= MEMCAT_COUNT)
        return;
    CScopedLock guard(lock);
    usage[category].current -= bytes;
}

SMemoryUsage CMemoryManager::GetUsage(std::int32_t category)
{
    if (category < 0 || category >= MEMCAT_COUNT)
        return {};
    CScopedLock guard(lock);
    return usage[category];
}

void CMemoryManager::Update(float)
{
}

bool CreateMemoryManager()
{
    DestroyMemoryManager();
    void* raw = AlignedMalloc(sizeof(CMemoryManager));
    if (!raw)
        return false;
    auto* manager = new (raw) CMemoryManager();
    // Published before Init: the lock it creates is already allocated through it.
    g_manager.store(manager, std::memory_order_release);
    if (!manager->Init()) {
        g_manager.store(nullptr, std::memory_order_release);
        manager->~CMemoryManager();
        AlignedFree(raw);
        return false;
    }
    return true;
}

void DestroyMemoryManager()
{
    CMemoryManager* manager = g_manager.load(std::memory_order_acquire);
    if (!manager)
        return;
    // The lock's own release still goes through the manager, so unpublish afterwards.
    manager->~CMemoryManager();
    g_manager.store(nullptr, std::memory_order_release);
    AlignedFree(manager);
}

CMemoryManager* GetMemoryManager()
{
    return g_manager.load(std::memory_order_acquire);
}

bool IsMemoryManagerReady()
{
    return g_manager.load(std::memory_order_acquire) != nullptr;
}

void* MemAllocZeroed(std::size_t count, std::size_t size)
{
    if (size != 0 && count > static_cast<std::size_t>(-1) / size)
        return nullptr;
    const std::size_t bytes = count * size;
    void* block = AllocDefault(bytes, MEMCAT_DEFAULT);
    if (block)
        std::memset(block, 0, bytes);
    return block;
}

void* MemoryDetail::AllocateForContainer(std::size_t bytes, std::size_t alignment)
{
    void* block = nullptr;
    if (alignment > kHeapAlignment)
        block = HeapAllocAligned(bytes, alignment);
    else if (CMemoryManager* manager = g_manager.load(std::memory_order_acquire); manager && bytes <= 0xFFFFFFFFu)
        block = manager->Alloc(static_cast<std::uint32_t>(bytes == 0 ? 1 : bytes), MEMCAT_CONTAINERS);
    else
        block = AlignedMalloc(bytes);
    if (!block)
        OutOfMemory(bytes);
    return block;
}

// Global new and delete, every form. Sized and aligned deletes free the same way:
// every heap block, whatever its alignment, goes back through free().
void* operator new(std::size_t size)
{
    return NewOrDie(size);
}

void* operator new[](std::size_t size)
{
    return NewOrDie(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocDefault(size, MEMCAT_DEFAULT);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocDefault(size, MEMCAT_DEFAULT);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    void* block = NewAlignedOrNull(size, alignment);
    if (!block)
        OutOfMemory(size);
    return block;
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return ::operator new(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewAlignedOrNull(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewAlignedOrNull(size, alignment);
}

void operator delete(void* block) noexcept
{
    FreeDefault(block);
}

void operator delete[](void* block) noexcept
{
    FreeDefault(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    FreeDefault(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    FreeDefault(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    FreeDefault(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    FreeDefault(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    FreeDefault(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    FreeDefault(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    FreeDefault(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    FreeDefault(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeDefault(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeDefault(block);
}
