#pragma once
// Bump storage for the blocks, names and strings of one parse. Blocks made in
// it each hold a reference, so it lives until the last of them is released,
// whichever tree that block has been shared into. Only the scan that made it
// allocates, and only until it is sealed; afterwards blocks grow on the heap.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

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
        if (cursor && IsOpen()) {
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

    // Read by other threads only once the tree is theirs, long after the scan sealed it.
    bool IsOpen() const { return open.load(std::memory_order_relaxed); }
    // Ends allocation. References counted while open (on the scanning thread
    // only) join the shared count here.
    void Seal();

    void AddRef()
    {
        if (IsOpen())
            ++openRefs;
        else
            refs.fetch_add(1, std::memory_order_relaxed);
    }
    void Release()
    {
        if (IsOpen() && openRefs > 0) {
            --openRefs;
            return;
        }
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    std::int32_t GetRefCount() const { return refs.load(std::memory_order_acquire) + openRefs; }

    struct SChunk {
        SChunk* next;
        std::size_t size;
    };

private:
    explicit CDefArena(std::size_t firstChunk) : nextChunkSize(firstChunk) {}
    ~CDefArena();
    bool Grow(std::size_t atLeast);
    void* AllocateSlow(std::size_t bytes, std::size_t alignment);

    std::atomic<std::int32_t> refs{1}; // the creator's
    std::int32_t openRefs = 0; // only the scanning thread counts these
    std::atomic<bool> open{true};
    SChunk* chunks = nullptr;
    char* cursor = nullptr;
    char* limit = nullptr;
    std::size_t nextChunkSize;
};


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
        if (total <= Capacity())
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
        capacity = static_cast<std::uint32_t>(total) | (freshOnHeap ? kOnHeap : 0u);
        return true;
    }
    // Grows by doubling; false when out of memory.
    bool PushBack(T&& item, CDefArena* arena)
    {
        if (count == Capacity() && !Reserve(count < 4 ? 4 : std::size_t{count} * 2, arena))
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
    }
    // Frees the storage without running the items' destructors: for items
    // whose destruction is known to do nothing, so that they are not visited.
    void Forget()
    {
        count = 0;
        FreeStorage();
        items = nullptr;
        capacity = 0;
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
    }

private:
    // Marks storage that is freed here; the rest of the word is the capacity.
    static constexpr std::uint32_t kOnHeap = 0x80000000u;

    std::size_t Capacity() const { return capacity & ~kOnHeap; }
    void FreeStorage()
    {
        if (capacity & kOnHeap)
            ::operator delete(items);
    }

    T* items = nullptr;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
};

inline std::uint64_t LoadBigEndian64(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

// Byte order, as std::string compares: negative, zero or positive.
inline int NameCompare(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    std::size_t at = 0;
    for (; at + 8 <= common; at += 8) {
        const std::uint64_t x = LoadBigEndian64(a.data() + at);
        const std::uint64_t y = LoadBigEndian64(b.data() + at);
        if (x != y)
            return x < y ? -1 : 1;
    }
    for (; at < common; ++at) {
        if (a[at] != b[at])
            return static_cast<unsigned char>(a[at]) < static_cast<unsigned char>(b[at]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
inline bool NameLess(std::string_view a, std::string_view b) { return NameCompare(a, b) < 0; }

inline bool NameEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (a.data() == b.data()) // names shared within a parse
        return true;
    // Names are short: word compares beat a call.
    const char* x = a.data();
    const char* y = b.data();
    std::size_t left = a.size();
    for (; left >= 8; left -= 8, x += 8, y += 8)
        if (LoadBigEndian64(x) != LoadBigEndian64(y))
            return false;
    for (; left > 0; --left)
        if (*x++ != *y++)
            return false;
    return true;
}

// Name-keyed arrays are kept in name order. Up to this size they are searched
// in turn, larger ones by halves.
constexpr std::size_t kLinearNames = 16;

// Where name is, or would go, in items sorted by name.
template <typename T> std::size_t LowerBoundByName(const CArenaArray<T>& items, std::string_view name)
{
    std::size_t first = 0;
    std::size_t left = items.size();
    while (left > 0) {
        const std::size_t half = left / 2;
        if (NameLess(items[first + half].Name(), name)) {
            first += half + 1;
            left -= half + 1;
        } else {
            left = half;
        }
    }
    return first;
}

// The index of the item named name, or items.size().
template <typename T> std::size_t FindByName(const CArenaArray<T>& items, std::string_view name)
{
    const std::size_t count = items.size();
    if (count <= kLinearNames) {
        for (std::size_t i = 0; i < count; ++i)
            if (NameEqual(items[i].Name(), name))
                return i;
        return count;
    }
    const std::size_t at = LowerBoundByName(items, name);
    return at < count && NameEqual(items[at].Name(), name) ? at : count;
}

// Adds an item whose name is absent at its place in name order.
template <typename T> bool InsertByName(CArenaArray<T>& items, T&& item, CDefArena* arena)
{
    const std::size_t at = LowerBoundByName(items, item.Name());
    return items.Insert(at, std::move(item), arena);
}

// Fills order with the indices of items sorted by Name(), equal names in
// their original order. The first sixteen bytes of each name travel with its
// index, so most comparisons do not visit the names.
template <typename T> bool OrderByName(const T* items, std::uint32_t* order, std::size_t count)
{
    struct SKey {
        std::uint64_t high;
        std::uint64_t low;
        std::uint32_t index;
    };
    SKey* keys = static_cast<SKey*>(::operator new(sizeof(SKey) * count, std::nothrow));
    if (!keys)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = items[i].Name();
        char head[16] = {};
        if (!name.empty())
            std::memcpy(head, name.data(), name.size() < 16 ? name.size() : 16);
        keys[i] = SKey{LoadBigEndian64(head), LoadBigEndian64(head + 8), static_cast<std::uint32_t>(i)};
    }
    std::stable_sort(keys, keys + count, [items](const SKey& a, const SKey& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return NameLess(items[a.index].Name(), items[b.index].Name());
    });
    for (std::size_t i = 0; i < count; ++i)
        order[i] = keys[i].index;
    ::operator delete(keys);
    return true;
}

// Joins items with unique names and incoming ones: what is present stays,
// then the earliest of each new name; the rest go to drop. The incoming items
// are left moved from. False (nothing changed, incoming untouched) when out
// of memory.
template <typename T, typename Drop>
bool MergeByName(CArenaArray<T>& target, T* incoming, std::size_t incomingCount, CDefArena* arena, Drop drop)
{
    if (incomingCount == 0)
        return true;
    CArenaArray<T> merged;
    if (!merged.Reserve(target.size() + incomingCount, arena))
        return false;
    // The incoming items in name order, equal names in their original order:
    // a few by insertion on the stack, more by a sort of their leading bytes.
    std::uint32_t fewOrder[kLinearNames];
    std::uint32_t* order = fewOrder;
    if (incomingCount <= kLinearNames) {
        for (std::uint32_t i = 0; i < incomingCount; ++i) {
            const std::string_view name = incoming[i].Name();
            std::uint32_t j = i;
            for (; j > 0 && NameLess(name, incoming[order[j - 1]].Name()); --j)
                order[j] = order[j - 1];
            order[j] = i;
        }
    } else {
        order = static_cast<std::uint32_t*>(::operator new(sizeof(std::uint32_t) * incomingCount, std::nothrow));
        if (!order)
            return false;
        if (!OrderByName(incoming, order, incomingCount)) {
            ::operator delete(order);
            return false;
        }
    }
    T* have = target.begin();
    T* const haveEnd = target.end();
    std::size_t next = 0;
    std::string_view last;
    bool any = false;
    while (have != haveEnd || next != incomingCount) {
        T* pick = have != haveEnd && (next == incomingCount || !NameLess(incoming[order[next]].Name(), have->Name()))
                      ? have++
                      : &incoming[order[next++]];
        if (any && NameEqual(pick->Name(), last)) {
            drop(*pick);
            continue;
        }
        merged.Emplace(std::move(*pick));
        last = merged[merged.size() - 1].Name();
        any = true;
    }
    if (order != fewOrder)
        ::operator delete(order);
    target.Swap(merged);
    return true;
}

} // namespace DefinitionBlock
