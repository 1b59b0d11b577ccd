/*
 * Routes allocations through four replaceable function pointers, which start out as the C
 * runtime's own, and supplies a second set of four functions that draw on the memory manager
 * instead. SetXiphAllocator swaps the pointers, and the wrappers below it forward to whichever are
 * current. The manager set falls back to the aligned heap functions while no memory manager
 * exists.
 */
#include "audio/XiphAllocator.h"

#include "core/memory/MemoryManager.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Set on the main thread before the streaming and video threads exist, only
// read by them afterwards.
std::atomic<XiphAllocateFn> allocateHook{&std::malloc};
std::atomic<XiphAllocateZeroedFn> allocateZeroedHook{&std::calloc};
std::atomic<XiphReallocateFn> reallocateHook{&std::realloc};
std::atomic<XiphFreeFn> freeHook{&std::free};

} // namespace

void SetXiphAllocator(XiphAllocateFn allocate, XiphAllocateZeroedFn allocateZeroed, XiphReallocateFn reallocate,
                      XiphFreeFn release)
{
    // The four have to belong together: a block from one set's allocate is later handed to the
    // same set's reallocate or release.
    allocateHook.store(allocate);
    allocateZeroedHook.store(allocateZeroed);
    reallocateHook.store(reallocate);
    freeHook.store(release);
}

void* XiphAllocate(std::size_t size)
{
    // Loaded once into a local, so the null test and the call see the same pointer.
    XiphAllocateFn hook = allocateHook.load();
    return hook ? hook(size) : nullptr;
}

void* XiphAllocateZeroed(std::size_t count, std::size_t size)
{
    XiphAllocateZeroedFn hook = allocateZeroedHook.load();
    return hook ? hook(count, size) : nullptr;
}

void* XiphReallocate(void* block, std::size_t size)
{
    XiphReallocateFn hook = reallocateHook.load();
    return hook ? hook(block, size) : nullptr;
}

void XiphFree(void* block)
{
    if (XiphFreeFn hook = freeHook.load())
        hook(block);
}

void* XiphManagerAllocate(std::size_t size)
{
    // The manager takes 32-bit sizes. Without this test a request of 4294967312 bytes would be
    // narrowed to 16 and succeed.
    if (size > UINT32_MAX)
        return nullptr;
    if (CMemoryManager* manager = GetMemoryManager())
        return manager->Alloc(static_cast<std::uint32_t>(size), MEMCAT_DEFAULT);
    return AlignedMalloc(size);
}

void* XiphManagerAllocateZeroed(std::size_t count, std::size_t size)
{
    // Dividing finds an overflow before the product can wrap; a zero size is let through first,
    // since it cannot be divided by.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    const std::size_t bytes = count * size;
    void* block = XiphManagerAllocate(bytes);
    if (block)
        std::memset(block, 0, bytes);
    return block;
}

void* XiphManagerReallocate(void* block, std::size_t size)
{
    if (size > UINT32_MAX)
        return nullptr;
    if (CMemoryManager* manager = GetMemoryManager())
        return manager->Realloc(block, static_cast<std::uint32_t>(size), MEMCAT_DEFAULT);
    return AlignedRealloc(block, size);
}

void XiphManagerFree(void* block)
{
    // The manager is looked up at every call, so a block has to be freed under the same condition,
    // manager present or absent, as it was allocated.
    if (CMemoryManager* manager = GetMemoryManager())
        manager->Free(block);
    else
        AlignedFree(block);
}
