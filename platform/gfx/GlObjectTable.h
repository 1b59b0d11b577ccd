#pragma once
// The GL device's objects by id. Loader threads add objects while the render
// thread binds them, so a look-up takes no lock: slots sit in fixed chunks
// that never move, published with release stores. Only adding and removing
// take the table's own lock, and no draw does either. An id carries its
// slot and a generation, so an id given back and handed out again does not
// resolve to its successor. Used only inside platform/gfx.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>

namespace Platform::Gfx {

template <typename T>
class CGlObjectTable {
public:
    static constexpr std::uint32_t kSlotBits = 20; // up to about a million live objects of a kind
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr std::uint32_t kChunkBits = 10;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr std::uint32_t kChunkCount = 1u << (kSlotBits - kChunkBits);

    CGlObjectTable() = default;
    CGlObjectTable(const CGlObjectTable&) = delete;
    CGlObjectTable& operator=(const CGlObjectTable&) = delete;
    ~CGlObjectTable()
    {
        for (auto& chunk : chunks) {
            SSlot* slots = chunk.load(std::memory_order_relaxed);
            if (!slots)
                continue;
            for (std::uint32_t i = 0; i < kChunkSize; ++i)
                delete slots[i].object.load(std::memory_order_relaxed);
            delete[] slots;
        }
    }

    // Any thread. 0 when the table is full.
    std::uint32_t Add(std::unique_ptr<T> object)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::uint32_t slot = 0;
        if (!freeSlots.empty() && (freeSlots.size() > 64 || nextSlot > kSlotMask)) {
            // Reuse the oldest freed slot first, so a stale id waits long for a clash.
            slot = freeSlots.front();
            freeSlots.pop_front();
        } else if (nextSlot <= kSlotMask) {
            slot = nextSlot++;
        } else {
            return 0;
        }
        std::atomic<SSlot*>& chunk = chunks[slot >> kChunkBits];
        SSlot* slots = chunk.load(std::memory_order_relaxed);
        if (!slots) {
            slots = new (std::nothrow) SSlot[kChunkSize];
            if (!slots) {
                freeSlots.push_front(slot);
                return 0;
            }
            chunk.store(slots, std::memory_order_release);
        }
        SSlot& entry = slots[slot & (kChunkSize - 1)];
        const std::uint32_t generation = (entry.generation + 1) & ((1u << (32 - kSlotBits)) - 1);
        entry.generation = generation;
        const std::uint32_t id = (generation << kSlotBits) | slot;
        entry.id.store(id, std::memory_order_relaxed);
        entry.object.store(object.release(), std::memory_order_release);
        return id;
    }

    // Any thread, no lock: the object or null.
    T* Find(std::uint32_t id) const
    {
        const std::uint32_t slot = id & kSlotMask;
        if (slot == 0)
            return nullptr;
        const SSlot* slots = chunks[slot >> kChunkBits].load(std::memory_order_acquire);
        if (!slots)
            return nullptr;
        const SSlot& entry = slots[slot & (kChunkSize - 1)];
        T* object = entry.object.load(std::memory_order_acquire);
        return object && entry.id.load(std::memory_order_relaxed) == id ? object : nullptr;
    }

    // The thread that owns the object (the caller keeps to the device's rules).
    std::unique_ptr<T> Remove(std::uint32_t id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!Find(id))
            return nullptr;
        const std::uint32_t slot = id & kSlotMask;
        SSlot& entry = chunks[slot >> kChunkBits].load(std::memory_order_relaxed)[slot & (kChunkSize - 1)];
        std::unique_ptr<T> object(entry.object.exchange(nullptr, std::memory_order_acq_rel));
        entry.id.store(0, std::memory_order_relaxed);
        freeSlots.push_back(slot);
        return object;
    }

    // The owner thread, with no loader thread adding.
    template <typename F>
    void ForEach(F&& f)
    {
        for (std::uint32_t c = 0; c < kChunkCount; ++c) {
            SSlot* slots = chunks[c].load(std::memory_order_acquire);
            if (!slots)
                continue;
            for (std::uint32_t i = 0; i < kChunkSize; ++i) {
                if (T* object = slots[i].object.load(std::memory_order_acquire))
                    f(slots[i].id.load(std::memory_order_relaxed), *object);
            }
        }
    }

private:
    struct SSlot {
        std::atomic<T*> object{nullptr};
        std::atomic<std::uint32_t> id{0};
        std::uint32_t generation = 0; // guarded by the table lock
    };

    std::mutex mutex;
    std::uint32_t nextSlot = 1; // slot 0 stays empty: id 0 is None
    std::deque<std::uint32_t> freeSlots;
    std::atomic<SSlot*> chunks[kChunkCount] = {};
};

} // namespace Platform::Gfx
