#pragma once
// Device buffers: static vertex and index buffers filled once from a compiled
// resource ("VTXB", "IDXB") or from memory, the dynamic rings that rebuilt
// geometry and instance records are appended to, and the event-query fence.
// Rings append with no-overwrite locks and restart at 0 only after a full
// synchronisation with the card; owners rotate three rings per frame.

#include "core/files/Resource.h"
#include "engine/device/EngineManaged.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>

namespace Engine {

class CRasterizerStateCache;
class CVertexDeclaration;

enum EIndexType : std::uint32_t {
    INDEX_TYPE_8 = 0, // widened to 16 bits when loaded; the device has no byte indices
    INDEX_TYPE_16 = 1,
    INDEX_TYPE_32 = 2,
};

constexpr std::uint32_t kMaxBatchVertices = 65536;
constexpr std::uint32_t kInstanceRecordBytes = 68;

// A resource that lives beside the device.
class IEngineResource : public IResource, public IEngineManaged {
public:
    explicit IEngineResource(CRasterizerStateCache* cache);
    CRasterizerStateCache* GetCache() const { return cache; }

protected:
    CRasterizerStateCache* cache;
};

class IBuffer : public IEngineResource {
public:
    explicit IBuffer(CRasterizerStateCache* cache);
    // Leaves the rasterizer's buffer list.
    ~IBuffer() override;

    void ReleaseData() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    virtual void ReleaseDeviceBuffer() = 0;
    virtual bool CreateDeviceBuffer(const void* data, std::uint32_t bytes, bool dynamic) = 0;

    std::uint32_t GetSize() const { return size; }
    bool IsDynamic() const { return dynamic; }
    bool IsMapped() const { return mapped; }
    Platform::Gfx::BufferId GetDeviceBuffer() const { return deviceBuffer; }
    // The processor-side copy, for reading; null without one.
    const std::uint8_t* GetCopy() const { return copy; }

protected:
    // Shared by both buffer kinds: the device object of one kind and its memory category.
    void ReleaseDeviceObject(std::int32_t category);
    bool CreateDeviceObject(Platform::Gfx::EBufferKind kind, Platform::Gfx::EIndexFormat format,
                            std::int32_t category, const void* data, std::uint32_t bytes, bool dynamic);
    void* LockDevice(std::uint32_t offset, std::uint32_t bytes, bool discard, bool noOverwrite);
    void UnlockDevice();
    // Frees an owned processor-side copy and forgets the description shared by all buffers.
    void ReleaseCopy();
    // Takes a block of the global allocator as the owned processor-side copy.
    void AdoptCopy(void* data, std::uint32_t bytes);

    bool ownsCopy = false;
    std::uint8_t* copy = nullptr;
    std::uint32_t size = 0;
    bool mapped = false;
    bool dynamic = false;
    Platform::Gfx::BufferId deviceBuffer = Platform::Gfx::BufferId::None;
    std::uint32_t deviceBytes = 0;
};

class CVertexBuffer : public IBuffer {
public:
    explicit CVertexBuffer(CRasterizerStateCache* cache);
    ~CVertexBuffer() override;

    std::int32_t GetKind() const override { return kResourceVertexBuffer; }
    bool Parse() override;
    void ReleaseData() override;
    void ReleaseDeviceBuffer() override;
    bool CreateDeviceBuffer(const void* data, std::uint32_t bytes, bool dynamic) override;

    // Empty, in the default pool, sized in multiples of 32 bytes.
    bool CreateDynamic(std::uint32_t mask, std::uint32_t vertexCount);
    // From data (a block of the global allocator, owned from now on, also on failure).
    bool CreateFromData(std::uint32_t mask, void* data, std::uint32_t vertexCount);
    void* Lock(std::uint32_t offset, std::uint32_t bytes, bool discard, bool noOverwrite);
    void Unlock();
    // The processor-side copy at offset, or null when the range passes the end.
    std::uint8_t* GetWritePointer(std::uint32_t offset, std::uint32_t length);
    void ClearDirty() { mapped = false; }

    std::uint32_t GetFormat() const { return format; }
    std::uint32_t GetVertexCount() const { return vertexCount; }
    bool IsCreated() const { return created; }

protected:
    std::uint32_t format = 0;
    std::uint32_t vertexCount = 0;
    bool created = false;
};

class CIndexBuffer : public IBuffer {
public:
    explicit CIndexBuffer(CRasterizerStateCache* cache);
    ~CIndexBuffer() override;

    std::int32_t GetKind() const override { return kResourceIndexBuffer; }
    bool Parse() override;
    void ReleaseData() override;
    void ReleaseDeviceBuffer() override;
    bool CreateDeviceBuffer(const void* data, std::uint32_t bytes, bool dynamic) override;

    // data is a block of the global allocator, owned from now on (also on failure).
    bool Create(std::uint32_t indexType, std::uint32_t primitiveType, void* data, std::uint32_t indexCount);
    void* Lock(std::uint32_t offset, std::uint32_t bytes, bool discard, bool noOverwrite);
    void Unlock();

    std::uint32_t GetIndexType() const { return indexType; }
    std::uint32_t GetPrimitiveType() const { return primitiveType; }
    std::uint32_t GetIndexCount() const { return indexCount; }
    // Whether every index names one of vertexCount vertices; indices written
    // through Lock are the writer's to keep in range.
    bool IndicesFit(std::uint32_t vertexCount) const { return !maxIndexKnown || maxIndex < vertexCount; }
    // Bytes of one index as the device holds it.
    std::uint32_t GetDeviceIndexSize() const { return indexType == INDEX_TYPE_32 ? 4 : 2; }

private:
    // Byte indices become 16-bit ones in an owned copy.
    bool WidenByteIndices(const std::uint8_t* source, std::uint32_t count);
    void FindMaxIndex();

    std::uint32_t indexType = INDEX_TYPE_16;
    std::uint32_t primitiveType = 144;
    std::uint32_t indexCount = 0;
    std::uint32_t maxIndex = 0;
    bool maxIndexKnown = false;
};

// The write cursor and open batch shared by the dynamic rings.
class CRingBuffer : public CVertexBuffer {
public:
    using CVertexBuffer::CVertexBuffer;

    // Unlocks an open batch and forgets the cursor with the buffer.
    void ReleaseData() override;
    // Zero-fills what was reserved but not written and unlocks.
    void End();

    std::uint8_t* GetLockedPointer() const { return locked; }
    std::uint32_t GetWriteOffset() const { return writeOffset; }
    // The caller's cursor after writing records itself at locked + (write offset - batch start).
    void AdvanceWriteOffset(std::uint32_t bytes) { writeOffset += bytes; }
    std::uint32_t GetBatchStart() const { return batchStart; }
    std::uint32_t GetBatchCount() const { return batchCount; }

protected:
    // Bytes left between the write offset and the end of the ring.
    std::uint64_t GetRoom() const { return writeOffset <= size ? size - writeOffset : 0; }
    // Copies one record of bytes at the write offset; false when the batch is full or not open.
    bool AppendRecord(const void* record, std::uint32_t bytes);
    // Waits for the card to finish with the ring, then writes from its start again.
    void Restart();
    // Locks bytes at the write offset, no-overwrite unless at the ring's start.
    std::uint8_t* LockAtWriteOffset(std::uint32_t bytes);
    void ResetCursor();

    std::uint8_t* locked = nullptr;
    std::uint32_t batchCount = 0;
    std::uint32_t batchStart = 0;
    std::uint32_t batchBytes = 0;
    std::uint32_t writeOffset = 0;
};

// A dynamic ring of primitives.
class CPrimitiveBuffer : public CRingBuffer {
public:
    explicit CPrimitiveBuffer(CRasterizerStateCache* cache);
    ~CPrimitiveBuffer() override;

    void ReleaseData() override;
    bool Create(std::uint32_t primitiveType, std::uint32_t mask, std::uint32_t vertexCount);
    // Reserves up to count primitives, a multiple of granularity when cut; returns the number granted.
    std::uint32_t Begin(std::uint32_t count, std::uint32_t granularity);
    // Copies one primitive at the write offset; false when the batch is full or not open.
    bool Append(const void* primitive) { return AppendRecord(primitive, primitiveSize); }
    void Draw();
    void Reset() { ResetCursor(); }

    std::uint32_t GetPrimitiveType() const { return primitiveType; }
    std::uint32_t GetPrimitiveSize() const { return primitiveSize; }
    CVertexDeclaration* GetDeclaration() const { return declaration; }

private:
    CVertexDeclaration* declaration = nullptr;
    std::uint32_t primitiveType = 128;
    std::uint32_t verticesPerPrimitive = 0;
    std::uint32_t vertexSize = 0;
    std::uint32_t primitiveSize = 0;
};

// A dynamic ring of 68-byte instance records.
class CInstancingBuffer : public CRingBuffer {
public:
    explicit CInstancingBuffer(CRasterizerStateCache* cache);
    ~CInstancingBuffer() override;

    void ReleaseData() override;
    bool Create(std::uint32_t instanceCount);
    // Sets the overflow flag once per ring pass when n instances do not fit.
    bool HasRoom(std::uint32_t n);
    std::uint32_t Begin(std::uint32_t n);
    bool Append(const void* record) { return AppendRecord(record, instanceSize); }
    void Reset();

    bool HasOverflowed() const { return overflow; }

private:
    std::uint32_t instanceSize = 0;
    bool overflow = false;
};

// Three rings of one kind used in turn, one per frame: a ring is written again
// only two frames after its last draw, so its restart rarely has to wait.
template <class TRing>
class CRingRotation {
public:
    static constexpr std::uint32_t kRingCount = 3;

    CRingRotation() = default;
    ~CRingRotation() { Release(); }
    CRingRotation(const CRingRotation&) = delete;
    CRingRotation& operator=(const CRingRotation&) = delete;

    // make() returns a new ring (with the caller's reference) or null; all three must be made.
    template <class TMake>
    bool Create(TMake make)
    {
        Release();
        for (TRing*& ring : rings) {
            ring = make();
            if (!ring) {
                Release();
                return false;
            }
        }
        current = 0;
        return true;
    }
    void Release()
    {
        for (TRing*& ring : rings) {
            if (ring)
                ring->Release();
            ring = nullptr;
        }
    }
    TRing* Get() const { return rings[current]; }
    std::uint32_t GetIndex() const { return current; }
    // At the end of a frame: the next ring, emptied.
    void NextFrame()
    {
        current = (current + 1) % kRingCount;
        if (rings[current])
            rings[current]->Reset();
    }

private:
    TRing* rings[kRingCount] = {};
    std::uint32_t current = 0;
};

class CFence : public IEngineManaged {
public:
    explicit CFence(CRasterizerStateCache* cache);
    // Leaves the rasterizer's fence list.
    ~CFence() override;
    CFence(const CFence&) = delete;
    CFence& operator=(const CFence&) = delete;

    bool Create();
    // Waits for the issued marker, if any.
    void Wait();
    void IssueAndWait();
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    bool IsIssued() const { return issued; }

private:
    void ReleaseQuery();

    CRasterizerStateCache* cache;
    bool issued = false;
    Platform::Gfx::QueryId query = Platform::Gfx::QueryId::None;
};

} // namespace Engine
