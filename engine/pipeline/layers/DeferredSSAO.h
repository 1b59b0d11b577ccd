#pragma once
// Screen-space ambient occlusion: the occlusion of each marked pixel from
// the G-buffer's depth and normals, drawn into "SSAO_RT" (half size at
// quality 1, full size above) and blurred there. Ambient and lights read the
// result; while SSAO is off they read the white DefaultSSAO texture.

#include "engine/pipeline/layers/DeferredLayer.h"

#include <cstdint>
#include <memory>

namespace Engine {

class CSSAOBlurFilter;

class CDeferredSSAO : public CDeferredLayer {
public:
    static constexpr const char* kTargetName = "SSAO_RT";
    static constexpr const char* kNoiseName = "SSAO noise";
    static constexpr const char* kDefaultTexture = "Textures/Engine/DefaultSSAO.tex";
    static constexpr std::uint32_t kNoiseSize = 4;

    explicit CDeferredSSAO(CRasterizer* rasterizer);
    ~CDeferredSSAO() override;

    void DebugDraw() override;
    bool Create(std::uint32_t quality, std::uint32_t width, std::uint32_t height) override;
    // first spare: TEMP_RT_1's frame buffer, second spare: HALF_RT_1's.
    void Apply(CGBuffer* gbuffer, CLightPrePassBuffer* lightBuffer, CCamera* camera, CFrameBuffer* destination,
               CFrameBuffer* spare1, CFrameBuffer* spare2) override;
    bool Rebuild(std::uint32_t quality) override;

    bool CreateTarget(std::uint32_t quality, std::uint32_t width, std::uint32_t height);
    void ReleaseAll();

    // "SSAO_RT" while there is one above quality 0, else DefaultSSAO.
    std::int32_t GetResultTexture() const;

    // The 4 x 4 noise texels (A8R8G8B8, row by row): unit vectors from a
    // generator seeded with 0, so that every run draws the same pattern.
    static void BuildNoiseTexels(std::uint32_t texels[kNoiseSize * kNoiseSize]);

    bool IsReady() const { return ready; }
    std::int32_t GetTarget() const { return target; }
    std::int32_t GetNoiseTexture() const { return noiseTexture; }
    std::int32_t GetDefaultTexture() const { return defaultTexture; }
    CFrameBuffer* GetFrameBuffer() const { return frameBuffer; }
    CSSAOBlurFilter* GetBlurFilter() const { return blur.get(); }

private:
    void ReleaseTarget();

    bool ready = false;
    std::int32_t noiseTexture = -1;
    std::int32_t target = -1;
    CFrameBuffer* frameBuffer = nullptr;
    std::int32_t defaultTexture = -1;
    std::unique_ptr<CSSAOBlurFilter> blur;
};

} // namespace Engine
