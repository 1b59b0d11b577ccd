#pragma once
// Named, file-backed resources kept by one manager per kind and addressed by
// integer handles (-1 for none). A manager loads a resource the first time its
// name is asked for, counts references through the resource's own count and
// deletes it at the last release. The lock is taken only while a loader thread
// or a video decoder may call in. IResourceManager, the interface through
// which code that also runs on the server reaches resources, is declared with
// the resource base below this library.

#include "core/Threads.h"
#include "core/WorkerPool.h"
#include "core/files/Resource.h"
#include "core/memory/MemoryManager.h"

#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// A name in the canonical path form (letters lowered, '\' to '/'), whole:
// lookups and registrations agree on every name, however long. Short names
// stay in a buffer on the stack.
class CNormalisedName {
public:
    explicit CNormalisedName(const char* name);
    CNormalisedName(const CNormalisedName&) = delete;
    CNormalisedName& operator=(const CNormalisedName&) = delete;
    std::string_view View() const { return view; }

private:
    char buffer[256];
    std::string longName;
    std::string_view view;
};

struct SResourceKey {
    std::string name;
    std::int32_t param = 0;
};

struct SResourceKeyView {
    std::string_view name;
    std::int32_t param = 0;
};

// Name bytes first, then param.
struct SResourceKeyLess {
    using is_transparent = void;
    template <typename A, typename B> bool operator()(const A& a, const B& b) const
    {
        const int order = std::string_view(a.name).compare(std::string_view(b.name));
        return order < 0 || (order == 0 && a.param < b.param);
    }
};

template <typename T, int N> class CResourceManager : public IResourceManager {
public:
    static constexpr int kResourceType = N;

    CResourceManager() = default;
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;
    virtual ~CResourceManager() { CResourceManager::Shutdown(); }

    std::int32_t Acquire(const char* name, std::int32_t param) override;
    std::int32_t Acquire(const char* name) override { return Acquire(name, 0); }
    std::int32_t Find(const char* name, std::int32_t param) override;
    std::int32_t Find(const char* name) override { return Find(name, 0); }
    std::int32_t AddRef(std::int32_t handle) override;
    std::int32_t Release(std::int32_t handle) override;
    IManagedResource* Get(std::int32_t handle) override { return GetResource(handle); }

    virtual bool Init();
    // Forgets every resource without releasing it: owners release first.
    virtual void Shutdown();
    // A new, unloaded resource with count 1 and the param, or null.
    virtual T* CreateResource(int param) = 0;

    T* GetResource(int handle);

    // Building blocks for derived managers; no lock taken.
    int FindHandle(const char* name, int param) const;
    // Registers a loaded resource under its own name and param.
    int AddResource(T* resource);
    int ReleaseHandle(int handle);

    bool IsInitialised() const { return initialised; }
    // Table walk for derived managers; free entries give null.
    std::size_t GetTableSize() const { return slots.size(); }
    T* GetSlotResource(std::size_t index) const { return index < slots.size() ? slots[index].resource : nullptr; }

protected:
    // The manager's lock when this call needs it, decided once per call.
    CCriticalSection* LockForCall() const { return IsResourceLockingNeeded() ? lock : nullptr; }

private:
    struct SResourceSlot {
        std::int32_t nextFree = -1;
        T* resource = nullptr;
    };

    bool IsLive(int handle) const
    {
        return handle >= 0 && static_cast<std::size_t>(handle) < slots.size() && slots[handle].resource;
    }

    std::vector<SResourceSlot, CContainerAllocator<SResourceSlot>> slots;
    CCriticalSection* lock = nullptr;
    bool initialised = false;
    std::map<SResourceKey, std::int32_t, SResourceKeyLess, CContainerAllocator<std::pair<const SResourceKey, std::int32_t>>>
        names;
    std::int32_t firstFree = -1;
};

template <typename T, int N> std::int32_t CResourceManager<T, N>::Acquire(const char* name, std::int32_t param)
{
    if (!name)
        return -1;
    CScopedLock guard(LockForCall());
    const int found = FindHandle(name, param);
    if (found >= 0) {
        slots[found].resource->AddRef();
        return found;
    }
    T* resource = CreateResource(param);
    if (!resource)
        return -1;
    if (!resource->LoadFromPath(name) || !resource->IsReady()) {
        resource->Release();
        return -1;
    }
    return AddResource(resource);
}

template <typename T, int N> std::int32_t CResourceManager<T, N>::Find(const char* name, std::int32_t param)
{
    if (!name)
        return -1;
    CScopedLock guard(LockForCall());
    return FindHandle(name, param);
}

template <typename T, int N> std::int32_t CResourceManager<T, N>::AddRef(std::int32_t handle)
{
    CScopedLock guard(LockForCall());
    return IsLive(handle) ? slots[handle].resource->AddRef() : 0;
}

template <typename T, int N> std::int32_t CResourceManager<T, N>::Release(std::int32_t handle)
{
    CScopedLock guard(LockForCall());
    return ReleaseHandle(handle);
}

template <typename T, int N> T* CResourceManager<T, N>::GetResource(int handle)
{
    CScopedLock guard(LockForCall());
    return IsLive(handle) ? slots[handle].resource : nullptr;
}

template <typename T, int N> int CResourceManager<T, N>::FindHandle(const char* name, int param) const
{
    if (!name)
        return -1;
    const CNormalisedName normalised(name);
    auto at = names.find(SResourceKeyView{normalised.View(), param});
    return at == names.end() ? -1 : at->second;
}

template <typename T, int N> int CResourceManager<T, N>::AddResource(T* resource)
{
    if (!resource)
        return -1;
    const CNormalisedName normalised(resource->GetName().c_str());
    std::int32_t handle;
    if (firstFree != -1) {
        handle = firstFree;
        firstFree = slots[handle].nextFree;
        slots[handle].nextFree = -1;
        slots[handle].resource = resource;
    } else {
        handle = static_cast<std::int32_t>(slots.size());
        slots.push_back(SResourceSlot{-1, resource});
    }
    const SResourceKeyView key{normalised.View(), resource->GetParam()};
    if (names.find(key) == names.end())
        names.emplace(SResourceKey{std::string(key.name), key.param}, handle);
    return handle;
}

template <typename T, int N> int CResourceManager<T, N>::ReleaseHandle(int handle)
{
    // A freed entry counts as outside the table: its resource is gone.
    if (!IsLive(handle))
        return 0;
    T* resource = slots[handle].resource;
    if (resource->GetRefCount() == 1) {
        const CNormalisedName normalised(resource->GetName().c_str());
        auto at = names.find(SResourceKeyView{normalised.View(), resource->GetParam()});
        if (at != names.end() && at->second == handle)
            names.erase(at);
        slots[handle].resource = nullptr;
        slots[handle].nextFree = firstFree;
        firstFree = handle;
    }
    return resource->Release();
}

template <typename T, int N> bool CResourceManager<T, N>::Init()
{
    initialised = true;
    lock = CCriticalSection::Create();
    initialised = lock != nullptr;
    if (!initialised) {
        Shutdown();
        return false;
    }
    return true;
}

template <typename T, int N> void CResourceManager<T, N>::Shutdown()
{
    names.clear();
    slots.clear();
    firstFree = -1;
    CCriticalSection::Destroy(lock);
    lock = nullptr;
    initialised = false;
}
