#pragma once
// A mounted pack archive: a 32-byte header, the entry data, a table of
// 288-byte entries and a 32-byte trailer with the table's CRC, every number
// big-endian. Read-only once mounted.

#include "core/files/RefCounted.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CFile;
class CFileSystem;
class CPackedFile;

constexpr std::uint32_t kPackFormatVersion = 3;
constexpr std::uint32_t kPackHeaderBytes = 32;
constexpr std::uint32_t kPackEntryBytes = 288;
constexpr std::uint32_t kPackTrailerBytes = 32;
constexpr std::uint32_t kPackPathBytes = 256;
// The magic as the file holds it.
constexpr unsigned char kPackMagicBytes[4] = {0x4B, 0x43, 0x41, 0x50};

enum EPackCompression : std::uint32_t {
    kPackStored = 0,
    kPackZlib = 1,
};

struct SPackEntry {
    char path[kPackPathBytes];
    std::uint32_t size;        // content bytes
    std::uint32_t storedSize;  // bytes in the archive
    std::uint32_t offset;      // from the start of the archive
    std::uint32_t compression; // EPackCompression
};

// zlib never inflates more than about 1032 bytes per stored byte; an entry
// that claims more is damaged, and trusting it would reserve gigabytes.
constexpr std::uint64_t kPackMaxInflateRatio = 1032;
constexpr std::uint64_t kPackInflateSlack = 64;

// Whether the entry's content size can come out of its stored bytes.
bool IsPackEntrySizePossible(const SPackEntry& entry);

// The table CRC: the register over each entry's 256 path bytes and its four
// numbers as little-endian words.
std::uint32_t PackTableCrc(const std::vector<SPackEntry>& entries, std::uint32_t crcRegister);

// Counted: the file system holds one reference while the archive is mounted
// and every packed file opened from it holds another, so a file left open
// across a shutdown keeps reading from a live archive.
class CPackArchive : public IRefCounted {
public:
    explicit CPackArchive(CFileSystem* owner);
    ~CPackArchive() override;
    CPackArchive(const CPackArchive&) = delete;
    CPackArchive& operator=(const CPackArchive&) = delete;

    // Opens the archive at exactly this path. A data version other than the
    // expected one shows "Wrong data version, please reinstall!!!"; every
    // other fault drops the archive with a line on stderr.
    bool Open(const char* path, std::uint32_t dataVersion);
    void Close();
    bool IsOpen() const { return open; }

    // Normalises the path (lower case, '/') first; -1 when absent.
    std::int32_t FindEntry(const char* path) const;
    bool Contains(const char* path) const { return FindEntry(path) != -1; }
    const SPackEntry* GetEntry(std::int32_t index) const;
    std::uint32_t GetEntryCount() const { return static_cast<std::uint32_t>(entries.size()); }
    const char* GetPath() const { return path.c_str(); }

    // A new packed file on the path, or null.
    CPackedFile* OpenFile(const char* filePath);

    // Read handles: each open packed file holds one of its own, so packed
    // files read on several threads at once. Handles given back are reused;
    // one given back after a Close is deleted.
    CFile* AcquireHandle();
    void ReleaseHandle(CFile* handle);
    std::size_t GetHandleCount() const;

private:
    bool Fail(const char* reason);

    bool open = false;
    CFileSystem* owner;
    std::string path;
    std::vector<SPackEntry> entries;
    std::map<std::string, std::int32_t> index;
    mutable std::mutex handleMutex;
    std::vector<CFile*> allHandles;
    std::vector<CFile*> freeHandles;
    // Lent out when the archive was closed; deleted as they come back.
    std::vector<CFile*> orphanHandles;
};

// Mounts every "pak" of "DataLinux/", "DataPC/" and "DataCommon/" under the
// data root, in that order, and within a folder in name order.
void FindPackArchives(CFileSystem* fileSystem, std::uint32_t dataVersion);
