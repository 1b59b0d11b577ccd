/*
 * Loads one compiled resource from the pack archives into memory and checks it against a table of
 * known kinds. LoadFromPath opens the file, LoadFromFile reads the header and the data, and the
 * subclass's Parse then works on the block that SetData put under the stream. A load ends either
 * complete or with the data released. Instances never touch the data: they hold an id and pass
 * their references on to the manager.
 */
#include "core/files/Resource.h"

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "core/files/FileSystem.h"

#include <cstring>

namespace {

struct SResourceKindInfo {
    const char* tag;
    const char* name;
    std::uint32_t version;
    int memoryCategory;
};

// Indexed by the kind number, so the rows must keep the order of EResourceKind. A kind without a
// row would get a zero-filled one, whose null tag would reach the memcmp in IsResourceHeaderValid.
constexpr SResourceKindInfo kKinds[kResourceKindCount] = {
    {"LUA ", "LUA", 1, 0},
    {"TEXT", "TEXTURE 2D", 1, 2},
    {"FONT", "FONT", 1, 10},
    {"SND ", "SOUND FX", 1, 9},
    {"OGG ", "SOUND OGG", 1, 9},
    {"SNDB", "SOUND BANK", 1, 0},
    {"LVEL", "LEVEL", 2, 0},
    {"BGND", "BACKGROUND", 2, 0},
    {"SANI", "SPRITE ANIM", 1, 12},
    {"SANG", "SPRITE ANIM GRAPH", 1, 0},
    {"STRK", "SPRITE ANIM TRACKS", 1, 16},
    {"PALT", "PALETTE", 1, 2},
    {"VSHD", "VERTEX SHADER", 1, 13},
    {"PSHD", "PIXEL SHADER", 1, 13},
    {"PSYS", "PARTICLE SYSTEM", 1, 14},
    {"MDEL", "MODEL", 2, 0},
    {"MESH", "MESH", 1, 0},
    {"MMAT", "MULTI MATERIAL", 2, 0},
    {"ANIM", "ANIM", 1, 19},
    {"ANIG", "ANIM_GRAPH", 1, 0},
    {"VTXB", "VERTEX_BUFFER", 1, 20},
    {"IDXB", "INDEX_BUFFER", 1, 21},
    {"DCAL", "DECAL", 1, 0},
    {"RAYF", "RAY", 1, 0},
    {"GUIF", "GUI", 1, 0},
    {"DBRS", "DEBRIS", 1, 0},
};

const SResourceKindInfo* FindKind(std::int32_t kind)
{
    return kind >= 0 && kind < kResourceKindCount ? &kKinds[kind] : nullptr;
}

} // namespace

const char* GetResourceKindTag(std::int32_t kind)
{
    const SResourceKindInfo* info = FindKind(kind);
    return info ? info->tag : nullptr;
}

const char* GetResourceKindName(std::int32_t kind)
{
    const SResourceKindInfo* info = FindKind(kind);
    return info ? info->name : nullptr;
}

std::uint32_t GetResourceKindVersion(std::int32_t kind)
{
    const SResourceKindInfo* info = FindKind(kind);
    return info ? info->version : 0;
}

int GetResourceMemoryTag(std::int32_t kind)
{
    const SResourceKindInfo* info = FindKind(kind);
    return info ? info->memoryCategory : 0;
}

bool IsResourceHeaderValid(const void* header, std::int32_t kind)
{
    const SResourceKindInfo* info = FindKind(kind);
    if (!header || !info)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(header);
    return std::memcmp(bytes, "RSRC", 4) == 0 && std::memcmp(bytes + 4, info->tag, 4) == 0 &&
           ReadLittleEndian32(bytes + 8) == info->version;
}

// A virtual call from a destructor runs this class's version, so a subclass's override of
// ReleaseData is not reached here.
IResource::~IResource() { ReleaseData(); }

bool IResource::LoadFromPath(const char* path) { return LoadFromPacked(path, nullptr); }

bool IResource::LoadFromPacked(const char* path, std::string* name)
{
    CFileSystem* fileSystem = GetFileSystem();
    IFile* file = fileSystem ? fileSystem->OpenPacked(path) : nullptr;
    if (!file)
        return false;
    if (name)
        *name = path;
    const bool result = LoadFromFile(file);
    CloseFile(file);
    return result;
}

bool IResource::LoadFromFile(IFile* file)
{
    const std::int32_t kind = GetKind();
    // Done even when file is null, so a failed load does not leave the previous content behind.
    ReleaseData();
    if (!file)
        return false;
    unsigned char header[kResourceHeaderBytes];
    if (file->Read(header, kResourceHeaderBytes) == kResourceHeaderBytes) {
        headerWord = ReadLittleEndian32(header + 16);
        const std::uint32_t size = ReadLittleEndian32(header + 12);
        // The data must really be there: a size beyond the file fails the
        // load before anything is allocated.
        const std::uint32_t fileSize = file->GetSize();
        // Counted from the read position, now behind the header: in a 100-byte file read from its
        // start 68 bytes remain, so a stated size of 69 fails.
        const std::uint32_t available = file->Tell() <= fileSize ? fileSize - file->Tell() : 0;
        if (IsResourceHeaderValid(header, kind) && size > 0 && size <= available) {
            void* block = FileAlloc(size, GetResourceMemoryTag(kind));
            if (block) {
                // Handing over the block before reading makes the resource its owner, so the
                // ReleaseData below frees it when the read or Parse fails.
                SetData(block, size);
                if (file->Read(block, size) == size && Parse()) {
                    loaded = true;
                    return true;
                }
            }
        }
    }
    ReleaseData();
    return false;
}

void IResource::ReleaseData()
{
    FileFree(data);
    data = nullptr;
    dataSize = 0;
    stream.Close();
    loaded = false;
}

// The block must not be the current one, which is freed first. The loaded flag is left alone;
// LoadFromFile sets it after Parse.
void IResource::SetData(void* block, std::uint32_t size)
{
    FileFree(data);
    stream.Close();
    data = static_cast<unsigned char*>(block);
    dataSize = data ? size : 0;
    stream.Open(data, dataSize);
}

bool IManagedResource::LoadFromPath(const char* path) { return LoadFromPacked(path, &name); }

IResourceInstance::~IResourceInstance() { ReleaseResource(); }

bool IResourceInstance::SetResource(std::int32_t id)
{
    ReleaseResource();
    resourceId = id;
    // Bound means only that an id was given: it is true without a manager too, and the result of
    // AddRef is not looked at.
    bound = id != -1;
    if (bound && manager)
        manager->AddRef(id);
    return bound;
}

void IResourceInstance::ReleaseResource()
{
    if (resourceId != -1 && manager)
        manager->Release(resourceId);
    // Clearing the id makes a second release do nothing, so the destructor can follow an explicit
    // call.
    resourceId = -1;
    bound = false;
}
