#pragma once
// The base of every loadable asset: a reference-counted object that loads one
// compiled file ("RSRC" header + data) and parses the data in place through a
// memory stream. Also the base of managed resources and of the per-user
// instances that hold a managed resource by id.

#include "core/files/RefCounted.h"
#include "core/files/StreamIn.h"

#include <cstdint>
#include <string>

class IFile;

// The compiled-resource kinds; the number doubles as the type number of the
// kind's resource manager.
enum EResourceKind : std::int32_t {
    kResourceLua = 0,
    kResourceTexture2D = 1,
    kResourceFont = 2,
    kResourceSoundFX = 3,
    kResourceSoundOgg = 4,
    kResourceSoundBank = 5,
    kResourceLevel = 6,
    kResourceBackground = 7,
    kResourceSpriteAnim = 8,
    kResourceSpriteAnimGraph = 9,
    kResourceSpriteAnimTracks = 10,
    kResourcePalette = 11,
    kResourceVertexShader = 12,
    kResourcePixelShader = 13,
    kResourceParticleSystem = 14,
    kResourceModel = 15,
    kResourceMesh = 16,
    kResourceMultiMaterial = 17,
    kResourceAnim = 18,
    kResourceAnimGraph = 19,
    kResourceVertexBuffer = 20,
    kResourceIndexBuffer = 21,
    kResourceDecal = 22,
    kResourceRay = 23,
    kResourceGui = 24,
    kResourceDebris = 25,
    kResourceKindCount = 26,
};

constexpr std::uint32_t kResourceHeaderBytes = 32;

// Tables by kind number; null / 0 / 0 for a number outside them.
const char* GetResourceKindTag(std::int32_t kind);     // four characters, e.g. "MDEL"
const char* GetResourceKindName(std::int32_t kind);    // e.g. "MODEL"
std::uint32_t GetResourceKindVersion(std::int32_t kind);
int GetResourceMemoryTag(std::int32_t kind);

// The header is at least 32 bytes: magic "RSRC", the kind's tag and version.
bool IsResourceHeaderValid(const void* header, std::int32_t kind);

class IResource : public IRefCounted {
public:
    IResource() = default;
    ~IResource() override;

    // Opens the path from the pack archives only.
    virtual bool LoadFromPath(const char* path);
    virtual bool LoadFromFile(IFile* file);
    virtual std::int32_t GetKind() const = 0;
    virtual void ReleaseData();
    virtual bool Parse() = 0;

    // The stream over the data while one is open, else null.
    CStreamInMem* GetStream() { return stream.IsOpen() ? &stream : nullptr; }
    // Frees the current data and takes ownership of the block (global allocator).
    void SetData(void* block, std::uint32_t size);
    const unsigned char* GetData() const { return data; }
    std::uint32_t GetDataSize() const { return dataSize; }
    bool IsLoaded() const { return loaded; }
    // The fifth word of the file's header; its meaning belongs to the kind.
    std::uint32_t GetHeaderWord() const { return headerWord; }

protected:
    // Opens the path from the archives and loads it; name (if given) receives
    // the path once the file opened.
    bool LoadFromPacked(const char* path, std::string* name);

private:
    bool loaded = false;
    unsigned char* data = nullptr;
    std::uint32_t dataSize = 0;
    CStreamInMem stream;
    std::uint32_t headerWord = 0;
};

class IManagedResource;

// What instances and managed resources need of a resource manager; the
// managers implement it above this library.
class IResourceManager {
public:
    virtual std::int32_t Acquire(const char* name, std::int32_t param) = 0;
    virtual std::int32_t Acquire(const char* name) = 0;
    virtual std::int32_t Find(const char* name, std::int32_t param) = 0;
    virtual std::int32_t Find(const char* name) = 0;
    virtual std::int32_t AddRef(std::int32_t handle) = 0;
    virtual std::int32_t Release(std::int32_t handle) = 0;
    virtual IManagedResource* Get(std::int32_t handle) = 0;

protected:
    ~IResourceManager() = default;
};

// A resource kept by a manager: remembers the name it was loaded by and the
// param it was requested with.
class IManagedResource : public IResource {
public:
    explicit IManagedResource(std::int32_t param = 0, IResourceManager* manager = nullptr)
        : manager(manager), param(param)
    {
    }

    // Keeps the path as the name once the file opened, then loads.
    bool LoadFromPath(const char* path) override;
    virtual bool IsReady() const { return true; }

    const std::string& GetName() const { return name; }
    void SetName(const char* newName) { name = newName ? newName : ""; }
    std::int32_t GetParam() const { return param; }
    IResourceManager* GetManager() const { return manager; }
    void SetManager(IResourceManager* newManager) { manager = newManager; }

private:
    IResourceManager* manager;
    std::string name;
    std::int32_t param;
};

// One user's hold on a managed resource by id (-1 for none).
class IResourceInstance : public IRefCounted {
public:
    explicit IResourceInstance(IResourceManager* manager) : manager(manager) {}
    ~IResourceInstance() override;

    // Drops the old id, then holds a reference to the new one; gives whether it is bound.
    virtual bool SetResource(std::int32_t id);
    virtual void ReleaseResource();

    bool IsBound() const { return bound; }
    std::int32_t GetResourceId() const { return resourceId; }
    IResourceManager* GetManager() const { return manager; }

private:
    bool bound = false;
    IResourceManager* manager;
    std::int32_t resourceId = -1;
};
