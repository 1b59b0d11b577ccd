/*
 * Skins one mesh on the CPU: SkinMeshRecord takes a run on the mesh's hand-off, finds or makes the
 * skin buffer of the requested slot, locks it and has the kernels write into it. CSkinningJob only
 * stores a request in Setup and replays it in Execute, so what the request points to must outlive
 * the run. The worker context marks its thread on start and unmarks it on end.
 */
#include "engine/scene/models/SkinningJob.h"

#include "engine/device/Buffers.h"
#include "engine/device/VertexFormat.h"
#include "engine/resources/Mesh.h"
#include "engine/scene/models/SkinHandoff.h"
#include "engine/scene/models/SkinBuffer.h"
#include "engine/scene/models/SkinningKernels.h"

#include <algorithm>
#include <new>

namespace Engine {

bool SkinMeshRecord(CRasterizer* rasterizer, const SSkinRequest& request, bool createBuffer)
{
    if (!request.skin || !request.source || !request.ranges || !request.skinMatrices)
        return false;
    CSkinHandoff::CRun run(*request.skin);
    if (run.IsSkinned(request.frame))
        return false;
    const std::int32_t fullSkinning = run.ReadQuality();
    const std::uint32_t vertexCount = request.source->GetVertexCount();
    // A reference into the hand-off: a buffer made below stays in its slot for later runs, and the
    // reset to null after a failed Create lets the next run try again.
    CSkinBuffer*& buffer = run.Buffer(request.slot);
    if (!buffer && createBuffer) {
        buffer = new (std::nothrow) CSkinBuffer(rasterizer);
        if (buffer && !buffer->Create(std::uint64_t(vertexCount) * CSkinBuffer::kStride, false)) {
            delete buffer;
            buffer = nullptr;
        }
    }
    if (!buffer)
        return false;
    buffer->Reset();
    run.BeginSlots(request.slot, request.previousSlot);

    // Read only: the memory copy the source keeps, not its write pointer,
    // whose dirty mark the main thread may be using.
    const std::uint32_t stride = GetVertexSize(request.source->GetFormat());
    const std::uint8_t* source = request.source->GetCopy();
    // Every vertex must fit in the copy; 1000 vertices at stride 68 need 68000 bytes. The product
    // is 64-bit so that it cannot wrap.
    if (!source || stride < kSkinSourceMinStride || std::uint64_t(vertexCount) * stride > request.source->GetSize())
        return false;
    std::uint32_t offset = 0, bufferIndex = 0;
    auto* destination = static_cast<std::uint8_t*>(buffer->Lock(vertexCount, offset, bufferIndex));
    if (!destination)
        return false;
    run.SetVertexCount(request.slot, static_cast<std::int32_t>(vertexCount));
    if (fullSkinning == 1) {
        const SkinKernel kernels[4] = {SkinVertices1, SkinVertices2, SkinVertices3, SkinVertices4};
        for (std::uint32_t k = 0; k < kMeshSkinRangeCount; ++k) {
            const SMeshSkinRange& range = request.ranges[k];
            if (range.vertexCount == 0)
                continue;
            // Range k holds vertices with k + 1 influences. Both sides start at firstVertex, so
            // vertices keep their index: vertex 100 at stride 68 is read at byte 6800 and written
            // at 6400.
            kernels[k](destination + std::uint64_t(kSkinnedVertexBytes) * range.firstVertex,
                       source + std::uint64_t(stride) * range.firstVertex, request.skinMatrices, stride,
                       range.vertexCount);
        }
    } else {
        // Any other quality skins the whole mesh by each vertex's first bone, without reading the
        // ranges.
        SkinVertices1(destination, source, request.skinMatrices, stride, vertexCount);
    }
    run.FinishFrame(request.frame);
    buffer->Unlock();
    return true;
}

void CSkinningJob::Setup(CVertexBuffer* source, const SMeshSkinRange* ranges, const CMatrix44* skinMatrices,
                         CSkinHandoff* skin, std::int32_t slot, std::int32_t previousSlot, std::int32_t frame)
{
    request.source = source;
    request.ranges = ranges;
    request.skinMatrices = skinMatrices;
    request.skin = skin;
    request.slot = slot;
    request.previousSlot = previousSlot;
    request.frame = frame;
    ++setups;
}

void CSkinningJob::Execute() { SkinMeshRecord(rasterizer, request, true); }

void CSkinningWorkerContext::OnThreadStart() { MarkSkinningWorkerThread(true); }

void CSkinningWorkerContext::OnThreadEnd() { MarkSkinningWorkerThread(false); }

} // namespace Engine
