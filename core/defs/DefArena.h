#pragma once
// Bump storage for the blocks, names and strings of one parse. Blocks made in
// it each hold a reference, so it lives until the last of them is released,
// whichever tree that block has been shared into. Only the scan that made it
// allocates, and only until it is sealed; afterwards blocks grow on the heap.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace DefinitionBlock {

class CDefArena {
public:
    // The first chunk is sized from the text about to be parsed.
    static CDefArena* Create(std::uint64_t textSize);

    CDefArena(const CDefArena&) = delete;
    CDefArena& operator=(const CDefArena&) = delete;

    // Null when out of memory, and always after Seal. Alignment: a power of two.
    void* Allocate(std::size_t bytes, std::size_t alignment)
    {
        if (cursor && open) {
            const std::uintptr_t aligned =
                (reinterpret_cast<std::uintptr_t>(cursor) + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
            const std::uintptr_t room = reinterpret_cast<std::uintptr_t>(limit);
            if (aligned <= room && bytes <= room - aligned) {
                cursor = reinterpret_cast<char*>(aligned + bytes);
                return reinterpret_cast<void*>(aligned);
            }
        }
        return AllocateSlow(bytes, alignment);
    }
    template <typename T> T* AllocateArray(std::size_t count)
    {
        return static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
    }

    bool IsOpen() const { return open; }
    // Ends allocation. References counted while open (on the scanning thread
    // only) join the shared count here.
    void Seal();

    void AddRef()
    {
        if (open)
            ++openRefs;
        else
            refs.fetch_add(1, std::memory_order_relaxed);
    }
    void Release()
    {
        if (open && openRefs > 0) {
            --openRefs;
            return;
        }
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    std::int32_t GetRefCount() const { return refs.load(std::memory_order_acquire) + openRefs; }

private:
    struct SChunk {
        SChunk* next;
        std::size_t size;
    };

    explicit CDefArena(std::size_t firstChunk) : nextChunkSize(firstChunk) {}
    ~CDefArena();
    bool Grow(std::size_t atLeast);
    void* AllocateSlow(std::size_t bytes, std::size_t alignment);

    std::atomic<std::int32_t> refs{1}; // the creator's
    std::int32_t openRefs = 0;
    bool open = true;
    SChunk* chunks = nullptr;
    char* cursor = nullptr;
    char* limit = nullptr;
    std::size_t nextChunkSize;
};

} // namespace DefinitionBlock

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

namespace DefinitionBlock {

// A growable array whose storage comes from an open arena or, failing that,
// from the heap; heap storage is freed here, arena storage with the arena.
template <typename T> class CArenaArray {
public:
    CArenaArray() = default;
    CArenaArray(const CArenaArray&) = delete;
    CArenaArray& operator=(const CArenaArray&) = delete;
    ~CArenaArray() { Reset(); }

    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
    T& operator[](std::size_t index) { return items[index]; }
    const T& operator[](std::size_t index) const { return items[index]; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

    // Room for total items in all. False (nothing changed) when out of memory.
    bool Reserve(std::size_t total, CDefArena* arena)
    {
        if (total <= capacity)
            return true;
        if (total > 0x7FFFFFFFu)
            return false;
        T* fresh = nullptr;
        bool freshOnHeap = false;
        if (arena && arena->IsOpen())
            fresh = arena->AllocateArray<T>(total);
        if (!fresh) {
            fresh = static_cast<T*>(::operator new(sizeof(T) * total, std::nothrow));
            freshOnHeap = true;
        }
        if (!fresh)
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            new (fresh + i) T(std::move(items[i]));
            items[i].~T();
        }
        FreeStorage();
        items = fresh;
        onHeap = freshOnHeap;
        capacity = static_cast<std::uint32_t>(total);
        return true;
    }
    // Grows by doubling; false when out of memory.
    bool PushBack(T&& item, CDefArena* arena)
    {
        if (count == capacity && !Reserve(capacity < 4 ? 4 : std::size_t{capacity} * 2, arena))
            return false;
        new (items + count) T(std::move(item));
        ++count;
        return true;
    }
    // Within the capacity already reserved.
    void Emplace(T&& item)
    {
        new (items + count) T(std::move(item));
        ++count;
    }
    bool Insert(std::size_t at, T&& item, CDefArena* arena)
    {
        if (!PushBack(std::move(item), arena))
            return false;
        std::rotate(items + at, items + count - 1, items + count);
        return true;
    }
    void Erase(std::size_t at)
    {
        std::move(items + at + 1, items + count, items + at);
        items[--count].~T();
    }
    void Swap(CArenaArray& other) noexcept
    {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
        std::swap(onHeap, other.onHeap);
    }
    // Destroys every item and frees the storage.
    void Reset()
    {
        for (std::uint32_t i = 0; i < count; ++i)
            items[i].~T();
        count = 0;
        FreeStorage();
        items = nullptr;
        capacity = 0;
        onHeap = false;
    }

private:
    void FreeStorage()
    {
        if (onHeap)
            ::operator delete(items);
    }

    T* items = nullptr;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    bool onHeap = false;
};

// Byte order, as std::string compares; the first byte settles most pairs.
inline bool NameLess(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    if (common == 0)
        return a.size() < b.size();
    if (a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    const int order = std::memcmp(a.data(), b.data(), common);
    return order < 0 || (order == 0 && a.size() < b.size());
}

// Sorts by Name(), keeping the order of equal names.
template <typename T> void StableSortByName(T* first, T* last)
{
    const auto less = [](const T& a, const T& b) { return NameLess(a.Name(), b.Name()); };
    if (last - first > 24) {
        std::stable_sort(first, last, less);
        return;
    }
    for (T* i = first + 1; i < last; ++i) {
        if (!less(*i, i[-1]))
            continue;
        T moving(std::move(*i));
        T* j = i;
        do {
            *j = std::move(j[-1]);
            --j;
        } while (j > first && less(moving, j[-1]));
        *j = std::move(moving);
    }
}

// Joins sorted, unique items with incoming ones (which it sorts): what is
// present stays first, then the earliest of each new name; the rest go to
// drop. False (nothing changed, incoming untouched) when out of memory.
template <typename T, typename Drop>
bool MergeByName(CArenaArray<T>& target, T* incoming, std::size_t incomingCount, CDefArena* arena, Drop drop)
{
    if (incomingCount == 0)
        return true;
    CArenaArray<T> merged;
    if (!merged.Reserve(target.size() + incomingCount, arena))
        return false;
    StableSortByName(incoming, incoming + incomingCount);
    T* have = target.begin();
    T* const haveEnd = target.end();
    T* next = incoming;
    T* const nextEnd = incoming + incomingCount;
    std::string_view last;
    bool any = false;
    while (have != haveEnd || next != nextEnd) {
        T* pick = have != haveEnd && (next == nextEnd || !NameLess(next->Name(), have->Name())) ? have++ : next++;
        if (any && pick->Name() == last) {
            drop(*pick);
            continue;
        }
        merged.Emplace(std::move(*pick));
        last = merged[merged.size() - 1].Name();
        any = true;
    }
    target.Swap(merged);
    return true;
}

// The index of name in items sorted by Name(), or of where it would go.
template <typename T> std::size_t LowerBoundByName(const CArenaArray<T>& items, std::string_view name)
{
    std::size_t first = 0;
    std::size_t count = items.size();
    while (count > 0) {
        const std::size_t half = count / 2;
        if (NameLess(items[first + half].Name(), name)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

} // namespace DefinitionBlock
