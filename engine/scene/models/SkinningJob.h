#pragma once
// The CPU skinning of one skinned mesh of one model instance, run on the
// model manager's worker thread at most once per frame. It writes the mesh's
// skinned vertices into the skin buffer of the frame slot it was given and
// stamps the mesh's hand-off with the frame and slots, which the draws read
// after waiting for the job.

#include "core/RasterizerContext.h"
#include "core/WorkerPool.h"
#include "core/math/Matrix44.h"

#include <cstdint>

namespace Engine {

class CRasterizer;
class CVertexBuffer;
class CSkinHandoff;
struct SMeshSkinRange;

// What one skinning run reads.
struct SSkinRequest {
    CVertexBuffer* source = nullptr;
    const SMeshSkinRange* ranges = nullptr;
    const CMatrix44* skinMatrices = nullptr;
    CSkinHandoff* skin = nullptr;
    std::int32_t slot = 1;
    std::int32_t previousSlot = 0;
    std::int32_t frame = -1;
};

// The steps of a run on the calling thread; a missing slot buffer is made
// only when createBuffer is set. True when the frame was skinned.
bool SkinMeshRecord(CRasterizer* rasterizer, const SSkinRequest& request, bool createBuffer);

class CSkinningJob : public CWorkerThreadJob {
public:
    explicit CSkinningJob(CRasterizer* rasterizer) : rasterizer(rasterizer) {}
    ~CSkinningJob() override { CWorkerThreadJob::Shutdown(); }

    // Only while the job is not pending.
    void Setup(CVertexBuffer* source, const SMeshSkinRange* ranges, const CMatrix44* skinMatrices,
               CSkinHandoff* skin, std::int32_t slot, std::int32_t previousSlot, std::int32_t frame);
    void Execute() override;

    CRasterizer* GetRasterizer() const { return rasterizer; }
    std::int32_t GetFrame() const { return request.frame; }
    std::int32_t GetSlot() const { return request.slot; }
    std::int32_t GetPreviousSlot() const { return request.previousSlot; }
    // How many runs were set up, each one queued once.
    std::uint32_t GetSetupCount() const { return setups; }

private:
    CRasterizer* rasterizer;
    SSkinRequest request;
    std::uint32_t setups = 0;
};

// The skinning worker's context: the worker makes no device call, so it holds
// no device context; it only marks its thread for the device checks.
class CSkinningWorkerContext : public IRasterizerContext {
public:
    void OnThreadStart() override;
    void OnThreadEnd() override;
};

} // namespace Engine
