/*
 * Coordinates one mesh's skinning between the main thread, which requests runs and waits in Settle
 * before reading results, and the run, which records its slots through BeginSlots and its
 * completion through FinishFrame.
 */
#include "engine/scene/models/SkinHandoff.h"

#include "engine/scene/models/SkinBuffer.h"
#include "engine/scene/models/SkinningJob.h"

#include <algorithm>
#include <new>

namespace Engine {

CSkinHandoff::~CSkinHandoff()
{
    // A pending run may still write to the slot buffers, so they outlive the wait.
    if (job) {
        job->Wait();
        delete job;
        job = nullptr;
    }
    for (CSkinBuffer*& buffer : buffers) {
        delete buffer;
        buffer = nullptr;
    }
}

bool CSkinHandoff::MakeJob(CRasterizer* rasterizer)
{
    if (!job)
        job = new (std::nothrow) CSkinningJob(rasterizer);
    return job && job->Init();
}

CSkinningJob* CSkinHandoff::Request(std::int32_t quality, std::int32_t frame)
{
    // Asking for quality 1, then 0, in the same frame keeps 1; a new frame starts from its own
    // value.
    if (requestFrame == frame)
        quality = std::max(quality, fullSkinning.load());
    fullSkinning.store(quality);
    requestFrame = frame;
    // Once the frame is skinned a further run would only find it done.
    if (job && !job->IsPending() && skinnedFrame.load() != frame)
        return job;
    return nullptr;
}

CSkinHandoff::CSettled CSkinHandoff::Settle() const
{
    if (job)
        job->Wait();
    return CSettled(*this);
}

void CSkinHandoff::CRun::BeginSlots(std::int32_t slotIndex, std::int32_t previousSlotIndex)
{
    owner.slot.store(slotIndex);
    owner.previousSlot.store(previousSlotIndex);
    // Must precede FinishFrame, which overwrites skinnedFrame.
    owner.previousSkinnedFrame.store(owner.skinnedFrame.load());
}

void CSkinHandoff::CRun::FinishFrame(std::int32_t frame)
{
    owner.skinnedFrame.store(frame);
    owner.skinnedFrames.store(std::min(owner.skinnedFrames.load() + 1, 2));
}

} // namespace Engine
