#pragma once
// Stand-ins until the CPU skinning and the model attachments are built. The
// skinning job starts, is never pending and never skins, so a skinned mesh
// is drawn in its bind pose from its own vertex buffer; the skin buffer holds
// no vertices. The attachment creators make nothing and succeed.

#include <cstdint>

namespace Engine {

class CRasterizer;
class CVertexBuffer;
struct SMeshInstanceData;
struct SMeshSkinRange;

class CSkinBuffer {
public:
    // The vertex buffer of the buffer index; none here.
    CVertexBuffer* GetVertexBuffer(std::uint32_t) const { return nullptr; }
};

class CSkinningJob {
public:
    explicit CSkinningJob(CRasterizer* rasterizer) : rasterizer(rasterizer) {}

    bool Init() { return true; }
    void Shutdown() {}
    bool IsPending() const { return false; }
    void Wait() {}
    // Stores the request; nothing runs it.
    void Setup(CVertexBuffer* source, const SMeshSkinRange* ranges, const void* skinMatrices,
               SMeshInstanceData* record, std::int32_t slot, std::int32_t previousSlot, std::int32_t frame)
    {
        this->source = source;
        this->ranges = ranges;
        this->skinMatrices = skinMatrices;
        this->record = record;
        this->slot = slot;
        this->previousSlot = previousSlot;
        this->frame = frame;
        ++setups;
    }
    std::int32_t GetSetupCount() const { return setups; }
    std::int32_t GetFrame() const { return frame; }
    CRasterizer* GetRasterizer() const { return rasterizer; }

private:
    CRasterizer* rasterizer;
    CVertexBuffer* source = nullptr;
    const SMeshSkinRange* ranges = nullptr;
    const void* skinMatrices = nullptr;
    SMeshInstanceData* record = nullptr;
    std::int32_t slot = 1;
    std::int32_t previousSlot = 0;
    std::int32_t frame = -1;
    std::int32_t setups = 0;
};

} // namespace Engine
