#pragma once
// Where a mesh's skinned vertices go: one or more vertex buffers of 64-byte
// skinned vertices, filled front to back between resets.
//
// The buffers are made and written on the skinning worker, which makes no
// device call: a skin vertex buffer is its record and its memory copy, and a
// lock hands out the copy. The main thread uploads what was written (making
// the device object first when needed) when it binds the buffer.

#include "engine/device/Buffers.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class CRasterizer;

class CSkinVertexBuffer : public CVertexBuffer {
public:
    explicit CSkinVertexBuffer(CRasterizerStateCache* cache) : CVertexBuffer(cache) {}

    // The record and its memory copy only; any thread.
    bool CreateInMemory(std::uint32_t mask, std::uint32_t vertexCount);
    // The memory copy of the range, marked for upload; null outside the buffer or while locked.
    void* LockCopy(std::uint32_t offset, std::uint32_t bytes, bool noOverwrite);
    void UnlockCopy() { copyLocked = false; }
    // Main thread: the written range reaches the device; false when it cannot.
    bool Upload();
    bool HasPendingUpload() const { return dirtyEnd > dirtyBegin; }

private:
    bool copyLocked = false;
    std::uint32_t dirtyBegin = 0;
    std::uint32_t dirtyEnd = 0;
    bool dirtyNoOverwrite = true;
};

// The buffers a vertex buffer lock of Engine::CSkinBuffer can hand out.
class CSkinBuffer : public IEngineManaged {
public:
    static constexpr std::uint32_t kChunkBytes = 1048576;
    static constexpr std::uint32_t kChunkVertices = 16384;
    static constexpr std::uint32_t kStride = 64;

    explicit CSkinBuffer(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CSkinBuffer() override { Free(); }
    CSkinBuffer(const CSkinBuffer&) = delete;
    CSkinBuffer& operator=(const CSkinBuffer&) = delete;

    // Chunked: one buffer of 16384 vertices per started MiB; else one of size / 64 vertices.
    bool Create(std::uint64_t sizeBytes, bool chunked);
    void Reset();
    // count vertices of room; null and full when no buffer has it, or when the lock fails.
    void* Lock(std::uint32_t count, std::uint32_t& offset, std::uint32_t& bufferIndex);
    void Unlock();
    void Free();
    // Main thread, before a draw binds the buffers.
    bool Upload();

    CVertexBuffer* GetVertexBuffer(std::uint32_t index) const { return index < bufferCount ? buffers[index] : nullptr; }
    std::uint32_t GetBufferCount() const { return bufferCount; }
    std::uint32_t GetVerticesPerBuffer() const { return verticesPerBuffer; }
    std::uint32_t GetStride() const { return stride; }
    std::uint32_t GetTotalWritten() const { return totalWritten; }
    std::uint32_t GetWriteOffset() const { return writeOffset; }
    std::uint32_t GetCurrentBuffer() const { return currentBuffer; }
    bool IsFull() const { return full; }
    bool IsLocked() const { return locked; }

private:
    CSkinVertexBuffer** buffers = nullptr;
    std::uint32_t writeOffset = 0;
    std::uint32_t currentBuffer = 0;
    std::uint32_t stride = 0;
    std::uint32_t verticesPerBuffer = 0;
    std::uint32_t bufferCount = 0;
    std::uint32_t totalWritten = 0;
    bool full = false;
    bool locked = false;
};

// Set on the skinning worker's thread, which must make no device call.
bool IsSkinningWorkerThread();
void MarkSkinningWorkerThread(bool on);

} // namespace Engine
