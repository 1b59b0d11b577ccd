/*
 * Skinned vertices are written into memory copies first and reach the device later.
 * CSkinBuffer::Lock hands out room in the current buffer's copy and widens that buffer's dirty
 * range, and Unlock has to follow before the next Lock succeeds. Upload then sends each buffer's
 * dirty range, or the whole copy when the device object doesn't exist yet. Reset rewinds the write
 * position and keeps the buffers for refilling.
 */
#include "engine/scene/models/SkinBuffer.h"

#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/VertexFormat.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace Engine {

namespace {
// One flag per thread, false until that thread marks itself.
thread_local bool tSkinningWorker = false;
} // namespace

bool IsSkinningWorkerThread() { return tSkinningWorker; }

void MarkSkinningWorkerThread(bool on) { tSkinningWorker = on; }

// CSkinVertexBuffer -------------------------------------------------------------------

bool CSkinVertexBuffer::CreateInMemory(std::uint32_t mask, std::uint32_t count)
{
    ReleaseData();
    const std::uint64_t bytes = std::uint64_t(count) * GetVertexSize(mask);
    // The product is formed in 64 bits, so a large count is refused here instead of wrapping to a
    // small allocation.
    if (bytes == 0 || bytes > 0xFFFFFFE0u)
        return false;
    void* memory = FileAlloc(bytes, MEMCAT_VERTEX_BUFFERS);
    if (!memory)
        return false;
    // The first upload sends the whole copy, so vertices never written must hold zeros, not
    // leftover memory.
    std::memset(memory, 0, bytes);
    AdoptCopy(memory, static_cast<std::uint32_t>(bytes));
    format = mask;
    vertexCount = count;
    dynamic = true;
    created = true;
    dirtyBegin = dirtyEnd = 0;
    dirtyNoOverwrite = true;
    return true;
}

void* CSkinVertexBuffer::LockCopy(std::uint32_t offset, std::uint32_t bytes, bool noOverwrite)
{
    if (!copy || copyLocked || bytes == 0 || std::uint64_t(offset) + bytes > size)
        return nullptr;
    copyLocked = true;
    // Locks between two uploads merge into one covering range: bytes 0-640 and 1280-1920 become
    // 0-1920, gap included. The no-overwrite promise survives only if every merged lock made it.
    if (dirtyEnd <= dirtyBegin) {
        dirtyBegin = offset;
        dirtyEnd = offset + bytes;
        dirtyNoOverwrite = noOverwrite;
    } else {
        dirtyBegin = std::min(dirtyBegin, offset);
        dirtyEnd = std::max(dirtyEnd, offset + bytes);
        dirtyNoOverwrite = dirtyNoOverwrite && noOverwrite;
    }
    return copy + offset;
}

bool CSkinVertexBuffer::Upload()
{
    // The device belongs to the main thread; the worker only writes the copy.
    assert(!IsSkinningWorkerThread());
    if (!copy || copyLocked)
        return false;
    if (deviceBuffer == Platform::Gfx::BufferId::None) {
        // The new device buffer is given the whole copy, which already includes any pending range.
        dirtyBegin = dirtyEnd = 0;
        return CreateDeviceBuffer(copy, size, true);
    }
    if (dirtyEnd <= dirtyBegin)
        return true;
    const std::uint32_t begin = dirtyBegin, bytes = dirtyEnd - dirtyBegin;
    dirtyBegin = dirtyEnd = 0;
    void* target = LockDevice(begin, bytes, false, dirtyNoOverwrite);
    if (!target)
        return false;
    std::memcpy(target, copy + begin, bytes);
    UnlockDevice();
    return true;
}

// CSkinBuffer -------------------------------------------------------------------------

bool CSkinBuffer::Create(std::uint64_t sizeBytes, bool chunked)
{
    Free();
    stride = kStride;
    std::uint64_t count = 0, perBuffer = 0;
    if (chunked) {
        // Rounds up: 1048576 bytes give one buffer, 1048577 give two.
        count = sizeBytes / kChunkBytes + (sizeBytes % kChunkBytes ? 1 : 0);
        perBuffer = kChunkVertices;
    } else {
        count = 1;
        perBuffer = sizeBytes / stride;
    }
    // The last test keeps a buffer's byte size within 32 bits, which the offset and size products
    // in Lock rely on.
    if (count == 0 || perBuffer == 0 || count > 0xFFFF || perBuffer > 0xFFFFFFFFu / stride)
        return false;
    // The entries start null, so Free can skip those not reached when the loop below stops early.
    buffers = new (std::nothrow) CSkinVertexBuffer*[count]();
    if (!buffers)
        return false;
    bufferCount = static_cast<std::uint32_t>(count);
    verticesPerBuffer = static_cast<std::uint32_t>(perBuffer);
    CRasterizerStateCache* cache = rasterizer;
    for (std::uint32_t i = 0; i < bufferCount; ++i) {
        auto* buffer = new (std::nothrow) CSkinVertexBuffer(cache);
        if (!buffer)
            return false;
        if (!buffer->CreateInMemory(kFormatSkin, verticesPerBuffer)) {
            // Not in the array yet, so Free would not find it.
            buffer->Release();
            return false;
        }
        if (cache)
            cache->AddBuffer(buffer);
        buffers[i] = buffer;
    }
    return true;
}

void CSkinBuffer::Reset()
{
    // An open lock stays open, and Unlock goes by currentBuffer, so Reset must not fall between
    // Lock and Unlock.
    full = false;
    totalWritten = 0;
    writeOffset = 0;
    currentBuffer = 0;
}

void* CSkinBuffer::Lock(std::uint32_t count, std::uint32_t& offset, std::uint32_t& bufferIndex)
{
    if (!buffers || locked)
        return nullptr;
    // A request is never split. With 16384 vertices per buffer, 500 more at offset 16000 go to the
    // next buffer at 0, leaving 384 unused.
    while (std::uint64_t(writeOffset) + count > verticesPerBuffer) {
        if (currentBuffer + 1 >= bufferCount) {
            full = true;
            return nullptr;
        }
        ++currentBuffer;
        writeOffset = 0;
    }
    CSkinVertexBuffer* buffer = buffers[currentBuffer];
    offset = writeOffset;
    bufferIndex = currentBuffer;
    // A failed lock is not retried: this frame stays unskinned.
    void* pointer = buffer ? buffer->LockCopy(writeOffset * stride, count * stride, writeOffset != 0) : nullptr;
    if (!pointer)
        return nullptr;
    // Counted only once the lock has succeeded, so a failed one uses up no room.
    totalWritten += count;
    writeOffset += count;
    locked = true;
    return pointer;
}

void CSkinBuffer::Unlock()
{
    if (buffers && currentBuffer < bufferCount && buffers[currentBuffer])
        buffers[currentBuffer]->UnlockCopy();
    locked = false;
}

void CSkinBuffer::Free()
{
    if (buffers) {
        for (std::uint32_t i = 0; i < bufferCount; ++i)
            if (buffers[i])
                buffers[i]->Release();
        delete[] buffers;
    }
    buffers = nullptr;
    writeOffset = 0;
    currentBuffer = 0;
    stride = 0;
    verticesPerBuffer = 0;
    bufferCount = 0;
    totalWritten = 0;
    full = false;
    locked = false;
}

bool CSkinBuffer::Upload()
{
    bool ok = buffers != nullptr;
    // The buffer's own upload is evaluated before ok, so one failure doesn't keep later buffers
    // from uploading.
    for (std::uint32_t i = 0; i < bufferCount; ++i)
        ok = buffers[i] && buffers[i]->Upload() && ok;
    return ok;
}

} // namespace Engine
