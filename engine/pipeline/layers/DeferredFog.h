#pragma once
// Distance fog over the lit image of the deferred path, by the
// environment's fog type (none, linear, exponential, squared exponential,
// height), blended over FULL_RT or added to it.

#include "engine/pipeline/layers/DeferredLayer.h"

#include <cstdint>

namespace Engine {

class CDeferredFog : public CDeferredLayer {
public:
    static constexpr std::uint32_t kFogTypeCount = 5;

    explicit CDeferredFog(CRasterizer* rasterizer) : CDeferredLayer(rasterizer) {}
    ~CDeferredFog() override;

    bool Create(std::uint32_t quality, std::uint32_t width, std::uint32_t height) override;
    void Apply(CGBuffer* gbuffer, CLightPrePassBuffer* lightBuffer, CCamera* camera, CFrameBuffer* destination,
               CFrameBuffer* spare1, CFrameBuffer* spare2) override;

    // The shader flag bits of the fog types, in type order.
    static std::uint32_t GetFogShaderFlags(std::uint32_t type);
    std::int32_t GetFogShader(std::uint32_t type) const { return type < kFogTypeCount ? fogShaders[type] : -1; }
    bool IsReady() const { return ready; }

private:
    void ReleaseFogShaders();

    bool ready = false;
    std::int32_t fogShaders[kFogTypeCount] = {-1, -1, -1, -1, -1};
};

} // namespace Engine
