#include "game/world/physics/PhysicsMemory.h"

#include "core/memory/MemoryManager.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <limits>
#include <mutex>

namespace {

IAllocator& PhysicsAllocator()
{
    if (CMemoryManager* memory = GetMemoryManager())
        return *memory;
    return GetNoControlledAllocator();
}

// In front of every block: where the allocation began. Physics blocks never
// come from the manager's pools, so whichever allocator serves the release
// (the manager may have gone since) hands them back to the same heap.
struct SBlockHeader {
    void* raw;
    void* unused; // keeps the header 16 bytes
};

} // namespace

void* PhysicsAlloc(std::size_t size, int alignment)
{
    std::size_t align = alignment > 0 ? static_cast<std::size_t>(alignment) : 16u;
    if ((align & (align - 1)) != 0)
        return nullptr;
    if (align < alignof(SBlockHeader))
        align = alignof(SBlockHeader);
    const std::uint64_t total = static_cast<std::uint64_t>(size) + sizeof(SBlockHeader) + align;
    if (size == 0 || total > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    IAllocator& allocator = PhysicsAllocator();
    void* raw = allocator.Alloc(static_cast<std::uint32_t>(total), MEMCAT_PHYSICS);
    if (!raw)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(SBlockHeader);
    const std::uintptr_t aligned = (start + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
    auto* header = reinterpret_cast<SBlockHeader*>(aligned) - 1;
    header->raw = raw;
    header->unused = nullptr;
    return reinterpret_cast<void*>(aligned);
}

void PhysicsFree(void* block)
{
    if (!block)
        return;
    const SBlockHeader* header = static_cast<SBlockHeader*>(block) - 1;
    PhysicsAllocator().Free(header->raw);
}

void InstallPhysicsAllocHooks()
{
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustomAligned(&PhysicsAlloc, &PhysicsFree); });
}

void* PhysicsObjectAlloc(std::size_t size)
{
    return btAlignedAlloc(size, 16);
}

void PhysicsObjectFree(void* block)
{
    btAlignedFree(block);
}
