/*
 * Loads one mesh in file order: its parsed data, then the vertex buffer, then the index buffer.
 * Parse fills the tables from memory, LoadFromFile creates the buffers and checks the tables
 * against them, and a positions-only copy of the vertices is built in between. A load that fails
 * at any of these stages ends in ReleaseData, which leaves null buffers and no sub-meshes.
 */
#include "engine/resources/Mesh.h"

#include "core/files/FileSystem.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/device/VertexFormat.h"
#include "engine/resources/RecordIo.h"

#include <cstring>

namespace Engine {

namespace {

constexpr std::uint32_t kPositionBytes = 12;

// The locals fix the reading order: C++ does not specify the order in which constructor arguments
// are evaluated, so three reads inside the call could swap the axes.
CVector3 ReadVector(CRecordReader& reader)
{
    const float x = reader.F32();
    const float y = reader.F32();
    const float z = reader.F32();
    return CVector3(x, y, z);
}

// Clearing the caller's pointer lets ReleaseData run again, as it does in the destructor after a
// failed load.
template <typename T> void ReleaseBuffer(T*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

} // namespace

CMesh::CMesh(CRasterizerStateCache* cache) : IEngineResource(cache) {}

CMesh::~CMesh() { CMesh::ReleaseData(); }

bool CMesh::Parse()
{
    CStreamInMem* stream = GetStream();
    if (!stream)
        return false;
    CRecordReader reader(stream->CurrentPointer(), stream->Size() - stream->Tell());
    nodeIndex = reader.S32();
    flags = reader.U32();
    boundingBox.min = ReadVector(reader);
    boundingBox.max = ReadVector(reader);
    // Only skinned data contains these 32 bytes, so the flags have to be read before this test.
    if (IsSkinned()) {
        for (SMeshSkinRange& range : skinRanges) {
            range.firstVertex = reader.U32();
            range.vertexCount = reader.U32();
        }
    }
    const std::uint32_t count = reader.U32();
    // The product is taken in 64 bits: a count of 0x15555556 times 12 would wrap to 8 in 32 bits
    // and pass, and the resize would then be huge.
    if (!reader.Ok() || std::uint64_t(count) * kSubMeshBytes > reader.Remaining())
        return false;
    subMeshes.resize(count);
    for (SSubMesh& subMesh : subMeshes) {
        subMesh.materialIndex = reader.U32();
        subMesh.firstIndex = reader.U32();
        subMesh.indexCount = reader.U32();
    }
    return reader.Ok();
}

bool CMesh::LoadFromFile(IFile* file)
{
    // Once ok is false the later checks short-circuit, so they never touch a buffer that was not
    // made.
    bool ok = IResource::LoadFromFile(file) && cache;
    if (ok) {
        vertexBuffer = cache->CreateVertexBufferFromFile(file);
        ok = vertexBuffer && BuildPositionBuffer();
    }
    if (ok) {
        indexBuffer = cache->CreateIndexBufferFromFile(file);
        ok = indexBuffer != nullptr;
    }
    // Sub-meshes draw ranges of the index buffer and skin ranges read ranges
    // of the vertices: both must lie within them.
    for (const SSubMesh& subMesh : subMeshes)
        ok = ok && std::uint64_t(subMesh.firstIndex) + subMesh.indexCount <= indexBuffer->GetIndexCount();
    if (ok && IsSkinned())
        for (const SMeshSkinRange& range : skinRanges)
            ok = ok && std::uint64_t(range.firstVertex) + range.vertexCount <= vertexBuffer->GetVertexCount();
    if (!ok)
        ReleaseData();
    return ok;
}

bool CMesh::BuildPositionBuffer()
{
    const std::uint32_t count = vertexBuffer->GetVertexCount();
    const std::uint32_t stride = GetVertexSize(vertexBuffer->GetFormat());
    if (count == 0 || stride < kPositionBytes || (vertexBuffer->GetFormat() & kFormatPosition) == 0)
        return false;
    const std::uint8_t* source = vertexBuffer->GetWritePointer(0, vertexBuffer->GetSize());
    auto* positions = static_cast<unsigned char*>(FileAlloc(std::uint64_t(count) * kPositionBytes, kResourceVertexBuffer));
    // The position is taken from the first 12 bytes of each vertex: with a stride of 32, vertex 2
    // is copied from byte 64 to byte 24.
    if (source && positions)
        for (std::uint32_t i = 0; i < count; ++i)
            std::memcpy(positions + std::uint64_t(i) * kPositionBytes, source + std::uint64_t(i) * stride,
                        kPositionBytes);
    // The write pointer was only read through, so the vertices are unchanged and need no dirty
    // mark.
    vertexBuffer->ClearDirty();
    if (!source || !positions) {
        FileFree(positions);
        return false;
    }
    positionBuffer = cache->CreateVertexBuffer(kFormatPosition, positions, count);
    return positionBuffer != nullptr;
}

void CMesh::ReleaseData()
{
    ReleaseBuffer(vertexBuffer);
    ReleaseBuffer(positionBuffer);
    ReleaseBuffer(indexBuffer);
    nodeIndex = -1;
    flags = 0;
    subMeshes.clear();
    IResource::ReleaseData();
}

} // namespace Engine
