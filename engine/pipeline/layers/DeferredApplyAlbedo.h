#pragma once
// The lit image of the deferred path: the accumulated light (both targets
// at light quality 3) times the surface colour, into FULL_RT.

#include "engine/pipeline/layers/DeferredLayer.h"

#include <cstdint>

namespace Engine {

class CDeferredApplyAlbedo : public CDeferredLayer {
public:
    explicit CDeferredApplyAlbedo(CRasterizer* rasterizer) : CDeferredLayer(rasterizer) {}

    bool Create(std::uint32_t quality, std::uint32_t width, std::uint32_t height) override;
    void Apply(CGBuffer* gbuffer, CLightPrePassBuffer* lightBuffer, CCamera* camera, CFrameBuffer* destination,
               CFrameBuffer* spare1, CFrameBuffer* spare2) override;
    bool IsReady() const { return ready; }

private:
    bool ready = false;
};

} // namespace Engine
