#pragma once
// Weak handles. A handled object owns a small shared record that points back
// at it; handles share the record, and the object clears it when it dies, so
// every holder sees an empty handle from then on without being told.

#include "core/files/RefCounted.h"
#include "core/memory/MemoryManager.h"

#include <cstdint>

// Where records come from: the memory manager while it is ready, else the
// aligned heap. A record goes back to the allocator that made it, so swapping
// the source (null restores the default) never strands a live record.
IAllocator& GetHandleAllocator();
void SetHandleAllocator(IAllocator* allocator);

// The record keeps a plain count of its own in place of the base's atomic one:
// records never leave their thread (the server's or the main one), and handles
// are copied everywhere, so a copy must cost one plain increment.
class CHandleData final : public IRefCounted {
public:
    // Null when no block can be had. The count starts at 1, the object's own.
    static CHandleData* Create(void* object, std::int32_t category);

    std::int32_t AddRef() override { return ++count; }
    // The last release hands the block back to its allocator.
    std::int32_t Release() override
    {
        if (--count != 0)
            return count;
        Destroy();
        return 0;
    }
    // The record's own count (the base's stays at 1, unused).
    std::int32_t GetRefCount() const { return count; }

    void* GetObject() const { return object; }
    void SetObject(void* newObject) { object = newObject; }
    void Invalidate() { object = nullptr; }

private:
    CHandleData(void* object, IAllocator* allocator) : object(object), allocator(allocator) {}
    ~CHandleData() override = default;
    void Destroy();

    // First, so that it fills the base's tail: the record stays 32 bytes.
    std::int32_t count = 1;
    void* object;
    IAllocator* allocator;
};

template <typename T>
class CHandle {
public:
    CHandle() = default;
    // Shares the record (one more reference).
    explicit CHandle(CHandleData* data) : data(data) {}

    // Read again after anything that may have destroyed the object.
    T* Get() const
    {
        const CHandleData* record = data.Get();
        return record ? static_cast<T*>(record->GetObject()) : nullptr;
    }
    bool IsValid() const { return Get() != nullptr; }
    CHandleData* GetData() const { return data.Get(); }
    void Reset() { data.Reset(); }

    // Handles compare by record: a dead object's handle is not an empty one.
    bool operator==(const CHandle& other) const { return data.Get() == other.data.Get(); }
    // Against an object, by what the handle reaches now.
    bool operator==(const T* object) const { return Get() == object; }

private:
    CSharedRef<CHandleData> data;
};

template <typename T, std::int32_t Category = MEMCAT_CONTAINERS>
class CHandled {
public:
    CHandled() = default;
    // A copy is a different object: it starts without a record.
    CHandled(const CHandled&) {}
    CHandled& operator=(const CHandled&) { return *this; }
    virtual ~CHandled() { InvalidateHandles(); }

    // Empty when no record can be made; the next call tries again.
    CHandle<T> GetHandle()
    {
        CreateHandleData();
        return CHandle<T>(handleData);
    }

    void CreateHandleData()
    {
        if (!handleData)
            handleData = CHandleData::Create(static_cast<T*>(this), Category);
    }

    // Every outstanding handle becomes empty at once.
    void InvalidateHandles()
    {
        if (CHandleData* record = handleData) {
            handleData = nullptr;
            record->Invalidate();
            record->Release();
        }
    }

    // Takes over another object's record, which the caller has already pointed
    // at this object; handles of the current record go empty.
    void AdoptHandleData(CHandleData* record)
    {
        if (record == handleData)
            return;
        if (record)
            record->AddRef();
        InvalidateHandles();
        handleData = record;
    }

    CHandleData* GetHandleData() const { return handleData; }

private:
    CHandleData* handleData = nullptr;
};
