/*
 * Reads single entries of a pack archive, either copied as stored or inflated with zlib. Open
 * borrows a read handle from the archive and, for zlib entries, a context from the pool; Close
 * gives both back. Read chooses ReadStored or ReadZlib, and both fetch their bytes through
 * ReadRaw, which keeps the handle at the right place. Two counters carry the state between calls:
 * consumed counts bytes taken from the archive, delivered counts content bytes handed to the
 * caller.
 */
#include "core/files/PackedFile.h"

#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"
#include "core/files/PackArchive.h"

#include <algorithm>
#include <cstring>
#include <new>

void* PackZAlloc(void* /*opaque*/, unsigned items, unsigned size)
{
    // The product is formed at 64 bits, so it cannot wrap. FileAlloc answers null for a size it
    // refuses, which zlib reports as a memory error.
    return FileAlloc(std::uint64_t{items} * size, MEMCAT_FILE_SYSTEM);
}

void PackZFree(void* /*opaque*/, void* block) { FileFree(block); }

SPackDecompressor::SPackDecompressor()
{
    // The allocation may fail; Take checks IsValid and discards such a context.
    input = static_cast<unsigned char*>(FileAlloc(kInputBytes, MEMCAT_FILE_SYSTEM));
}

SPackDecompressor::~SPackDecompressor()
{
    // The stream is set up by the first Reset, so a context that was never used has nothing for
    // zlib to end.
    if (streamInitialised)
        inflateEnd(&stream);
    FileFree(input);
}

bool SPackDecompressor::Reset()
{
    // inflateReset keeps zlib's window and state, so a reused context allocates nothing.
    if (streamInitialised) {
        // inflateReset leaves the input fields alone. Without clearing them, bytes left over from
        // the previous file would be inflated as the start of this one; zero also makes ReadZlib
        // fetch fresh input.
        stream.next_in = nullptr;
        stream.avail_in = 0;
        return inflateReset(&stream) == Z_OK;
    }
    // inflateInit reads the allocator and input fields, so they have to be set before the call.
    stream = z_stream{};
    stream.zalloc = PackZAlloc;
    stream.zfree = PackZFree;
    streamInitialised = inflateInit(&stream) == Z_OK;
    return streamInitialised;
}

CDecompressorPool::~CDecompressorPool()
{
    // The pool owns contexts that are lent out too. Packed files hold a reference to the pool,
    // which keeps it alive until they have given theirs back.
    for (SPackDecompressor* context : all)
        delete context;
}

SPackDecompressor* CDecompressorPool::Take()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!available.empty()) {
            SPackDecompressor* context = available.back();
            available.pop_back();
            return context;
        }
    }
    // Built without the lock, so an allocation does not hold up other threads; the lock is taken
    // again to record it.
    SPackDecompressor* context = new (std::nothrow) SPackDecompressor();
    if (context && !context->IsValid()) {
        delete context;
        return nullptr;
    }
    if (!context)
        return nullptr;
    std::lock_guard<std::mutex> guard(mutex);
    all.push_back(context);
    return context;
}

void CDecompressorPool::GiveBack(SPackDecompressor* context)
{
    if (!context)
        return;
    std::lock_guard<std::mutex> guard(mutex);
    // The context stays listed in all, so GetCount does not fall when one comes back.
    available.push_back(context);
}

std::size_t CDecompressorPool::GetCount() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return all.size();
}

CPackedFile::CPackedFile(CFileSystem* owner, CPackArchive* archive)
    : IFile(owner), archive(archive), pool(owner ? owner->GetDecompressorPool() : CSharedRef<CDecompressorPool>())
{
}

CPackedFile::~CPackedFile() { Close(); }

bool CPackedFile::Open(const char* path)
{
    Close();
    if (!archive || !path)
        return false;
    const std::int32_t found = archive->FindEntry(path);
    const SPackEntry* entry = archive->GetEntry(found);
    if (!entry)
        return false;
    handle = archive->AcquireHandle();
    if (!handle)
        return false;
    // Stored entries need no context.
    if (entry->compression == kPackZlib) {
        decompressor = pool ? pool->Take() : nullptr;
        if (!decompressor) {
            // Returns the handle that was already borrowed.
            Close();
            return false;
        }
    }
    entryIndex = found;
    compression = entry->compression;
    offset = entry->offset;
    storedSize = entry->storedSize;
    size = entry->size;
    // All bits set means the position is unknown: a reused handle may stand anywhere, so the first
    // ReadRaw has to seek. No real target, a sum of two 32-bit numbers, can equal it.
    handlePosition = ~std::uint64_t{0};
    // A longer path is cut to fit the name field; the look-up above has already used it in full.
    const std::size_t length = std::min(std::strlen(path), CFile::kMaxNameLength);
    std::memcpy(name, path, length);
    name[length] = '\0';
    return true;
}

void CPackedFile::Close()
{
    // These tests make Close harmless on a file that never opened or is already closed, which Open
    // and the destructor rely on.
    if (handle && archive)
        archive->ReleaseHandle(handle);
    handle = nullptr;
    if (decompressor && pool)
        pool->GiveBack(decompressor);
    decompressor = nullptr;
    entryIndex = -1;
    compression = 0;
    offset = 0;
    storedSize = 0;
    size = 0;
    consumed = 0;
    delivered = 0;
    inflateActive = false;
    streamEnded = false;
    streamFailed = false;
    name[0] = '\0';
}

void CPackedFile::Rewind()
{
    // The handle itself is not moved. ReadRaw notices that its position no longer matches and
    // seeks, and ReadZlib resets its context because inflateActive is off.
    consumed = 0;
    delivered = 0;
    inflateActive = false;
    streamEnded = false;
    streamFailed = false;
}

bool CPackedFile::ReadRaw(void* buffer, std::uint32_t count)
{
    const std::uint64_t target = std::uint64_t{offset} + consumed;
    // Reading in sequence needs no seek: with offset 100 and 50 bytes consumed the target is 150,
    // where the last read left the handle.
    if (handlePosition != target) {
        if (!handle->Seek(target)) {
            handlePosition = ~std::uint64_t{0};
            return false;
        }
        handlePosition = target;
    }
    const std::uint32_t got = handle->Read(buffer, count);
    handlePosition += got;
    // A short read still counts what arrived, which ReadStored uses to work out its result.
    consumed += got;
    return got == count;
}

std::uint32_t CPackedFile::Read(void* buffer, std::uint32_t count)
{
    if (!handle || !buffer || count == 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    if (compression == kPackStored)
        return ReadStored(out, count);
    if (compression == kPackZlib && decompressor)
        return ReadZlib(out, count);
    return 0;
}

std::uint32_t CPackedFile::ReadStored(unsigned char* buffer, std::uint32_t count)
{
    // Never past the entry: the next entry's bytes are not this file's.
    const std::uint32_t limit = std::min(size, storedSize);
    if (delivered >= limit)
        return 0;
    // With 10 bytes in the entry and 8 delivered, a request for 5 gets 2.
    const std::uint32_t wanted = std::min(count, limit - delivered);
    const std::uint32_t before = consumed;
    // The result can be ignored, since the change in consumed tells how much arrived, including 0
    // after a failed seek.
    ReadRaw(buffer, wanted);
    const std::uint32_t got = consumed - before;
    delivered += got;
    return got;
}

std::uint32_t CPackedFile::ReadZlib(unsigned char* buffer, std::uint32_t count)
{
    z_stream& stream = decompressor->stream;
    // The first read after Open or Rewind starts a new stream; later reads go on where the last
    // one stopped, with unused input still waiting in the context.
    if (!inflateActive) {
        if (!decompressor->Reset()) {
            streamFailed = true;
            return 0;
        }
        inflateActive = true;
    }
    std::uint32_t done = 0;
    // Ended and failed streams stay so until Rewind or Close. If a stream ends before size bytes
    // were delivered the caller gets a short count, which LoadFile treats as a failure.
    while (done < count && delivered < size && !streamEnded && !streamFailed) {
        if (stream.avail_in == 0) {
            if (consumed >= storedSize) {
                streamFailed = true; // the stream needs more than the entry holds
                break;
            }
            // Limited to the rest of the entry, so the input never runs into bytes that belong to
            // another one.
            const std::uint32_t piece = std::min(storedSize - consumed, SPackDecompressor::kInputBytes);
            if (!ReadRaw(decompressor->input, piece)) {
                streamFailed = true;
                break;
            }
            stream.next_in = decompressor->input;
            stream.avail_in = piece;
        }
        // Inflate straight into the caller's buffer, never past the content size.
        const std::uint32_t room = std::min({count - done, size - delivered, SPackDecompressor::kPieceBytes});
        stream.next_out = buffer + done;
        stream.avail_out = room;
        const int result = inflate(&stream, Z_NO_FLUSH);
        // inflate lowers avail_out by what it wrote: a room of 1000 with 300 left means 700 bytes
        // were produced.
        const std::uint32_t produced = room - stream.avail_out;
        done += produced;
        delivered += produced;
        // Z_BUF_ERROR means that no progress was possible. With the input used up this just calls
        // for the next piece, so the loop goes on; with input left it counts as a failure.
        if (result == Z_STREAM_END)
            streamEnded = true;
        else if (result != Z_OK && !(result == Z_BUF_ERROR && stream.avail_in == 0))
            streamFailed = true;
    }
    return done;
}
