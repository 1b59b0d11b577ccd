#pragma once
// Temporary stand-ins for services that other folders are still building: the
// reference-counted base and the managed-resource base (core/files), the
// whole-file loader of the file system, and the resource-lock switch of the
// worker pool. Each goes away when the real one lands.

#include <atomic>
#include <cstdint>
#include <string>

// Intrusive reference count: 1 after construction, deletes itself at 0.
class IRefCounted {
public:
    IRefCounted() = default;
    IRefCounted(const IRefCounted&) = delete;
    IRefCounted& operator=(const IRefCounted&) = delete;
    virtual ~IRefCounted() = default;

    virtual int AddRef() { return refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    virtual int Release()
    {
        const int count = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    int GetRefCount() const { return refCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int> refCount{1};
};

// A resource kept by a resource manager: loads itself from a path, remembers
// the name it was loaded by and the param it was created with.
class IManagedResource : public IRefCounted {
public:
    explicit IManagedResource(int param) : param(param) {}

    // Records the name, then loads.
    virtual bool LoadFromPath(const char* path)
    {
        name = path ? path : "";
        return Load();
    }
    virtual bool IsReady() const { return true; }

    const std::string& GetName() const { return name; }
    void SetName(const char* newName) { name = newName ? newName : ""; }
    int GetParam() const { return param; }

protected:
    virtual bool Load() = 0;

private:
    std::string name;
    int param;
};

namespace DefinitionBlock {

// Reads a whole file into a new[] block (caller delete[]s). Relative paths are
// taken from the working folder; blanks around the path are trimmed the way
// the pack look-up does. An empty or unreadable file gives false.
bool LoadWholeFileStandin(const char* path, char*& data, std::uint64_t& size);
// Folder (with a trailing '/') that relative paths are read from; empty: the working folder.
void SetStandinDataRoot(const std::string& root);

} // namespace DefinitionBlock

// True while a loader thread or a video decoder may reach the resource managers.
bool IsResourceLockingNeeded();
void BeginBackgroundLoading();
void EndBackgroundLoading();
