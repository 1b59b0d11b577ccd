#pragma once
// Stand-in for the global allocator (core/memory) while it is being written.
// Blocks come from the global operator new, which routes to the memory manager
// once it exists, so a block from FileAlloc may be freed by FileFree or by the
// manager's Free alike. Replace both bodies with the manager's calls when it lands.

#include <cstdint>

// Memory categories this folder uses.
constexpr int kMemCategoryDefault = 0;
constexpr int kMemCategoryText = 1;
constexpr int kMemCategoryFileSystem = 8;

// Null for 0 bytes or for more than the allocator can describe (32 bits).
void* FileAlloc(std::uint64_t size, int category);
void FileFree(void* block);
