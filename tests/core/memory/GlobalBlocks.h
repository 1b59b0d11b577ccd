#pragma once
// Blocks of the global manager as global new and delete hand them out. A build
// that leaves new and delete to the runtime (FJT_GLOBAL_NEW 0, the
// ThreadSanitizer one) reaches the same manager paths directly.

#include "core/memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>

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
