#pragma once
// One open entry of a pack archive, stored or one zlib stream.

#include "core/files/File.h"
#include "core/files/PackArchive.h"
#include "core/files/RefCounted.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include <zlib.h>

// A zlib context with its input buffer; taken from the file system's pool by
// each open zlib entry and reset, not reallocated, for the next one.
struct SPackDecompressor {
    static constexpr std::uint32_t kInputBytes = 229376;
    // One inflate call never asks for more output than this.
    static constexpr std::uint32_t kPieceBytes = 1048576;

    SPackDecompressor();
    ~SPackDecompressor();
    SPackDecompressor(const SPackDecompressor&) = delete;
    SPackDecompressor& operator=(const SPackDecompressor&) = delete;

    // Ready for a new stream; false when zlib cannot start.
    bool Reset();
    bool IsValid() const { return input != nullptr; }

    unsigned char* input = nullptr;
    z_stream stream{};
    bool streamInitialised = false;
};

// The zlib contexts of one file system. It grows on demand and reuses what is
// given back. Counted: a packed file holding a context holds the pool too, so
// the context stays valid after the file system has shut down.
class CDecompressorPool : public IRefCounted {
public:
    CDecompressorPool() = default;
    ~CDecompressorPool() override;

    // Null when out of memory or when zlib cannot start.
    SPackDecompressor* Take();
    void GiveBack(SPackDecompressor* context);
    std::size_t GetCount() const;

private:
    mutable std::mutex mutex;
    std::vector<SPackDecompressor*> all;
    std::vector<SPackDecompressor*> available;
};

// zlib allocation hooks through the global allocator, category 8.
void* PackZAlloc(void* opaque, unsigned items, unsigned size);
void PackZFree(void* opaque, void* block);

class CPackedFile : public IFile {
public:
    CPackedFile(CFileSystem* owner, CPackArchive* archive);
    ~CPackedFile() override;

    bool Open(const char* path) override;
    void Close() override;
    const char* GetName() const override { return name; }
    std::uint32_t GetSize() const override { return size; }
    // Delivers at most what remains of the entry's content.
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    std::uint32_t Tell() const override { return delivered; }
    void Rewind() override;

private:
    // Reads count stored bytes at the entry's offset + consumed.
    bool ReadRaw(void* buffer, std::uint32_t count);
    std::uint32_t ReadStored(unsigned char* buffer, std::uint32_t count);
    std::uint32_t ReadZlib(unsigned char* buffer, std::uint32_t count);

    // Both taken at construction: an open file never reaches back into the
    // file system, which may have shut down meanwhile.
    CSharedRef<CPackArchive> archive;
    CSharedRef<CDecompressorPool> pool;
    CFile* handle = nullptr;
    SPackDecompressor* decompressor = nullptr;
    std::int32_t entryIndex = -1;
    std::uint32_t compression = 0;
    std::uint32_t offset = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t consumed = 0;
    std::uint32_t delivered = 0;
    // Where the handle stands, so sequential reads need no seek.
    std::uint64_t handlePosition = 0;
    bool inflateActive = false;
    bool streamEnded = false;
    bool streamFailed = false;
    char name[CFile::kMaxNameLength + 1] = {};
};
