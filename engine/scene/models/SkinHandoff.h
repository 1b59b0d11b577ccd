#pragma once
// What one skinned mesh of a model instance shares with the skinning worker,
// and when each side may touch it. One run of the mesh is pending at a time:
// its job. While it is pending,
//  - the run alone writes the stamps (frames, slots, vertex counts) and the
//    slot buffers, through a CRun, which only the skinning run can make;
//  - the main thread may only raise the quality, which the run reads once.
// The main thread reads the stamps and the buffers through a CSettled, which
// only Settle gives, after waiting for the pending run.

#include <atomic>
#include <cstdint>

namespace Engine {

class CRasterizer;
class CSkinBuffer;
class CSkinningJob;
struct SSkinRequest;

bool SkinMeshRecord(CRasterizer* rasterizer, const SSkinRequest& request, bool createBuffer);

class CSkinHandoff {
public:
    static constexpr std::uint32_t kSlotCount = 4;

    CSkinHandoff() = default;
    // Waits for the pending run, then deletes the job and the slot buffers.
    ~CSkinHandoff();
    CSkinHandoff(const CSkinHandoff&) = delete;
    CSkinHandoff& operator=(const CSkinHandoff&) = delete;

    // Main thread, once: the job the mesh's runs go through.
    bool MakeJob(CRasterizer* rasterizer);
    // Null for a mesh that is not skinned.
    CSkinningJob* GetJob() const { return job; }

    // Main thread, any time. A request of the frame at quality 0 (first bone)
    // or 1 (every influence): later requests of the same frame only raise it.
    // Gives the job to set up and submit when none is pending and the frame
    // is not skinned yet: the colour pass and every shadow view share one run.
    CSkinningJob* Request(std::int32_t quality, std::int32_t frame);
    // For a run set up by hand, outside the requests.
    void SetQuality(std::int32_t quality) { fullSkinning.store(quality); }
    std::int32_t GetQuality() const { return fullSkinning.load(); }
    std::int32_t GetRequestFrame() const { return requestFrame; }

    // What the last run left, read on the main thread with no run pending.
    class CSettled {
    public:
        std::int32_t GetSkinnedFrame() const { return owner.skinnedFrame.load(); }
        std::int32_t GetPreviousSkinnedFrame() const { return owner.previousSkinnedFrame.load(); }
        std::int32_t GetSlot() const { return owner.slot.load(); }
        std::int32_t GetPreviousSlot() const { return owner.previousSlot.load(); }
        // Frames skinned, counted up to 2: with 2, the previous slot holds a frame too.
        std::int32_t GetSkinnedFrames() const { return owner.skinnedFrames.load(); }
        std::int32_t GetVertexCount(std::int32_t slotIndex) const { return owner.vertexCounts[Wrap(slotIndex)].load(); }
        CSkinBuffer* GetBuffer(std::int32_t slotIndex) const { return owner.buffers[Wrap(slotIndex)]; }
        CSkinBuffer* GetCurrentBuffer() const { return GetBuffer(GetSlot()); }
        CSkinBuffer* GetPreviousBuffer() const { return GetBuffer(GetPreviousSlot()); }

    private:
        friend class CSkinHandoff;
        explicit CSettled(const CSkinHandoff& owner) : owner(owner) {}
        const CSkinHandoff& owner;
    };
    // Waits for the pending run, if any.
    CSettled Settle() const;

    // The run's side: while its job is pending, or on the main thread with none pending.
    class CRun {
    public:
        bool IsSkinned(std::int32_t frame) const { return owner.skinnedFrame.load() == frame; }
        // Read once a run: the main thread may raise it meanwhile.
        std::int32_t ReadQuality() const { return owner.fullSkinning.load(); }
        CSkinBuffer*& Buffer(std::int32_t slotIndex) { return owner.buffers[Wrap(slotIndex)]; }
        // The slots of this run; the frame skinned so far becomes the previous one.
        void BeginSlots(std::int32_t slotIndex, std::int32_t previousSlotIndex);
        void SetVertexCount(std::int32_t slotIndex, std::int32_t count)
        {
            owner.vertexCounts[Wrap(slotIndex)].store(count);
        }
        void FinishFrame(std::int32_t frame);

    private:
        friend bool SkinMeshRecord(CRasterizer* rasterizer, const SSkinRequest& request, bool createBuffer);
        explicit CRun(CSkinHandoff& owner) : owner(owner) {}
        CSkinHandoff& owner;
    };

private:
    static std::uint32_t Wrap(std::int32_t slotIndex)
    {
        return static_cast<std::uint32_t>(slotIndex) & (kSlotCount - 1);
    }

    CSkinningJob* job = nullptr;
    std::int32_t requestFrame = -1; // main thread only
    std::atomic<std::int32_t> fullSkinning{0};
    std::atomic<std::int32_t> skinnedFrame{-1};
    std::atomic<std::int32_t> previousSkinnedFrame{-1};
    std::atomic<std::int32_t> slot{1};
    std::atomic<std::int32_t> previousSlot{0};
    std::atomic<std::int32_t> skinnedFrames{0};
    std::atomic<std::int32_t> vertexCounts[kSlotCount] = {};
    CSkinBuffer* buffers[kSlotCount] = {};
};

} // namespace Engine
