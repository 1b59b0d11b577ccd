#pragma once
// The deferred path's geometry buffer and the linear depth both paths make:
// four screen-size targets (albedo, material properties, normal, depth), a
// spare normal target that decals read while they write the normals, half
// size copies of depth and normal, the frame buffers over useful sets of
// them, the shaders that clear them and the filters that copy and
// down-sample them. The channel layout is the shaders' (Common.glsl).

#include "core/math/Matrix44.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class CFrameBuffer;
class CCopyFilter;
class CDownSampleFilter;
class CDownSampleDepthFilter;
class CCamera;

class CGBuffer : public IEngineManaged {
public:
    explicit CGBuffer(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CGBuffer() override;
    CGBuffer(const CGBuffer&) = delete;
    CGBuffer& operator=(const CGBuffer&) = delete;

    // full: the renderer's FULL_RT, which the forward frame buffer draws
    // into; depth: a depth texture for the frame buffers that take one, or -1
    // for the device's depth-stencil surface. False at the first missing
    // target, frame buffer, shader or filter; what was made stays until Release.
    bool Init(std::int32_t full, std::int32_t depth);
    void Release();
    bool CreateTargets(std::int32_t full, std::int32_t depth);
    void ReleaseTargets();

    // Fill every pixel of the four targets (deferred) or of the depth target
    // (forward, which then binds the forward frame buffer) with the clear
    // values; the frame buffer bound before is kept for RestoreTarget.
    void ClearDeferred(CCamera& camera);
    void ClearForward(CCamera& camera);
    void RestoreTarget();

    // The decal passes by decal quality: BeginDecals binds the albedo targets
    // (with the normals from quality 2, copied first to the spare, and the
    // material's red and green from quality 3), BindForDecals the material
    // targets; EndDecals binds what was bound before and gives colour targets
    // 0 to 2 back the write masks they had.
    void BeginDecals(std::uint32_t quality);
    void BindForDecals(std::uint32_t quality);
    void EndDecals();

    // Depth and normals into their half-size targets; the forward path needs depth only.
    void DownSample();
    void DownSampleDepth();

    // Previous projection x rotation of the previous view x inverse rotation
    // of this view: a view-space direction of this frame to last frame's clip
    // space, which gives the background its velocity.
    static CMatrix44 ComputeDirectionReprojection(const CMatrix44& previousProjection,
                                                  const CMatrix44& previousView, const CMatrix44& view);

    bool IsReady() const { return ready; }
    std::int32_t GetAlbedo() const { return albedo; }
    std::int32_t GetMaterialProps() const { return materialProps; }
    std::int32_t GetNormal() const { return normal; }
    std::int32_t GetDepth() const { return depth; }
    std::int32_t GetSpareNormal() const { return spareNormal; }
    std::int32_t GetHalfDepth() const { return halfDepth; }
    std::int32_t GetHalfNormal() const { return halfNormal; }

    CFrameBuffer* GetFillFrameBuffer() const { return fill; }
    CFrameBuffer* GetAlbedoFrameBuffer() const { return albedoOnly; }
    CFrameBuffer* GetAlbedoNormalFrameBuffer() const { return albedoNormal; }
    CFrameBuffer* GetAlbedoNormalMaterialFrameBuffer() const { return albedoNormalMaterial; }
    CFrameBuffer* GetMaterialFrameBuffer() const { return materialOnly; }
    CFrameBuffer* GetMaterialNormalFrameBuffer() const { return materialNormal; }
    CFrameBuffer* GetDepthFrameBuffer() const { return depthOnly; }
    CFrameBuffer* GetForwardFrameBuffer() const { return forward; }
    CFrameBuffer* GetSpareNormalFrameBuffer() const { return spareNormalTarget; }
    CFrameBuffer* GetHalfDepthFrameBuffer() const { return halfDepthTarget; }
    CFrameBuffer* GetHalfNormalFrameBuffer() const { return halfNormalTarget; }

    std::int32_t GetClearVertexShader() const { return clearVertexShader; }
    std::int32_t GetClearPixelShader() const { return clearPixelShader; }
    std::int32_t GetDepthClearPixelShader() const { return depthClearPixelShader; }

private:
    // Keeps the bound frame buffer, with a reference of its own.
    void SaveTarget();
    void ForgetSavedTarget();
    void Clear(CFrameBuffer* target, std::int32_t pixelShader, CCamera& camera);

    bool ready = false;
    std::int32_t albedo = -1;
    std::int32_t materialProps = -1;
    std::int32_t normal = -1;
    std::int32_t depth = -1;
    std::int32_t spareNormal = -1;
    std::int32_t halfDepth = -1;
    std::int32_t halfNormal = -1;

    CFrameBuffer* fill = nullptr;
    CFrameBuffer* albedoOnly = nullptr;
    CFrameBuffer* albedoNormal = nullptr;
    CFrameBuffer* albedoNormalMaterial = nullptr;
    CFrameBuffer* materialOnly = nullptr;
    CFrameBuffer* materialNormal = nullptr;
    CFrameBuffer* depthOnly = nullptr;
    CFrameBuffer* forward = nullptr;
    CFrameBuffer* spareNormalTarget = nullptr;
    CFrameBuffer* halfDepthTarget = nullptr;
    CFrameBuffer* halfNormalTarget = nullptr;

    CFrameBuffer* savedFrameBuffer = nullptr;
    std::uint32_t savedColorWriteMasks[3] = {15, 15, 15};

    std::int32_t clearVertexShader = -1;
    std::int32_t clearPixelShader = -1;
    std::int32_t depthClearPixelShader = -1;

    CDownSampleDepthFilter* depthDownSample = nullptr;
    CDownSampleFilter* downSample = nullptr;
    CCopyFilter* copy = nullptr;
};

} // namespace Engine
