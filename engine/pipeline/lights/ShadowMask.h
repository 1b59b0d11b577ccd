#pragma once
// The screen-sized shadow term of one light: the light renders its shadow
// map, one full-screen pass over the G-buffer depth turns it into
// "SHADOW_MASK_RT" inside the light's stencil, and at shadow quality 2 and 3
// the mask is blurred. The light pass draws the light right after, since the
// next shadowed light overwrites the mask.

#include "core/math/BoundingBox.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class CCamera;
class CFrameBuffer;
class CGBuffer;
class CLight;
class CQuadTree;
class CShadowMaskBlurFilter;
class CState;

class CShadowMask : public IEngineManaged {
public:
    static constexpr const char* kMaskName = "SHADOW_MASK_RT";
    static constexpr const char* kIndexCubeName = "Index cubemap";
    static constexpr std::uint32_t kIndexCubeSize = 16;

    explicit CShadowMask(CRasterizer* rasterizer);
    ~CShadowMask() override;
    CShadowMask(const CShadowMask&) = delete;
    CShadowMask& operator=(const CShadowMask&) = delete;

    void OnDeviceLost() override {}
    void OnDeviceReset() override {}

    bool Init(std::uint32_t shadowQuality, std::uint32_t width, std::uint32_t height);
    void Release();
    bool LoadShaders();
    void ReleaseShaders();
    bool SetQuality(std::uint32_t level)
    {
        shadowQuality = level;
        return true;
    }

    // Leaves the mask white (no shadow) when the light's shadow render has
    // no map to give, and when a scratch frame buffer is missing.
    void Render(CGBuffer* gbuffer, CQuadTree* quadTree, CCamera& camera, CLight& light,
                const CBoundingBox& casterBounds, CState& stencil, std::uint8_t stencilMask, CFrameBuffer* scratch1,
                CFrameBuffer* scratch2, CFrameBuffer* scratch3);

    bool IsInitialised() const { return initialised; }
    std::uint32_t GetQuality() const { return shadowQuality; }
    std::int32_t GetMaskTexture() const { return maskTexture; }
    CFrameBuffer* GetMaskFrameBuffer() const { return maskFrameBuffer; }
    std::int32_t GetIndexCube() const { return indexCube; }
    std::int32_t GetVertexShader() const { return vertexShader; }
    std::int32_t GetShadowShader(std::uint32_t quality, std::uint32_t type) const
    {
        return quality < 4 && type < 3 ? shadowShaders[quality][type] : -1;
    }
    std::int32_t GetPlainShader(std::uint32_t quality, std::uint32_t type) const
    {
        return quality < 4 && type < 3 ? plainShaders[quality][type] : -1;
    }
    std::int32_t GetEdgeShader(std::uint32_t quality) const { return quality < 4 ? edgeShaders[quality] : -1; }
    CShadowMaskBlurFilter* GetBlurFilter() const { return blurFilter; }

    // The A8R8G8B8 texels of a face of the index cube: the face's number in
    // red (bit 0), green (bit 1) and blue (bit 2), alpha 0.
    static std::uint32_t IndexCubeTexel(std::uint32_t face);

private:
    // The freshly cleared mask, white, without a mask pass.
    void ClearMask();

    bool initialised = false;
    std::int32_t maskTexture = -1;
    CFrameBuffer* maskFrameBuffer = nullptr;
    std::int32_t vertexShader = -1;
    std::int32_t shadowShaders[4][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    std::int32_t plainShaders[4][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    std::int32_t edgeShaders[4] = {-1, -1, -1, -1};
    std::int32_t indexCube = -1;
    CShadowMaskBlurFilter* blurFilter = nullptr;
    std::uint32_t shadowQuality = 3;
};

} // namespace Engine
