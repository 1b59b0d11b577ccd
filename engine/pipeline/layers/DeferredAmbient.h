#pragma once
// The ambient term of the deferred path, added into the light-accumulation
// target: the environment's ambient cube looked up along each pixel's
// normal, times its ambient colour and the occlusion texture it is given.

#include "core/math/Matrix44.h"
#include "engine/pipeline/layers/DeferredLayer.h"

#include <cstdint>

namespace Engine {

class CDeferredAmbient : public CDeferredLayer {
public:
    explicit CDeferredAmbient(CRasterizer* rasterizer) : CDeferredLayer(rasterizer) {}
    ~CDeferredAmbient() override;

    bool Create(std::uint32_t quality, std::uint32_t width, std::uint32_t height) override;
    // destination: the light pre-pass buffer's single frame buffer.
    void Apply(CGBuffer* gbuffer, CLightPrePassBuffer* lightBuffer, CCamera* camera, CFrameBuffer* destination,
               CFrameBuffer* spare1, CFrameBuffer* spare2) override;

    // Holds a reference to the texture, giving back the one held before.
    void SetOcclusionTexture(std::int32_t handle);
    void ReleaseOcclusionTexture();
    std::int32_t GetOcclusionTexture() const { return occlusionTexture; }
    bool IsReady() const { return ready; }

    // The inverse of a rotation-and-translation matrix whose rotation columns
    // may carry a scale: the columns are normalised first.
    static CMatrix44 InverseRigid(const CMatrix44& matrix);

private:
    bool ready = false;
    std::int32_t occlusionTexture = -1;
};

} // namespace Engine
