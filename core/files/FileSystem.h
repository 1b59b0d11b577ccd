#pragma once
// The program-wide file system: opens data files from the mounted pack
// archives or from the disk, loads whole files for the parsers, and owns the
// decompression contexts of the packed files.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/files/RefCounted.h"

class CDecompressorPool;
class CPackArchive;
class IFile;

// Fixed names shared by the file system, the archives and the save storage.
extern const char* const kPackExtension;       // "pak"
extern const char* const kSaveGameFileName;    // "savegame.dat"
extern const char* const kSaveConfigFileName;  // "dconfig.dat"
extern const char* const kDataLinuxFolder;     // "DataLinux/"
extern const char* const kDataPlatformFolder;  // "DataPC/"
extern const char* const kDataCommonFolder;    // "DataCommon/"

const char* GetDataPlatformFolder();
const char* GetDataCommonFolder();

// The user's save folder with a trailing '/', created when missing; empty when
// it cannot be made.
std::string GetSaveFolder();

class CFileSystem {
public:
    static constexpr std::uint32_t kDataVersion = 94;
    static constexpr std::size_t kMaxPathLength = 255;

    CFileSystem();
    ~CFileSystem();
    CFileSystem(const CFileSystem&) = delete;
    CFileSystem& operator=(const CFileSystem&) = delete;

    // Sets the save folder as the base path, removes temporary saves a crash
    // left there, and mounts the archives of the data root. Archives that
    // fail are skipped; none at all is fine.
    bool Init(std::uint32_t dataVersion);
    // Unmounts the archives and lets go of the decompression contexts. A
    // packed file still open keeps its archive and its context alive and stays
    // readable until it is closed.
    void Shutdown();
    bool IsOk() const { return ok; }

    // The first root of every disk look-up (the save folder after Init).
    void SetBasePath(const std::string& folder);
    const std::string& GetBasePath() const { return basePath; }
    // Where "DataLinux/", "DataPC/" and "DataCommon/" live; empty means the
    // working folder. A '/' is added when missing. Kept across Init.
    void SetDataRoot(const std::string& folder);
    const std::string& GetDataRoot() const { return dataRoot; }

    // From the archives only, the last mounted first; blanks around the path
    // (space, tab, CR, LF) are ignored.
    IFile* OpenPacked(const char* path);
    // From the disk search order only.
    IFile* OpenDisk(const char* path);
    bool IsInPack(const char* path) const;
    bool HasPackedFile(const char* path) const { return IsInPack(path); }
    bool DiskFileExists(const char* path);

    // Loads a whole file into a block of the size raised to a multiple of 32
    // (the tail is zeroed). Null with size 0 when the file is missing, empty,
    // or did not deliver all its bytes. Free the block with FreeFileBuffer.
    void* LoadFile(const char* path, int memoryCategory, std::uint32_t* outSize, bool diskOnly);

    // Save storage: "savegame.dat" in the base folder, each operation on a
    // short thread of its own (CSaveStorage holds the process-wide state; at
    // most one operation runs). A started write or delete resets the storage
    // timer. With no base folder every operation fails with status 3.
    bool StartSaveLoad(std::int32_t userWord, void* buffer, std::uint32_t capacity);
    bool StartSaveWrite(std::int32_t userWord, const void* data, std::uint32_t size);
    bool StartSaveDelete(std::int32_t userWord);
    bool IsStorageIdle() const;
    bool IsStorageBusy() const { return !IsStorageIdle(); }
    std::int32_t GetStorageStatus() const;
    std::uint32_t GetLoadedSaveSize() const;
    void WaitForStorage() const;

    void Update(float dt);
    // Seconds since the save storage last started a write or a delete.
    float GetStorageTimer() const { return storageTimer; }
    void ResetStorageTimer() { storageTimer = 0.0f; }

    // Mounting, used by FindPackArchives; the list only changes during Init
    // and Shutdown.
    void AddArchive(CPackArchive* archive);
    void UnmountAll();
    std::size_t GetArchiveCount() const { return archives.size(); }
    const CPackArchive* GetArchive(std::size_t index) const;

    // The pool the packed files take their decompression contexts from; it
    // grows on demand and reuses what is given back. Made when first asked for.
    CSharedRef<CDecompressorPool> GetDecompressorPool();
    std::size_t GetDecompressorCount() const;

private:

    bool ok = false;
    std::string basePath;
    std::string dataRoot;
    std::vector<CPackArchive*> archives;
    CSharedRef<CDecompressorPool> decompressors;
    float storageTimer = 0.0f;
    // Guards only the pool reference; the archive list is read-only while
    // loader threads run.
    mutable std::mutex poolMutex;
};

// The global allocator for this module's blocks (the aligned heap while the
// memory manager does not exist); null for 0 bytes or more than 32 bits.
void* FileAlloc(std::uint64_t size, std::int32_t category);
void FileFree(void* block);
// Frees a block from CFileSystem::LoadFile through the global allocator.
inline void FreeFileBuffer(void* buffer) { FileFree(buffer); }

bool CreateFileSystem(std::uint32_t dataVersion);
void DestroyFileSystem();
CFileSystem* GetFileSystem();

// Start and stop steps of the file system module.
bool InitFileSystemPlatform();
void ShutdownFileSystemPlatform();
bool CreateFileSystemFlag();
void DestroyFileSystemFlag();
