/*
 * Routes file requests to the mounted archives or the disk, and holds the one global file system
 * object. Init sets the save folder as base path, clears stale saves and then mounts archives;
 * Shutdown undoes this and can be repeated. LoadFile builds on OpenPacked and OpenDisk and takes
 * its memory from FileAlloc, which uses the memory manager when there is one and the aligned heap
 * otherwise. Save operations are passed on to CSaveStorage with the base path, and the timer
 * restarts when a write or delete has started.
 */
#include "core/files/FileSystem.h"

#include "core/files/SaveStorage.h"

#include "core/files/File.h"
#include "core/files/PackArchive.h"
#include "core/files/PackedFile.h"
#include "core/memory/MemoryManager.h"
#include "platform/Paths.h"

#include <cstring>
#include <new>

const char* const kPackExtension = "pak";
const char* const kSaveGameFileName = "savegame.dat";
const char* const kSaveConfigFileName = "dconfig.dat";
const char* const kDataLinuxFolder = "DataLinux/";
const char* const kDataPlatformFolder = "DataPC/";
const char* const kDataCommonFolder = "DataCommon/";

const char* GetDataPlatformFolder() { return kDataPlatformFolder; }
const char* GetDataCommonFolder() { return kDataCommonFolder; }

std::string GetSaveFolder() { return Platform::GetUserDataFolder(); }

namespace {

CFileSystem* fileSystem = nullptr;
unsigned char* fileSystemFlag = nullptr;

bool IsPathBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The path without surrounding blanks; false when it is longer than any entry path.
bool TrimCopy(const char* source, std::string& destination)
{
    const char* first = source;
    // Both scans stop at the bounds of the text, so a path of blanks alone gives an empty string
    // and still returns true.
    while (*first && IsPathBlank(*first))
        ++first;
    const char* last = first + std::strlen(first);
    while (last > first && IsPathBlank(last[-1]))
        --last;
    // The limit applies to what is left after trimming, so 255 characters with blanks around them
    // still fit.
    if (static_cast<std::size_t>(last - first) > CFileSystem::kMaxPathLength)
        return false;
    destination.assign(first, last);
    return true;
}

} // namespace

CFileSystem::CFileSystem() = default;

CFileSystem::~CFileSystem() { Shutdown(); }

bool CFileSystem::Init(std::uint32_t dataVersion)
{
    // Starting from an empty state lets Init be called again without mounting the same archives
    // twice.
    Shutdown();
    SetBasePath(GetSaveFolder());
    CSaveStorage::RemoveStaleTemporaries(basePath);
    // The archives are looked up under dataRoot, so SetDataRoot has to be called before this point
    // to have an effect on mounting.
    FindPackArchives(this, dataVersion);
    ok = true;
    return true;
}

void CFileSystem::Shutdown()
{
    // A save operation still running would write into a torn-down file system.
    CSaveStorage::WaitForStorage();
    // Drops the mount references only; an archive that a packed file still refers to is destroyed
    // when that file lets go.
    UnmountAll();
    {
        std::lock_guard<std::mutex> guard(poolMutex);
        decompressors.Reset();
    }
    ok = false;
}

void CFileSystem::SetBasePath(const std::string& folder)
{
    basePath = folder;
    // "save" becomes "save/". An empty folder stays empty, since a lone '/' would turn it into the
    // root of the disk.
    if (!basePath.empty() && basePath.back() != '/')
        basePath.push_back('/');
}

void CFileSystem::SetDataRoot(const std::string& folder)
{
    dataRoot = folder;
    if (!dataRoot.empty() && dataRoot.back() != '/')
        dataRoot.push_back('/');
}

IFile* CFileSystem::OpenPacked(const char* path)
{
    std::string trimmed;
    if (!path || !TrimCopy(path, trimmed))
        return nullptr;
    // Searching from the back lets a later mount override an earlier one. The first archive that
    // contains the path decides: if opening fails there, the result is null and older archives are
    // not tried.
    for (auto it = archives.rbegin(); it != archives.rend(); ++it) {
        if ((*it)->Contains(trimmed.c_str()))
            return (*it)->OpenFile(trimmed.c_str());
    }
    return nullptr;
}

IFile* CFileSystem::OpenDisk(const char* path)
{
    if (!path)
        return nullptr;
    CFile* file = new (std::nothrow) CFile(this);
    // The caller owns a file that opened; one that did not is deleted here, so callers need to
    // check for null and nothing else.
    if (file && !file->Open(path)) {
        delete file;
        file = nullptr;
    }
    return file;
}

bool CFileSystem::IsInPack(const char* path) const
{
    if (!path)
        return false;
    // The search order does not matter here, because the answer is the same whichever archive
    // holds the path.
    for (const CPackArchive* archive : archives) {
        if (archive->Contains(path))
            return true;
    }
    return false;
}

bool CFileSystem::DiskFileExists(const char* path)
{
    // Existence is tested by opening, so a file that is there but cannot be opened counts as
    // missing.
    CFile file(this);
    return file.Open(path);
}

void* CFileSystem::LoadFile(const char* path, int memoryCategory, std::uint32_t* outSize, bool diskOnly)
{
    // Set first so that every failure path below leaves the size at 0.
    if (outSize)
        *outSize = 0;
    IFile* file = diskOnly ? OpenDisk(path) : OpenPacked(path);
    if (!file)
        return nullptr;
    const std::uint32_t size = file->GetSize();
    // Rounds up to a multiple of 32: 33 + 31 = 64 stays 64, while 32 + 31 = 63 drops to 32. The
    // sum is 64 bits wide, so a size near 4 GB cannot wrap to a small block; FileAlloc refuses it
    // instead. Size 0 gives 0, which FileAlloc also refuses, so an empty file loads as null.
    const std::uint64_t padded = (static_cast<std::uint64_t>(size) + 31u) & ~std::uint64_t{31};
    auto* buffer = static_cast<unsigned char*>(FileAlloc(padded, memoryCategory));
    // A short read (a truncated file, a broken zlib stream) is a failure, not
    // a buffer with an undefined tail.
    if (buffer && file->Read(buffer, size) != size) {
        FileFree(buffer);
        buffer = nullptr;
    }
    // Closed on success and failure alike, before the buffer is checked, so no path leaks the
    // file.
    CloseFile(file);
    if (!buffer)
        return nullptr;
    std::memset(buffer + size, 0, static_cast<std::size_t>(padded - size));
    if (outSize)
        *outSize = size;
    return buffer;
}

bool CFileSystem::StartSaveLoad(std::int32_t userWord, void* buffer, std::uint32_t capacity)
{
    return CSaveStorage::StartSaveLoad(basePath, userWord, buffer, capacity);
}

bool CFileSystem::StartSaveWrite(std::int32_t userWord, const void* data, std::uint32_t size)
{
    // A request that is turned down leaves the timer running, since nothing was started.
    if (!CSaveStorage::StartSaveWrite(basePath, userWord, data, size))
        return false;
    ResetStorageTimer();
    return true;
}

bool CFileSystem::StartSaveDelete(std::int32_t userWord)
{
    if (!CSaveStorage::StartSaveDelete(basePath, userWord))
        return false;
    ResetStorageTimer();
    return true;
}

bool CFileSystem::IsStorageIdle() const { return CSaveStorage::IsStorageIdle(); }

std::int32_t CFileSystem::GetStorageStatus() const { return CSaveStorage::GetStorageStatus(); }

std::uint32_t CFileSystem::GetLoadedSaveSize() const { return CSaveStorage::GetLoadedSaveSize(); }

void CFileSystem::WaitForStorage() const { CSaveStorage::WaitForStorage(); }

void CFileSystem::Update(float dt) { storageTimer += dt; }

void CFileSystem::AddArchive(CPackArchive* archive)
{
    // The list takes over the caller's reference without adding one; UnmountAll releases it.
    if (archive)
        archives.push_back(archive);
}

void CFileSystem::UnmountAll()
{
    for (CPackArchive* archive : archives)
        archive->Release();
    archives.clear();
}

const CPackArchive* CFileSystem::GetArchive(std::size_t index) const
{
    return index < archives.size() ? archives[index] : nullptr;
}

CSharedRef<CDecompressorPool> CFileSystem::GetDecompressorPool()
{
    // Checking and creating under one lock makes threads that ask at the same moment share a
    // single pool. If the allocation fails the reference stays empty, and the next call tries
    // again.
    std::lock_guard<std::mutex> guard(poolMutex);
    if (!decompressors)
        decompressors = CSharedRef<CDecompressorPool>::Adopt(new (std::nothrow) CDecompressorPool());
    return decompressors;
}

std::size_t CFileSystem::GetDecompressorCount() const
{
    std::lock_guard<std::mutex> guard(poolMutex);
    return decompressors ? decompressors->GetCount() : 0;
}

void* FileAlloc(std::uint64_t size, std::int32_t category)
{
    // Tested at 64 bits, before the cast below could cut a larger size down to a small one.
    if (size == 0 || size > 0xFFFFFFFFull)
        return nullptr;
    if (CMemoryManager* manager = GetMemoryManager())
        return manager->Alloc(static_cast<std::uint32_t>(size), category);
    return AlignedMalloc(static_cast<std::size_t>(size));
}

void FileFree(void* block)
{
    if (!block)
        return;
    // Nothing records where a block came from: the choice depends on whether a manager exists now,
    // just as it did in FileAlloc at the time of the allocation.
    if (CMemoryManager* manager = GetMemoryManager())
        manager->Free(block);
    else
        AlignedFree(block);
}

bool CreateFileSystem(std::uint32_t dataVersion)
{
    // Any earlier file system goes first, so pointers from an older GetFileSystem call are no
    // longer valid after this.
    DestroyFileSystem();
    fileSystem = new (std::nothrow) CFileSystem();
    if (!fileSystem)
        return false;
    if (!fileSystem->Init(dataVersion)) {
        delete fileSystem;
        fileSystem = nullptr;
        return false;
    }
    return true;
}

void DestroyFileSystem()
{
    if (!fileSystem)
        return;
    // Runs while the global pointer is still set, so GetFileSystem keeps answering during the
    // teardown. The destructor calls Shutdown again and finds nothing left to release.
    fileSystem->Shutdown();
    delete fileSystem;
    fileSystem = nullptr;
}

CFileSystem* GetFileSystem() { return fileSystem; }

bool InitFileSystemPlatform() { return true; }

void ShutdownFileSystemPlatform() {}

bool CreateFileSystemFlag()
{
    DestroyFileSystemFlag();
    fileSystemFlag = new (std::nothrow) unsigned char(1);
    return fileSystemFlag != nullptr;
}

void DestroyFileSystemFlag()
{
    if (fileSystemFlag)
        *fileSystemFlag = 0;
    delete fileSystemFlag;
    fileSystemFlag = nullptr;
}
