/*
 * Routes libcurl's heap use through the program's allocators. InitWebRequests hands curl five
 * replacements for the C library's functions, which all end at the allocator picked by Allocator;
 * ShutdownWebRequests cleans up only after a successful start.
 */
#include "net/WebRequests.h"

#include "core/memory/MemoryManager.h"

#include <curl/curl.h>

#include <cstdint>
#include <cstring>

namespace {

IAllocator& Allocator()
{
    // Looked up on every call, so the manager must not change while curl holds blocks: one could
    // reach an allocator that never made it.
    if (CMemoryManager* manager = GetMemoryManager())
        return *manager;
    return GetNoControlledAllocator();
}

bool FitsAllocator(std::size_t size)
{
    // Alloc and Realloc get 32-bit sizes: 4294967296 would be cast to 0.
    return size <= UINT32_MAX;
}

void* CurlMalloc(std::size_t size)
{
    return FitsAllocator(size) ? Allocator().Alloc(static_cast<std::uint32_t>(size), MEMCAT_DEFAULT) : nullptr;
}

void CurlFree(void* block)
{
    Allocator().Free(block);
}

void* CurlRealloc(void* block, std::size_t size)
{
    if (!block)
        return CurlMalloc(size);
    return FitsAllocator(size) ? Allocator().Realloc(block, static_cast<std::uint32_t>(size), MEMCAT_DEFAULT)
                               : nullptr;
}

char* CurlStrdup(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(CurlMalloc(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

void* CurlCalloc(std::size_t count, std::size_t size)
{
    // Dividing first catches a product that would wrap to a small size.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* block = CurlMalloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

bool started = false;

} // namespace

bool InitWebRequests()
{
    ShutdownWebRequests();
    started = curl_global_init_mem(CURL_GLOBAL_ALL, CurlMalloc, CurlFree, CurlRealloc, CurlStrdup, CurlCalloc) ==
              CURLE_OK;
    return started;
}

void ShutdownWebRequests()
{
    if (!started)
        return;
    curl_global_cleanup();
    started = false;
}
