#include "core/memory/MemoryManager.h"

#include "core/DbgDraw.h"
#include "core/Threads.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"

#include <malloc.h>
#include <sys/single_threaded.h>

#ifdef FJT_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define FJT_HEAP_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define FJT_HEAP_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define FJT_HEAP_POISON(address, bytes) ((void)(address), (void)(bytes))
#define FJT_HEAP_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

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

// The manager's lock, not taken while the process has only ever had one
// thread: nothing can contend for it then (a second thread can only be started
// by this one, outside the guarded work), and its barrier would be a large
// part of a small allocation's cost. The C library's allocator does the same.
class CManagerGuard {
public:
    explicit CManagerGuard(CSpinLock& lock) : lock(__libc_single_threaded ? nullptr : &lock)
    {
        if (this->lock)
            this->lock->Enter();
    }
    ~CManagerGuard()
    {
        if (lock)
            lock->Leave();
    }
    CManagerGuard(const CManagerGuard&) = delete;
    CManagerGuard& operator=(const CManagerGuard&) = delete;

private:
    CSpinLock* lock;
};

std::atomic<CMemoryManager*> g_manager{nullptr};

// Guards the global pointer against a thread's exit-time cache flush: the
// flush looks the manager up and uses it under this lock, and destruction
// clears the pointer under it, so a late flush never reaches a freed manager.
CSpinLock g_lifetimeLock;

// Per thread and pool, a few free item indices of the global manager, so that
// most allocations and releases touch no lock at all. Cached items are detached
// from their pool (in-use bit clear), so a second release of one is seen and
// ignored. Plain data, so reaching it costs no initialisation check; the
// flusher below returns the items when the thread ends and closes the cache,
// after which the thread's releases go straight to the pools.
constexpr std::uint32_t kCacheSlots = 32;
struct SThreadCache {
    std::uint32_t generation;
    bool flusherArmed;
    bool closed;
    std::uint32_t count[CMemoryManager::kPoolCount];
    std::uint32_t items[CMemoryManager::kPoolCount][kCacheSlots];
};
thread_local SThreadCache t_cache;
std::atomic<std::uint32_t> g_lastGeneration{0};

struct SCacheFlusher {
    void Arm() {}
    ~SCacheFlusher()
    {
        {
            CSpinGuard guard(g_lifetimeLock);
            if (CMemoryManager* manager = g_manager.load(std::memory_order_acquire))
                manager->ReturnThreadCache();
        }
        // Thread-local destructors that run after this one must not fill a
        // cache that nobody will flush again. 0 is no manager's generation.
        t_cache.closed = true;
        t_cache.generation = 0;
    }
};
thread_local SCacheFlusher t_flusher;
CNoControlledAllocator g_noControlled;

// Pool blocks that still had items handed out when their manager went away.
// They are kept (not returned to the heap) so that a late delete of such an
// item, from an exit-time destructor say, is ignored instead of handing an
// interior pointer to free(); the block goes back once its last item has.
struct SRetiredBlock {
    SRetiredBlock* next;
    std::uint8_t* begin;
    std::uint8_t* end;
    std::uint32_t stride;
    std::uint64_t* inUse; // the pool's in-use map, one bit per item
    std::uint64_t live;   // items still handed out
};
CSpinLock g_retiredLock;
SRetiredBlock* g_retired = nullptr;
std::atomic<std::uint32_t> g_retiredCount{0};

SRetiredBlock* FindRetiredLocked(const void* block)
{
    const auto* p = static_cast<const std::uint8_t*>(block);
    for (SRetiredBlock* retired = g_retired; retired; retired = retired->next) {
        if (p >= retired->begin && p < retired->end)
            return retired;
    }
    return nullptr;
}

// The item size of the retired block holding the address, else 0.
std::uint32_t RetiredStride(const void* block)
{
    if (g_retiredCount.load(std::memory_order_acquire) == 0)
        return 0;
    CSpinGuard guard(g_retiredLock);
    const SRetiredBlock* retired = FindRetiredLocked(block);
    return retired ? retired->stride : 0;
}

void KeepRetired(CPool& pool)
{
    const std::uint32_t capacity = pool.GetCapacity();
    const std::uint64_t* map = pool.GetInUseMap();
    std::uint64_t live = 0;
    for (std::uint32_t word = 0; map && word < (capacity + 63) / 64; ++word)
        live += static_cast<std::uint64_t>(__builtin_popcountll(map[word]));
    if (live == 0)
        return; // nothing handed out (cached items included): the block can go
    auto* retired = static_cast<SRetiredBlock*>(std::malloc(sizeof(SRetiredBlock)));
    std::uint8_t* begin = pool.GetBlock();
    const std::uint64_t bytes = pool.GetBlockBytes();
    const std::uint32_t stride = pool.GetStride();
    std::uint64_t* inUse = pool.AbandonBlock(); // without a record it cannot be recognised later: leaked
    if (!retired)
        return;
    *retired = {nullptr, begin, begin + bytes, stride, inUse, live};
    CSpinGuard guard(g_retiredLock);
    retired->next = g_retired;
    g_retired = retired;
    g_retiredCount.fetch_add(1, std::memory_order_release);
}

// True when the address lies in a retired block: the item is marked released
// (a second release changes nothing) and the block goes once it is empty.
bool ReleaseRetired(void* block)
{
    SRetiredBlock* freed = nullptr;
    {
        CSpinGuard guard(g_retiredLock);
        SRetiredBlock* retired = FindRetiredLocked(block);
        if (!retired)
            return false;
        const auto offset = static_cast<std::uint64_t>(static_cast<std::uint8_t*>(block) - retired->begin);
        const std::uint64_t index = offset / retired->stride;
        const std::uint64_t bit = std::uint64_t(1) << (index & 63);
        if (offset % retired->stride != 0 || (retired->inUse[index >> 6] & bit) == 0)
            return true;
        retired->inUse[index >> 6] &= ~bit;
        FJT_HEAP_POISON(block, retired->stride);
        if (--retired->live != 0)
            return true;
        SRetiredBlock** link = &g_retired;
        while (*link != retired)
            link = &(*link)->next;
        *link = retired->next;
        g_retiredCount.fetch_sub(1, std::memory_order_release);
        freed = retired;
    }
    FJT_HEAP_UNPOISON(freed->begin, static_cast<std::size_t>(freed->end - freed->begin));
    std::free(freed->begin);
    std::free(freed->inUse);
    std::free(freed);
    return true;
}

// Heap release that leaves retired pool items alone.
void ReleaseToHeap(void* block)
{
    if (g_retiredCount.load(std::memory_order_acquire) != 0 && ReleaseRetired(block))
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

#if FJT_GLOBAL_NEW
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
#endif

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
    if (RetiredStride(block) != 0)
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
        // Without thread caches every pool call is under the lock.
        pools[i]->SetLockedBits(cacheGeneration == 0);
        if (!pools[i]->Init(kPoolItemSizes[i], kPoolItemCounts[i], MEMCAT_DEFAULT, &g_noControlled)) {
            ReleaseAll();
            return false;
        }
        poolBegin[i] = pools[i]->GetBlock();
        poolEnd[i] = poolBegin[i] + pools[i]->GetBlockBytes();
    }
    poolsReady = true;
    return true;
}

void CMemoryManager::ReleaseAll()
{
    poolsReady = false;
    for (int i = 0; i < kPoolCount; ++i) {
        poolBegin[i] = nullptr;
        poolEnd[i] = nullptr;
    }
    for (CPool*& pool : pools) {
        if (!pool)
            continue;
        KeepRetired(*pool);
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
    if ((category == MEMCAT_DEFAULT || category == MEMCAT_CONTAINERS) && size <= kLargestPooledSize && poolsReady) {
        if (cacheGeneration != 0)
            return AllocCached(size);
        if (void* block = AllocLocked(size))
            return block;
    }
    // The heap is thread-safe on its own: no need to hold the pools' lock for it.
    return AlignedMalloc(size);
}

void* CMemoryManager::AllocLocked(std::uint32_t size)
{
    void* block = nullptr;
    CManagerGuard guard(lock);
    for (int i = kFirstPoolByUnits[(size + 31) >> 5]; i < kPoolCount && !block; ++i)
        block = pools[i]->CPool::Alloc(nullptr);
    return block;
}

[[gnu::always_inline]] inline int CMemoryManager::FindPoolOwning(const void* block, std::uint32_t& index) const
{
    // All six range tests at once, without branches: which pool a released
    // block comes from is as random as the sizes asked for.
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    unsigned inside = 0;
    for (int i = 0; i < kPoolCount; ++i) {
        const auto begin = reinterpret_cast<std::uintptr_t>(poolBegin[i]);
        const auto bytes = reinterpret_cast<std::uintptr_t>(poolEnd[i]) - begin;
        inside |= static_cast<unsigned>(address - begin < bytes) << i;
    }
    if (inside == 0)
        return -1;
    const int owner = __builtin_ctz(inside);
    // Item sizes are 32 times 1, 2, 3, 4, 8 or 16: the item index is the count
    // of 32-byte units times a reciprocal, exact for every unit count a pool has.
    static constexpr std::uint64_t kUnitMultiplier[kPoolCount] = {1, 1, 0xAAAAAAABu, 1, 1, 1};
    static constexpr unsigned kUnitShift[kPoolCount] = {0, 1, 33, 2, 3, 4};
    static constexpr std::uint32_t kUnitsPerItem[kPoolCount] = {1, 2, 3, 4, 8, 16};
    static_assert(kPoolItemSizes[0] == 32 && kPoolItemSizes[1] == 64 && kPoolItemSizes[2] == 96 &&
                  kPoolItemSizes[3] == 128 && kPoolItemSizes[4] == 256 && kPoolItemSizes[5] == 512);
    const std::uint64_t offset = address - reinterpret_cast<std::uintptr_t>(poolBegin[owner]);
    const std::uint64_t units = offset >> 5;
    const std::uint64_t item = (units * kUnitMultiplier[owner]) >> kUnitShift[owner];
    if ((offset & 31) != 0 || item * kUnitsPerItem[owner] != units)
        return -1;
    index = static_cast<std::uint32_t>(item);
    return owner;
}

void CMemoryManager::Free(void* block)
{
    if (!block)
        return;
    std::uint32_t index = 0;
    const int owner = FindPoolOwning(block, index);
    if (owner < 0) {
        ReleaseToHeap(block);
        return;
    }
    if (cacheGeneration != 0) {
        // A block released twice is already detached: ignore it, or two later
        // allocations would be handed the same item.
        if (pools[owner]->Detach(index))
            FreeCached(owner, index);
        return;
    }
    // The free list's links are the item's last bytes: ask for the line before
    // the lock, whose barrier would otherwise wait for the store's miss.
    __builtin_prefetch(static_cast<std::uint8_t*>(block) + kPoolItemSizes[owner] - CPool::kLinkBytes, 1);
    CManagerGuard guard(lock);
    pools[owner]->FreeIndex(index);
}

[[gnu::always_inline]] inline void* CMemoryManager::AllocCached(std::uint32_t size)
{
    SThreadCache& cache = t_cache;
    if ((cache.generation != cacheGeneration || !cache.flusherArmed) && !AdoptThreadCache()) {
        if (void* block = AllocLocked(size))
            return block;
        return AlignedMalloc(size);
    }
    for (int i = kFirstPoolByUnits[(size + 31) >> 5]; i < kPoolCount; ++i) {
        if (cache.count[i] != 0) {
            const std::uint32_t index = cache.items[i][--cache.count[i]];
            pools[i]->Reattach(index);
            return pools[i]->GetItem(index);
        }
        if (void* block = RefillAndTake(i))
            return block;
    }
    return AlignedMalloc(size);
}

void* CMemoryManager::RefillAndTake(int pool)
{
    SThreadCache& cache = t_cache;
    CManagerGuard guard(lock);
    void* block = pools[pool]->CPool::Alloc(nullptr);
    if (!block)
        return nullptr;
    // Take a few more while the lock is held; a full pool simply gives fewer.
    std::uint32_t index = 0;
    while (cache.count[pool] < kCacheSlots / 2 && pools[pool]->CPool::Alloc(&index)) {
        pools[pool]->Detach(index);
        cache.items[pool][cache.count[pool]++] = index;
    }
    return block;
}

bool CMemoryManager::AdoptThreadCache()
{
    SThreadCache& cache = t_cache;
    if (cache.closed)
        return false; // the thread is ending: its cache would never be flushed again
    if (cache.generation != cacheGeneration) {
        // Items of an earlier manager are gone with it.
        cache.generation = cacheGeneration;
        std::memset(cache.count, 0, sizeof cache.count);
    }
    if (!cache.flusherArmed) {
        cache.flusherArmed = true;
        t_flusher.Arm();
    }
    return true;
}

// The item is detached already.
[[gnu::always_inline]] inline void CMemoryManager::FreeCached(int owner, std::uint32_t index)
{
    SThreadCache& cache = t_cache;
    if ((cache.generation != cacheGeneration || !cache.flusherArmed) && !AdoptThreadCache()) {
        CManagerGuard guard(lock);
        pools[owner]->FreeDetached(index);
        return;
    }
    std::uint32_t& count = cache.count[owner];
    if (count < kCacheSlots) {
        cache.items[owner][count++] = index;
        return;
    }
    CManagerGuard guard(lock);
    while (count > kCacheSlots / 2)
        pools[owner]->FreeDetached(cache.items[owner][--count]);
    pools[owner]->FreeDetached(index);
}

void CMemoryManager::ReturnThreadCache()
{
    SThreadCache& cache = t_cache;
    if (cacheGeneration == 0 || cache.generation != cacheGeneration)
        return;
    CManagerGuard guard(lock);
    for (int i = 0; i < kPoolCount; ++i) {
        while (cache.count[i] != 0)
            pools[i]->FreeDetached(cache.items[i][--cache.count[i]]);
    }
}

std::uint32_t CMemoryManager::GetBlockSize(const void* block)
{
    if (!block)
        return 0;
    std::uint32_t index = 0;
    const int owner = FindPoolOwning(block, index);
    if (owner >= 0)
        return pools[owner]->GetStride();
    if (const std::uint32_t stride = RetiredStride(block))
        return stride;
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
    CManagerGuard guard(lock);
    SMemoryUsage& record = usage[category];
    record.current += bytes;
    if (record.current > record.peak)
        record.peak = record.current;
}

void CMemoryManager::SubUsage(std::int32_t category, std::uint32_t bytes)
{
    if (category < 0 || category >= MEMCAT_COUNT)
        return;
    CManagerGuard guard(lock);
    usage[category].current -= bytes;
}

SMemoryUsage CMemoryManager::GetUsage(std::int32_t category)
{
    if (category < 0 || category >= MEMCAT_COUNT)
        return {};
    CManagerGuard guard(lock);
    return usage[category];
}

void CMemoryManager::Update(float)
{
}

namespace {
// The statistics report's layout, in screen pixels.
constexpr float kFirstLineY = 82.0f;
constexpr float kLineStep = 16.0f;
const CColor kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const CColor kRed(1.0f, 0.0f, 0.0f, 1.0f);
} // namespace

std::uint64_t CMemoryManager::GetPooledBytesInUse()
{
    if (!poolsReady)
        return 0;
    std::uint64_t bytes = 0;
    CManagerGuard guard(lock);
    for (int i = 0; i < kPoolCount; ++i)
        bytes += static_cast<std::uint64_t>(pools[i]->GetUsed()) * pools[i]->GetStride();
    return bytes;
}

void CMemoryManager::DrawReport(IDbgDraw& draw)
{
    if (!reportEnabled || !poolsReady)
        return;
    float y = kFirstLineY;
    std::uint64_t poolBytes = 0;
    for (int i = 0; i < kPoolCount; ++i) {
        std::uint32_t used;
        std::uint32_t capacity;
        std::uint32_t highWater;
        std::uint32_t itemSize;
        {
            CManagerGuard guard(lock);
            used = pools[i]->GetUsed();
            capacity = pools[i]->GetCapacity();
            highWater = pools[i]->GetHighWaterMark();
            itemSize = pools[i]->GetStride();
            poolBytes += pools[i]->GetBlockBytes();
        }
        const double divisor = capacity != 0 ? static_cast<double>(capacity) : 1.0;
        const CColor& colour = used < capacity ? kGreen : kRed;
        draw.DrawText(CVector2(30.0f, y), 1.0f, colour, 0, "POOL %03d bytes ( %d / %d ) %.2f %%", static_cast<int>(itemSize),
                      static_cast<int>(used), static_cast<int>(capacity), 100.0 * used / divisor);
        draw.DrawText(CVector2(480.0f, y), 1.0f, colour, 0, "MAX: %0.2f %%", 100.0 * highWater / divisor);
        y += kLineStep;
    }
    y += kLineStep;
    draw.DrawText(CVector2(30.0f, y), 1.0f, kGreen, 0, "POOLS");
    draw.DrawText(CVector2(230.0f, y), 1.0f, kGreen, 0, "%u KB", static_cast<unsigned>(poolBytes / 1024));
    y += kLineStep;
    std::uint64_t total = 0;
    for (std::int32_t category = 0; category < MEMCAT_COUNT; ++category) {
        const SMemoryUsage record = GetUsage(category);
        total += record.current;
        draw.DrawText(CVector2(30.0f, y), 1.0f, kGreen, 0, "[%s] %s", GetMemoryBankName(GetMemoryCategoryBank(category)),
                      GetMemoryCategoryName(category));
        draw.DrawText(CVector2(230.0f, y), 1.0f, kGreen, 0, "%u KB", record.current / 1024);
        draw.DrawText(CVector2(480.0f, y), 1.0f, kGreen, 0, "MAX: %u KB", record.peak / 1024);
        y += kLineStep;
    }
    y += kLineStep;
    draw.DrawText(CVector2(30.0f, y), 1.0f, kGreen, 0, "TOTAL:");
    draw.DrawText(CVector2(230.0f, y), 1.0f, kGreen, 0, "%u KB", static_cast<unsigned>(total / 1024));
}

bool CreateMemoryManager()
{
    DestroyMemoryManager();
    void* raw = AlignedMalloc(sizeof(CMemoryManager));
    if (!raw)
        return false;
    auto* manager = new (raw) CMemoryManager();
    manager->cacheGeneration = g_lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
    {
        CSpinGuard guard(g_lifetimeLock);
        g_manager.store(manager, std::memory_order_release);
    }
    if (!manager->Init()) {
        {
            CSpinGuard guard(g_lifetimeLock);
            g_manager.store(nullptr, std::memory_order_release);
        }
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
    // Threads that were told to stop may still be running their exit-time
    // destructors, which release blocks and flush caches: wait for them.
    JoinClosedThreads();
    manager->ReturnThreadCache();
    {
        CSpinGuard guard(g_lifetimeLock);
        g_manager.store(nullptr, std::memory_order_release);
    }
    manager->~CMemoryManager();
    AlignedFree(manager);
}

std::uint32_t GetRetiredPoolBlockCount()
{
    return g_retiredCount.load(std::memory_order_acquire);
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

void MemoryDetail::ReleaseDefault(void* block)
{
    FreeDefault(block);
}

#if FJT_GLOBAL_NEW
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
#endif
