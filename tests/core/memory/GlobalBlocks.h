#pragma once
// Blocks of the global manager as global new and delete hand them out. A build
// that leaves new and delete to the runtime (FJT_GLOBAL_NEW 0, the
// ThreadSanitizer one) reaches the same manager paths directly.

#include "core/memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>

// Whether the global new lands in the manager's pools. Under valgrind the
// tool's own allocator stands in for the global new and delete (unless it
// runs with --soname-synonyms=somalloc=nouserintercepts), and what a test of
// the manager's global new checks does not run at all.
inline bool GlobalNewIsTheManagers()
{
    static const bool pooled = [] {
        if (!CreateMemoryManager())
            return false;
        void* probe = ::operator new(24);
        const bool inPool = GetMemoryManager()->GetBlockSize(probe) == CMemoryManager::kPoolItemSizes[0];
        ::operator delete(probe);
        DestroyMemoryManager();
        return inPool;
    }();
    return pooled;
}

inline constexpr const char* kNotTheManagersNew =
    "the global new and delete are not the manager's here (valgrind puts its own in their place)";

inline void* TakeGlobalBlock(std::size_t size)
{
#if FJT_GLOBAL_NEW
    return ::operator new(size);
#else
    CMemoryManager* manager = GetMemoryManager();
    if (manager && size <= 0xFFFFFFFFu)
        return manager->Alloc(static_cast<std::uint32_t>(size), MEMCAT_DEFAULT);
    return AlignedMalloc(size);
#endif
}

inline void GiveGlobalBlock(void* block)
{
#if FJT_GLOBAL_NEW
    ::operator delete(block);
#else
    MemoryDetail::ReleaseDefault(block);
#endif
}
