#include "core/defs/DefArena.h"

#include <cstring>
#include <new>

namespace DefinitionBlock {

namespace {

// Chunks stay small enough for the heap to recycle them from one parse to the
// next rather than map fresh pages each time; bigger requests get their own.
constexpr std::size_t kMinChunk = 4096;
constexpr std::size_t kMaxChunk = std::size_t{64} << 10;

} // namespace

// What follows a chunk's header is aligned as the heap aligns.
static_assert(sizeof(CDefArena::SChunk) % alignof(std::max_align_t) == 0);

CDefArena* CDefArena::Create(std::uint64_t textSize)
{
    // The tree takes a few times the text.
    std::uint64_t first = textSize * 4;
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
    if (!IsOpen() || bytes > (SIZE_MAX >> 2) || alignment > alignof(std::max_align_t))
        return nullptr;
    if (bytes > kMaxChunk / 4) {
        // A block of its own, behind the current chunk so that chunk's room stays in use.
        const std::size_t size = sizeof(SChunk) + bytes;
        void* block = ::operator new(size, std::nothrow);
        if (!block)
            return nullptr;
        SChunk* chunk = new (block) SChunk{nullptr, size};
        if (chunks) {
            chunk->next = chunks->next;
            chunks->next = chunk;
        } else {
            chunks = chunk;
        }
        return chunk + 1;
    }
    if (!Grow(bytes + alignment))
        return nullptr;
    return Allocate(bytes, alignment);
}

void CDefArena::Seal()
{
    if (!IsOpen())
        return;
    open.store(false, std::memory_order_relaxed);
    refs.fetch_add(openRefs, std::memory_order_relaxed);
    openRefs = 0;
}

} // namespace DefinitionBlock
