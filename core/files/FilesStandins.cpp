/*
 * Serves FileAlloc and FileFree from the global operator new and delete, ignoring the memory
 * category.
 */
#include "core/files/FilesStandins.h"

#include <new>

void* FileAlloc(std::uint64_t size, int /*category*/)
{
    if (size == 0 || size > 0xFFFFFFFFull)
        return nullptr;
    return ::operator new(static_cast<std::size_t>(size), std::nothrow);
}

void FileFree(void* block)
{
    if (block)
        ::operator delete(block);
}
