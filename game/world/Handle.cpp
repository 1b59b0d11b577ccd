#include "game/world/Handle.h"

#include <new>

// Every record is an item of the memory manager's smallest pool.
static_assert(sizeof(CHandleData) <= CMemoryManager::kPoolItemSizes[0]);

namespace {

IAllocator* g_handleAllocator = nullptr;

// The global allocator as the rest of the program sees it.
class CDefaultHandleAllocator final : public IAllocator {
public:
    void* Alloc(std::uint32_t size, std::int32_t category) override
    {
        if (CMemoryManager* manager = GetMemoryManager())
            return manager->Alloc(size, category);
        return AlignedMalloc(size);
    }
    void* Realloc(void* block, std::uint32_t size, std::int32_t category) override
    {
        if (CMemoryManager* manager = GetMemoryManager())
            return manager->Realloc(block, size, category);
        return AlignedRealloc(block, size);
    }
    // Not ::operator delete: in a build that leaves it to the runtime it
    // cannot take a pool item. This finds the manager, a retired pool or the heap.
    void Free(void* block) override { MemoryDetail::ReleaseDefault(block); }
};

CDefaultHandleAllocator g_defaultHandleAllocator;

} // namespace

IAllocator& GetHandleAllocator()
{
    return g_handleAllocator ? *g_handleAllocator : g_defaultHandleAllocator;
}

void SetHandleAllocator(IAllocator* allocator)
{
    g_handleAllocator = allocator;
}

CHandleData* CHandleData::Create(void* object, std::int32_t category)
{
    IAllocator& allocator = GetHandleAllocator();
    void* block = allocator.Alloc(sizeof(CHandleData), category);
    if (!block)
        return nullptr;
    return new (block) CHandleData(object, &allocator);
}

void CHandleData::Destroy()
{
    IAllocator* from = allocator;
    this->~CHandleData();
    from->Free(this);
}
