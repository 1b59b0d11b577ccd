#pragma once
// Intrusive reference counting: an object starts with one reference and
// deletes itself when the last one is released. The count is atomic, so
// holders on loader threads need no lock of their own.

#include <atomic>
#include <cstdint>
#include <utility>

class IRefCounted {
public:
    IRefCounted() = default;
    IRefCounted(const IRefCounted&) = delete;
    IRefCounted& operator=(const IRefCounted&) = delete;
    virtual ~IRefCounted() = default;

    // The new count.
    virtual std::int32_t AddRef() { return refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The new count; at 0 the object is deleted.
    virtual std::int32_t Release()
    {
        const std::int32_t count = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    std::int32_t GetRefCount() const { return refCount.load(std::memory_order_acquire); }

private:
    std::atomic<std::int32_t> refCount{1};
};

// Holds one reference. Construction from a pointer adds one; Adopt takes over
// the reference the caller already owns (a freshly created object's).
template <typename T>
class CSharedRef {
public:
    CSharedRef() = default;
    explicit CSharedRef(T* object) : object(object)
    {
        if (object)
            object->AddRef();
    }
    CSharedRef(const CSharedRef& other) : CSharedRef(other.object) {}
    CSharedRef(CSharedRef&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ~CSharedRef() { Reset(); }

    static CSharedRef Adopt(T* object)
    {
        CSharedRef reference;
        reference.object = object;
        return reference;
    }

    CSharedRef& operator=(const CSharedRef& other)
    {
        if (this != &other)
            CSharedRef(other).Swap(*this);
        return *this;
    }
    CSharedRef& operator=(CSharedRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            object = std::exchange(other.object, nullptr);
        }
        return *this;
    }

    void Reset()
    {
        if (object)
            std::exchange(object, nullptr)->Release();
    }
    void Swap(CSharedRef& other) noexcept { std::swap(object, other.object); }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T* object = nullptr;
};
