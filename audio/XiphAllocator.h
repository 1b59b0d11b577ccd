#pragma once
// The allocation hooks meant for the Ogg, Vorbis and Theora code. The
// system's builds of those libraries allocate with the C runtime and cannot
// be redirected, so the hooks are only stored and offered here; code of ours
// that allocates on the libraries' behalf goes through them.

#include <cstddef>

using XiphAllocateFn = void* (*)(std::size_t size);
using XiphAllocateZeroedFn = void* (*)(std::size_t count, std::size_t size);
using XiphReallocateFn = void* (*)(void* block, std::size_t size);
using XiphFreeFn = void (*)(void* block);

// Until first called the hooks are malloc, calloc, realloc and free.
void SetXiphAllocator(XiphAllocateFn allocate, XiphAllocateZeroedFn allocateZeroed, XiphReallocateFn reallocate,
                      XiphFreeFn release);

// Through the current hooks; a null hook gives null (or does nothing).
void* XiphAllocate(std::size_t size);
void* XiphAllocateZeroed(std::size_t count, std::size_t size);
void* XiphReallocate(void* block, std::size_t size);
void XiphFree(void* block);

// The hooks the audio manager installs: the memory manager under category 0.
void* XiphManagerAllocate(std::size_t size);
void* XiphManagerAllocateZeroed(std::size_t count, std::size_t size);
void* XiphManagerReallocate(void* block, std::size_t size);
void XiphManagerFree(void* block);
