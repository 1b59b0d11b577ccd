#include "core/defs/DefArena.h"

#include <cstring>
#include <new>

namespace DefinitionBlock {

namespace {

constexpr std::size_t kMinChunk = 4096;
constexpr std::size_t kMaxChunk = std::size_t{4} << 20;

} // namespace

CDefArena* CDefArena::Create(std::uint64_t textSize)
{
    // The tree takes a little more than the text itself.
    std::uint64_t first = textSize + textSize / 2;
    if (first < kMinChunk)
        first = kMinChunk;
    if (first > kMaxChunk)
        first = kMaxChunk;
    return new (std::nothrow) CDefArena(static_cast<std::size_t>(first));
}

CDefArena::~CDefArena()
{
    for (SChunk* chunk = chunks; chunk;) {
        SChunk* next = chunk->next;
        ::operator delete(chunk);
        chunk = next;
    }
}

bool CDefArena::Grow(std::size_t atLeast)
{
    std::size_t size = nextChunkSize;
    if (size < atLeast + sizeof(SChunk) + alignof(std::max_align_t))
        size = atLeast + sizeof(SChunk) + alignof(std::max_align_t);
    void* block = ::operator new(size, std::nothrow);
    if (!block)
        return false;
    SChunk* chunk = new (block) SChunk{chunks, size};
    chunks = chunk;
    cursor = reinterpret_cast<char*>(chunk + 1);
    limit = static_cast<char*>(block) + size;
    if (nextChunkSize < kMaxChunk)
        nextChunkSize *= 2;
    return true;
}

void* CDefArena::AllocateSlow(std::size_t bytes, std::size_t alignment)
{
    if (!open || bytes > (SIZE_MAX >> 2) || !Grow(bytes + alignment))
        return nullptr;
    return Allocate(bytes, alignment);
}

void CDefArena::Seal()
{
    if (!open)
        return;
    open = false;
    refs.fetch_add(openRefs, std::memory_order_relaxed);
    openRefs = 0;
}

} // namespace DefinitionBlock
