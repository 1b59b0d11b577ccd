/*
 * Keeps vertex and index data in device buffers, with an optional processor-side copy, and lets
 * rings hand out parts of a dynamic vertex buffer batch by batch. The state cache's factories
 * construct a buffer, fill it and list it only on success; the destructor takes it off the list
 * again. Ring users call Begin, append records, then call End, which leaves the batch's start and
 * count for drawing. When the device is lost, dynamic buffers and fence queries are dropped, and
 * the reset pass makes them anew, while static buffers keep their handles. Each list has its own
 * mutex, held while its objects are notified.
 */
#include "engine/device/Buffers.h"

#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/device/VertexFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Engine {

namespace Gfx = Platform::Gfx;

namespace {

// Assembles the value lowest byte first, whatever the processor's own byte order: 44 00 00 00
// (hex) gives 68. A short read fails and leaves value untouched.
bool ReadU32(IStreamIn& stream, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    std::uint32_t got = 0;
    if (!stream.Read(bytes, 4, &got) || got != 4)
        return false;
    value = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
            (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

// Aligns to the data at offset 32 and checks that dataSize bytes are there.
const std::uint8_t* TakePayloadData(IStreamIn& stream, std::uint32_t dataSize)
{
    if (!stream.AlignTo32())
        return nullptr;
    // The sum is taken in 64 bits, so a huge dataSize from the file cannot wrap round and pass the
    // check.
    if (static_cast<std::uint64_t>(stream.Tell()) + dataSize > stream.Size())
        return nullptr;
    const std::uint8_t* data = stream.CurrentPointer();
    // The stream ends up past the data, while the returned pointer still points into the stream's
    // own memory; nothing is copied.
    if (!stream.Seek(IStreamIn::kSeekCurrent, dataSize))
        return nullptr;
    return data;
}

// Next multiple of 32: 33 becomes 64, while 0 and 32 stay as they are.
std::uint32_t RoundUp32(std::uint64_t bytes)
{
    return static_cast<std::uint32_t>((bytes + 31) & ~std::uint64_t{31});
}

} // namespace

// The base initialiser reads the parameter, not the member of the same name, which is not yet set
// at that point. A null cache gives a null rasterizer.
IEngineResource::IEngineResource(CRasterizerStateCache* cache)
    : IEngineManaged(cache ? cache->GetRasterizer() : nullptr), cache(cache)
{
}

// IBuffer ---------------------------------------------------------------------------

IBuffer::IBuffer(CRasterizerStateCache* cache) : IEngineResource(cache) {}

// The device object must already be gone here: releasing it goes through a pure virtual method,
// which a base destructor cannot use, so the derived destructors do it.
IBuffer::~IBuffer()
{
    if (cache)
        cache->RemoveBuffer(this);
    ReleaseCopy();
}

// A copy that is not owned points into the resource's loaded data and is only forgotten. The flags
// and size go too, so callers set size and dynamic after this call, not before it.
void IBuffer::ReleaseCopy()
{
    if (ownsCopy)
        FileFree(copy);
    copy = nullptr;
    ownsCopy = false;
    size = 0;
    dynamic = false;
    mapped = false;
}

// Does not free an earlier copy, so callers run ReleaseCopy or ReleaseData first. Null data still
// records the size but owns nothing.
void IBuffer::AdoptCopy(void* data, std::uint32_t bytes)
{
    copy = static_cast<std::uint8_t*>(data);
    ownsCopy = data != nullptr;
    size = bytes;
}

void IBuffer::ReleaseData()
{
    // The copy may point into the data that the base class holds, so it is dropped first.
    ReleaseCopy();
    IResource::ReleaseData();
}

void IBuffer::OnDeviceLost()
{
    if (dynamic)
        ReleaseDeviceBuffer();
}

void IBuffer::OnDeviceReset()
{
    if (!dynamic)
        return;
    // The size survived the loss because releasing the device object clears only deviceBytes.
    // Dynamic buffers have no copy, so the new one starts without data and the old contents are
    // not restored.
    ReleaseDeviceBuffer();
    CreateDeviceBuffer(copy, size, true);
}

// The category must be the one used at creation, or the memory totals drift apart. Calling it
// again is harmless, because the handle is already None.
void IBuffer::ReleaseDeviceObject(std::int32_t category)
{
    if (deviceBuffer == Gfx::BufferId::None)
        return;
    if (Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr)
        device->ReleaseBuffer(deviceBuffer);
    deviceBuffer = Gfx::BufferId::None;
    // Subtracts deviceBytes, the amount that was added at creation; size may have been changed
    // since.
    if (CMemoryManager* memory = GetMemoryManager())
        memory->SubUsage(category, deviceBytes);
    deviceBytes = 0;
}

// Replaces any earlier device object, even when the new one then fails. Zero bytes is refused, so
// a resource with an empty payload does not load. Null data makes a buffer without initial
// contents.
bool IBuffer::CreateDeviceObject(Gfx::EBufferKind kind, Gfx::EIndexFormat format, std::int32_t category,
                                 const void* data, std::uint32_t bytes, bool isDynamic)
{
    ReleaseDeviceObject(category);
    Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr;
    if (!device || bytes == 0)
        return false;
    Gfx::SBufferDesc desc;
    desc.kind = kind;
    desc.bytes = bytes;
    desc.dynamic = isDynamic;
    desc.indexFormat = format;
    deviceBuffer = device->CreateBuffer(desc, data);
    if (deviceBuffer == Gfx::BufferId::None)
        return false;
    deviceBytes = bytes;
    if (CMemoryManager* memory = GetMemoryManager())
        memory->AddUsage(category, bytes);
    return true;
}

// Returns null for a range outside the device buffer. The end is computed in 64 bits: offset
// 0xFFFFFFF0 with 0x20 bytes would wrap to 0x10 in 32 bits and seem to fit.
void* IBuffer::LockDevice(std::uint32_t offset, std::uint32_t bytes, bool discard, bool noOverwrite)
{
    Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr;
    // The layer reads 0 bytes as "to the end".
    if (!device || deviceBuffer == Gfx::BufferId::None || bytes == 0 ||
        static_cast<std::uint64_t>(offset) + bytes > deviceBytes)
        return nullptr;
    const std::uint32_t flags = (discard ? Gfx::kLockDiscard : 0) | (noOverwrite ? Gfx::kLockNoOverwrite : 0);
    void* pointer = device->LockBuffer(deviceBuffer, offset, bytes, flags);
    if (pointer)
        mapped = true;
    return pointer;
}

void IBuffer::UnlockDevice()
{
    if (Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr; device && deviceBuffer != Gfx::BufferId::None)
        device->UnlockBuffer(deviceBuffer);
    // Cleared even without a device, so the flag does not stay set after the device object has
    // gone.
    mapped = false;
}

// CVertexBuffer ---------------------------------------------------------------------

CVertexBuffer::CVertexBuffer(CRasterizerStateCache* cache) : IBuffer(cache) {}

// The qualified call spells out that no derived override can run any more. After a ring's own
// destructor this is a second release, which finds the device handle already None.
CVertexBuffer::~CVertexBuffer()
{
    CVertexBuffer::ReleaseData();
}

void CVertexBuffer::ReleaseDeviceBuffer()
{
    ReleaseDeviceObject(MEMCAT_VERTEX_BUFFERS);
}

bool CVertexBuffer::CreateDeviceBuffer(const void* data, std::uint32_t bytes, bool isDynamic)
{
    // U16 only fills the index format that the shared helper asks for with both kinds of buffer.
    return CreateDeviceObject(Gfx::EBufferKind::Vertex, Gfx::EIndexFormat::U16, MEMCAT_VERTEX_BUFFERS, data, bytes,
                              isDynamic);
}

void CVertexBuffer::ReleaseData()
{
    ReleaseDeviceBuffer();
    format = 0;
    vertexCount = 0;
    created = false;
    IBuffer::ReleaseData();
}

// Reads three words (format mask, vertex count, data size), then the aligned data. Everything is
// checked before the old contents are released, so a malformed payload leaves the buffer as it
// was.
bool CVertexBuffer::Parse()
{
    IStreamIn* stream = GetStream();
    std::uint32_t mask = 0;
    std::uint32_t count = 0;
    std::uint32_t dataSize = 0;
    if (!stream || !ReadU32(*stream, mask) || !ReadU32(*stream, count) || !ReadU32(*stream, dataSize))
        return false;
    // The vertices the count names must lie within the data.
    if (static_cast<std::uint64_t>(count) * GetVertexSize(mask) > dataSize)
        return false;
    const std::uint8_t* data = TakePayloadData(*stream, dataSize);
    if (!data)
        return false;
    ReleaseDeviceBuffer();
    ReleaseCopy();
    format = mask;
    vertexCount = count;
    // Borrowed, not owned: ReleaseCopy has just cleared ownsCopy, so the resource's data is never
    // freed through this pointer. It stays usable only as long as that data is loaded.
    copy = const_cast<std::uint8_t*>(data);
    size = dataSize;
    created = CreateDeviceBuffer(copy, size, false);
    return created;
}

bool CVertexBuffer::CreateDynamic(std::uint32_t mask, std::uint32_t count)
{
    ReleaseData();
    const std::uint64_t bytes = RoundUp32(static_cast<std::uint64_t>(count) * GetVertexSize(mask));
    if (bytes == 0 || bytes > 0xFFFFFFE0u)
        return false;
    format = mask;
    vertexCount = count;
    size = static_cast<std::uint32_t>(bytes);
    // Set after ReleaseData, which clears it. This flag is what makes the device-lost and reset
    // handlers act on the buffer.
    dynamic = true;
    created = CreateDeviceBuffer(nullptr, size, true);
    return created;
}

bool CVertexBuffer::CreateFromData(std::uint32_t mask, void* data, std::uint32_t count)
{
    ReleaseData();
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * GetVertexSize(mask);
    if (bytes > 0xFFFFFFFFu) {
        // The caller gave the block away with the call, so it is freed on this early exit too.
        FileFree(data);
        return false;
    }
    format = mask;
    vertexCount = count;
    // Adopted before the device buffer is made, so that a failed creation leaves the block to
    // ReleaseData instead of leaking it.
    AdoptCopy(data, static_cast<std::uint32_t>(bytes));
    created = data != nullptr && CreateDeviceBuffer(copy, size, false);
    return created;
}

void* CVertexBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, bool discard, bool noOverwrite)
{
    return LockDevice(offset, bytes, discard, noOverwrite);
}

void CVertexBuffer::Unlock()
{
    UnlockDevice();
}

std::uint8_t* CVertexBuffer::GetWritePointer(std::uint32_t offset, std::uint32_t length)
{
    if (!copy || static_cast<std::uint64_t>(offset) + length > size)
        return nullptr;
    // Here mapped serves as a dirty mark, with no device lock behind it. Writing through the
    // pointer changes only the copy; the flag stays until ClearDirty, an unlock or a release.
    mapped = true;
    return copy + offset;
}

// CIndexBuffer ----------------------------------------------------------------------

CIndexBuffer::CIndexBuffer(CRasterizerStateCache* cache) : IBuffer(cache) {}

CIndexBuffer::~CIndexBuffer()
{
    CIndexBuffer::ReleaseData();
}

void CIndexBuffer::ReleaseDeviceBuffer()
{
    ReleaseDeviceObject(MEMCAT_INDEX_BUFFERS);
}

// Records the highest index for IndicesFit. Needs the copy, its size, the index type and the count
// in place, so it runs after they are set. Without a copy the maximum stays unknown.
void CIndexBuffer::FindMaxIndex()
{
    maxIndex = 0;
    maxIndexKnown = copy != nullptr;
    const std::uint32_t indexBytes = GetDeviceIndexSize();
    // Bounded by the bytes in the copy as well as by the declared count, so the scan never reads
    // past the end.
    const std::uint64_t count = std::min<std::uint64_t>(indexCount, size / indexBytes);
    for (std::uint64_t i = 0; copy && i < count; ++i) {
        const std::uint8_t* p = copy + i * indexBytes;
        std::uint32_t value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
        if (indexBytes == 4)
            value |= (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        maxIndex = std::max(maxIndex, value);
    }
}

bool CIndexBuffer::CreateDeviceBuffer(const void* data, std::uint32_t bytes, bool isDynamic)
{
    // Byte indices count as U16 here because they were widened before upload; indexType itself
    // keeps the source type.
    const Gfx::EIndexFormat format = indexType == INDEX_TYPE_32 ? Gfx::EIndexFormat::U32 : Gfx::EIndexFormat::U16;
    return CreateDeviceObject(Gfx::EBufferKind::Index, format, MEMCAT_INDEX_BUFFERS, data, bytes, isDynamic);
}

void CIndexBuffer::ReleaseData()
{
    ReleaseDeviceBuffer();
    indexType = INDEX_TYPE_16;
    primitiveType = 144;
    indexCount = 0;
    maxIndex = 0;
    maxIndexKnown = false;
    IBuffer::ReleaseData();
}

// Writes each index as two bytes, low byte first: 5 and 200 become 05 00 C8 00 (hex). The source
// is neither freed nor adopted, so its owner still has to deal with it. If the allocation fails,
// the present copy is untouched.
bool CIndexBuffer::WidenByteIndices(const std::uint8_t* source, std::uint32_t count)
{
    auto* wide = static_cast<std::uint8_t*>(FileAlloc(static_cast<std::uint64_t>(count) * 2, MEMCAT_INDEX_BUFFERS));
    if (!wide)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        wide[2 * i] = source[i];
        wide[2 * i + 1] = 0;
    }
    // Only after the loop, since releasing the copy earlier would lose it when the allocation
    // fails.
    ReleaseCopy();
    AdoptCopy(wide, count * 2);
    return true;
}

bool CIndexBuffer::Parse()
{
    IStreamIn* stream = GetStream();
    std::uint32_t type = 0;
    std::uint32_t primitive = 0;
    std::uint32_t count = 0;
    std::uint32_t dataSize = 0;
    if (!stream || !ReadU32(*stream, type) || !ReadU32(*stream, primitive) || !ReadU32(*stream, count) ||
        !ReadU32(*stream, dataSize))
        return false;
    // Checked before the shift below, which relies on a type from 0 to 2.
    if (type > INDEX_TYPE_32)
        return false;
    // The type is also the power of two of the index size: 6 indices of type 2 take 6 << 2 = 24
    // bytes.
    const std::uint64_t indexBytes = static_cast<std::uint64_t>(count) << type; // 1, 2 or 4 bytes
    if (indexBytes > dataSize)
        return false;
    const std::uint8_t* data = TakePayloadData(*stream, dataSize);
    if (!data)
        return false;
    ReleaseDeviceBuffer();
    ReleaseCopy();
    indexType = type;
    primitiveType = primitive;
    indexCount = count;
    if (type == INDEX_TYPE_8) {
        // The widened size is count * 2 in 32 bits, and 0x80000000 * 2 would wrap to 0.
        if (count >= 0x80000000u || !WidenByteIndices(data, count))
            return false;
    } else {
        copy = const_cast<std::uint8_t*>(data);
        size = dataSize;
    }
    FindMaxIndex();
    return CreateDeviceBuffer(copy, size, false);
}

bool CIndexBuffer::Create(std::uint32_t type, std::uint32_t primitive, void* data, std::uint32_t count)
{
    ReleaseData();
    indexType = type;
    primitiveType = primitive;
    indexCount = count;
    // An unknown type gives 0 bytes and is turned away by the next check together with an empty
    // count.
    const std::uint64_t bytes = type <= INDEX_TYPE_32 ? static_cast<std::uint64_t>(count) << type : 0;
    if (!data || bytes == 0 || bytes > 0xFFFFFFFFu) {
        FileFree(data);
        return false;
    }
    if (type == INDEX_TYPE_8) {
        const bool widened = count < 0x80000000u && WidenByteIndices(static_cast<const std::uint8_t*>(data), count);
        // Widening made its own block, so the given one is finished with whether or not it
        // succeeded.
        FileFree(data);
        if (!widened)
            return false;
    } else {
        AdoptCopy(data, static_cast<std::uint32_t>(bytes));
    }
    FindMaxIndex();
    return CreateDeviceBuffer(copy, size, false);
}

void* CIndexBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, bool discard, bool noOverwrite)
{
    // The writer may store any index, so the scanned maximum no longer holds and IndicesFit stops
    // judging by it.
    maxIndexKnown = false;
    return LockDevice(offset, bytes, discard, noOverwrite);
}

void CIndexBuffer::Unlock()
{
    UnlockDevice();
}

// CRingBuffer -----------------------------------------------------------------------

void CRingBuffer::ReleaseData()
{
    // Must come before the base release, which gives up the device handle that unlocking needs.
    if (locked)
        Unlock();
    ResetCursor();
    CVertexBuffer::ReleaseData();
}

// The cursor counts from the start of the ring, while locked points to the start of the batch,
// hence the subtraction. With a batch of 136 bytes at 680 and the cursor at 748, a 68-byte record
// ends exactly at 136 and fits; the next one is refused.
bool CRingBuffer::AppendRecord(const void* record, std::uint32_t bytes)
{
    if (!locked || writeOffset < batchStart || writeOffset - batchStart + bytes > batchBytes)
        return false;
    std::memcpy(locked + (writeOffset - batchStart), record, bytes);
    writeOffset += bytes;
    return true;
}

// Drawing uses the full batch count, so unwritten records are zeroed rather than left with old
// contents. In a batch from 680 to 816 with the cursor at 748, the last 68 bytes are cleared. Does
// nothing when no batch is open.
void CRingBuffer::End()
{
    if (!locked)
        return;
    const std::uint32_t end = batchStart + batchBytes;
    if (writeOffset < end && writeOffset >= batchStart)
        std::memset(locked + (writeOffset - batchStart), 0, end - writeOffset);
    // The cursor moves to the batch's end even if less was written, so the next batch starts on a
    // whole record.
    writeOffset = end;
    Unlock();
    locked = nullptr;
}

void CRingBuffer::Restart()
{
    // The card may still be reading earlier batches; without this wait, writing from 0 would
    // overwrite data in use.
    if (cache)
        cache->ForceSync();
    ResetCursor();
}

std::uint8_t* CRingBuffer::LockAtWriteOffset(std::uint32_t bytes)
{
    // No-overwrite promises not to touch data the card may be reading. That holds while appending,
    // but not at offset 0, where an earlier pass may have written, so a plain lock is used there.
    return static_cast<std::uint8_t*>(Lock(writeOffset, bytes, false, writeOffset != 0));
}

void CRingBuffer::ResetCursor()
{
    locked = nullptr;
    batchCount = 0;
    batchStart = 0;
    batchBytes = 0;
    writeOffset = 0;
}

// CPrimitiveBuffer ------------------------------------------------------------------

CPrimitiveBuffer::CPrimitiveBuffer(CRasterizerStateCache* cache) : CRingBuffer(cache) {}

CPrimitiveBuffer::~CPrimitiveBuffer()
{
    CPrimitiveBuffer::ReleaseData();
}

// The vertex declaration is only forgotten, not released. Zeroing primitiveSize and vertexSize
// makes Begin and Draw do nothing until Create succeeds again.
void CPrimitiveBuffer::ReleaseData()
{
    declaration = nullptr;
    primitiveType = 128;
    verticesPerPrimitive = 0;
    vertexSize = 0;
    primitiveSize = 0;
    CRingBuffer::ReleaseData();
}

bool CPrimitiveBuffer::Create(std::uint32_t primitive, std::uint32_t mask, std::uint32_t count)
{
    ReleaseData();
    const std::uint32_t perPrimitive = GetVerticesPerPrimitive(primitive);
    // Each step runs only if the one before it succeeded, and a failure at any of them undoes the
    // whole. The layout fields are filled in afterwards, because ReleaseData clears them.
    if (perPrimitive == 0 || !CreateDynamic(mask, count) || !cache ||
        !(declaration = cache->GetVertexDeclaration(mask, 0, false))) {
        ReleaseData();
        return false;
    }
    primitiveType = primitive;
    verticesPerPrimitive = perPrimitive;
    vertexSize = GetVertexSize(mask);
    primitiveSize = perPrimitive * vertexSize;
    return true;
}

// Closes a batch left open, then reserves room at the cursor and locks it. The result can be
// smaller than asked, so the caller must loop for the rest; 0 means nothing was reserved.
std::uint32_t CPrimitiveBuffer::Begin(std::uint32_t count, std::uint32_t granularity)
{
    if (locked)
        End();
    if (primitiveSize == 0)
        return 0;
    granularity = std::max(granularity, 1u);
    // With 3 vertices per primitive the limit is 65536 / 3 = 21845 primitives.
    count = std::min(count, kMaxBatchVertices / verticesPerPrimitive);
    std::uint64_t room = GetRoom();
    // Starts over only when not even one group of granularity primitives fits; otherwise the
    // remaining room is used up first.
    if (room < static_cast<std::uint64_t>(granularity) * primitiveSize) {
        Restart();
        room = size;
    }
    if (static_cast<std::uint64_t>(count) * primitiveSize > room)
        count = static_cast<std::uint32_t>(room / primitiveSize) / granularity * granularity;
    if (count == 0)
        return 0;
    const std::uint32_t bytes = count * primitiveSize;
    locked = LockAtWriteOffset(bytes);
    if (!locked)
        return 0;
    batchBytes = bytes;
    batchCount = count;
    batchStart = writeOffset;
    return count;
}

void CPrimitiveBuffer::Draw()
{
    if (!cache || vertexSize == 0)
        return;
    cache->SetVertexDeclaration(declaration);
    cache->SetStreamSources(this, nullptr, nullptr);
    // The division is exact because batches start at 0 or at the end of an earlier batch of whole
    // primitives.
    cache->DrawPrimitive(primitiveType, batchStart / vertexSize, batchCount);
}

// CInstancingBuffer -----------------------------------------------------------------

CInstancingBuffer::CInstancingBuffer(CRasterizerStateCache* cache) : CRingBuffer(cache) {}

CInstancingBuffer::~CInstancingBuffer()
{
    CInstancingBuffer::ReleaseData();
}

void CInstancingBuffer::ReleaseData()
{
    instanceSize = 0;
    overflow = false;
    CRingBuffer::ReleaseData();
}

bool CInstancingBuffer::Create(std::uint32_t instanceCount)
{
    ReleaseData();
    if (!CreateDynamic(kFormatInstance, instanceCount)) {
        ReleaseData();
        return false;
    }
    instanceSize = GetVertexSize(kFormatInstance);
    // Records are copied by this size, so a vertex format that does not come to 68 bytes makes
    // creation fail.
    return instanceSize == kInstanceRecordBytes;
}

// Asks without reserving. The flag stays set until Begin restarts the ring, or until Reset or
// ReleaseData.
bool CInstancingBuffer::HasRoom(std::uint32_t n)
{
    const bool fits = static_cast<std::uint64_t>(n) * instanceSize <= GetRoom();
    if (!fits)
        overflow = true;
    return fits;
}

std::uint32_t CInstancingBuffer::Begin(std::uint32_t n)
{
    if (locked)
        End();
    if (instanceSize == 0)
        return 0;
    std::uint64_t room = GetRoom();
    // The ring's size is rounded up to 32 bytes, so a tail too short for a record can remain: 10
    // records take 680 bytes in a ring of 704, and the last 24 lead to a restart.
    if (room < instanceSize) {
        Restart();
        overflow = false;
        room = size;
    }
    // Grants what fits instead of restarting: with 200 bytes of room, a request for 5 gets 2, and
    // the caller has to ask again for the other 3.
    n = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, room / instanceSize));
    if (n == 0)
        return 0;
    const std::uint32_t bytes = n * instanceSize;
    locked = LockAtWriteOffset(bytes);
    batchStart = writeOffset;
    if (!locked) {
        // An empty batch is recorded, so the counts of the previous one cannot be taken for this
        // one.
        batchBytes = 0;
        batchCount = 0;
        return 0;
    }
    batchBytes = bytes;
    batchCount = n;
    return n;
}

// Rewinds without waiting for the card, unlike Restart, and without unlocking, so an open batch
// must be ended first.
void CInstancingBuffer::Reset()
{
    ResetCursor();
    overflow = false;
}

// CFence ----------------------------------------------------------------------------

CFence::CFence(CRasterizerStateCache* cache) : IEngineManaged(cache ? cache->GetRasterizer() : nullptr), cache(cache) {}

CFence::~CFence()
{
    if (cache)
        cache->RemoveFence(this);
    ReleaseQuery();
}

void CFence::ReleaseQuery()
{
    if (query != Gfx::QueryId::None) {
        if (Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr)
            device->ReleaseQuery(query);
        query = Gfx::QueryId::None;
    }
    // A marker dies with its query; clearing the flag lets a later Wait return at once.
    issued = false;
}

bool CFence::Create()
{
    ReleaseQuery();
    Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr;
    if (device)
        query = device->CreateEventQuery();
    return query != Gfx::QueryId::None;
}

void CFence::Wait()
{
    Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr;
    if (!issued || !device || query == Gfx::QueryId::None)
        return;
    // Polls without sleeping. Any result other than NotReady ends the loop, an error included, so
    // a failing device does not hang it.
    while (device->GetQueryData(query, true) == Gfx::EResult::NotReady) {
    }
    issued = false;
}

// Waits for the marker of the previous call, then issues a new one and returns without waiting for
// that. Called once per frame, this keeps the processor at most about one frame ahead of the card.
void CFence::IssueAndWait()
{
    Wait();
    Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr;
    if (device && query != Gfx::QueryId::None)
        issued = device->IssueQuery(query);
}

void CFence::OnDeviceLost()
{
    ReleaseQuery();
}

void CFence::OnDeviceReset()
{
    // If this fails, query stays None and both waiting and issuing do nothing.
    Create();
}

// The rasterizer's factories and lists ----------------------------------------------

void CRasterizerStateCache::AddBuffer(IEngineManaged* buffer)
{
    std::lock_guard<std::mutex> lock(bufferLock);
    buffers.push_back(buffer);
}

// Removing a buffer that was never listed changes nothing, which the destructor of a failed
// creation relies on.
void CRasterizerStateCache::RemoveBuffer(IEngineManaged* buffer)
{
    std::lock_guard<std::mutex> lock(bufferLock);
    buffers.erase(std::remove(buffers.begin(), buffers.end(), buffer), buffers.end());
}

void CRasterizerStateCache::AddFence(IEngineManaged* fence)
{
    std::lock_guard<std::mutex> lock(fenceLock);
    fences.push_back(fence);
}

void CRasterizerStateCache::RemoveFence(IEngineManaged* fence)
{
    std::lock_guard<std::mutex> lock(fenceLock);
    fences.erase(std::remove(fences.begin(), fences.end(), fence), fences.end());
}

// The handlers run with the list's mutex held, and std::mutex is not recursive: a handler that
// created or destroyed a listed object would deadlock. The buffer lock is given up before the
// fence lock is taken, so the two are never held together.
void CRasterizerStateCache::OnListedDeviceLost()
{
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        for (IEngineManaged* buffer : buffers)
            buffer->OnDeviceLost();
    }
    std::lock_guard<std::mutex> lock(fenceLock);
    for (IEngineManaged* fence : fences)
        fence->OnDeviceLost();
}

void CRasterizerStateCache::OnListedDeviceReset()
{
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        for (IEngineManaged* buffer : buffers)
            buffer->OnDeviceReset();
    }
    std::lock_guard<std::mutex> lock(fenceLock);
    for (IEngineManaged* fence : fences)
        fence->OnDeviceReset();
}

std::size_t CRasterizerStateCache::GetBufferCount()
{
    std::lock_guard<std::mutex> lock(bufferLock);
    return buffers.size();
}

std::size_t CRasterizerStateCache::GetFenceCount()
{
    std::lock_guard<std::mutex> lock(fenceLock);
    return fences.size();
}

namespace {

// Lists a created buffer, or drops it when its creation failed.
template <class T>
T* Listed(CRasterizerStateCache& cache, T* buffer, bool created)
{
    if (!created) {
        // Drops the reference the factory held, so the caller gets null and has nothing to clean
        // up.
        buffer->Release();
        return nullptr;
    }
    cache.AddBuffer(buffer);
    return buffer;
}

} // namespace

CVertexBuffer* CRasterizerStateCache::CreateVertexBufferForFormat(std::uint32_t mask, std::uint32_t vertexCount)
{
    auto* buffer = new (std::nothrow) CVertexBuffer(this);
    return buffer ? Listed(*this, buffer, buffer->CreateDynamic(mask, vertexCount)) : nullptr;
}

CVertexBuffer* CRasterizerStateCache::CreateVertexBuffer(std::uint32_t mask, void* data, std::uint32_t vertexCount)
{
    auto* buffer = new (std::nothrow) CVertexBuffer(this);
    if (!buffer) {
        // The block belongs to this call even when no buffer object could be allocated to take it.
        FileFree(data);
        return nullptr;
    }
    return Listed(*this, buffer, buffer->CreateFromData(mask, data, vertexCount));
}

CVertexBuffer* CRasterizerStateCache::CreateVertexBufferFromFile(IFile* file)
{
    auto* buffer = new (std::nothrow) CVertexBuffer(this);
    return buffer ? Listed(*this, buffer, buffer->LoadFromFile(file)) : nullptr;
}

CIndexBuffer* CRasterizerStateCache::CreateIndexBuffer(std::uint32_t indexType, std::uint32_t primitive, void* data,
                                                       std::uint32_t indexCount)
{
    auto* buffer = new (std::nothrow) CIndexBuffer(this);
    if (!buffer) {
        FileFree(data);
        return nullptr;
    }
    return Listed(*this, buffer, buffer->Create(indexType, primitive, data, indexCount));
}

CIndexBuffer* CRasterizerStateCache::CreateIndexBufferFromFile(IFile* file)
{
    auto* buffer = new (std::nothrow) CIndexBuffer(this);
    return buffer ? Listed(*this, buffer, buffer->LoadFromFile(file)) : nullptr;
}

CPrimitiveBuffer* CRasterizerStateCache::CreatePrimitiveBuffer(std::uint32_t primitive, std::uint32_t mask,
                                                               std::uint32_t vertexCount)
{
    auto* buffer = new (std::nothrow) CPrimitiveBuffer(this);
    return buffer ? Listed(*this, buffer, buffer->Create(primitive, mask, vertexCount)) : nullptr;
}

CInstancingBuffer* CRasterizerStateCache::CreateInstancingBuffer(std::uint32_t instanceCount)
{
    auto* buffer = new (std::nothrow) CInstancingBuffer(this);
    return buffer ? Listed(*this, buffer, buffer->Create(instanceCount)) : nullptr;
}

CFence* CRasterizerStateCache::CreateFence()
{
    auto* fence = new (std::nothrow) CFence(this);
    if (!fence)
        return nullptr;
    if (!fence->Create()) {
        // Fences are deleted directly, not reference counted. The destructor's removal finds
        // nothing, as the fence is listed only after its query exists.
        delete fence;
        return nullptr;
    }
    AddFence(fence);
    return fence;
}

} // namespace Engine
