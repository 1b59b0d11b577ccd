#pragma once
// The light without a position: parallel rays along the node's world +Z
// axis. It covers the whole target without a volume, shadows through three
// cascades in the shared shadow target, and can project a 2D texture along
// its own direction or straight down.

#include "engine/pipeline/lights/Light.h"

namespace Engine {

class CDirectionalLight : public CLight {
public:
    CDirectionalLight(CRasterizer* rasterizer, std::uint32_t flags, CLightManager* manager,
                      std::int32_t lowestLightQuality);

    void UpdateWorldTransform() override;

    ELightType GetType() const override { return LIGHT_DIRECTIONAL; }
    bool IsVisible(const CFrustum&) override { return true; }
    void GetScissorRect(CCamera& camera, std::uint32_t width, std::uint32_t height, SScreenRect& rect) override;
    void SetLightConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld) override;
    void SetProjectorConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld) override;
    void SetShadowConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld,
                            std::uint32_t shadowWidth, std::uint32_t shadowHeight) override;
    void SetShadowMatrices(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld,
                           std::uint32_t shadowWidth, std::uint32_t shadowHeight) override;
    std::int32_t RenderShadowMap(CQuadTree* quadTree, CCamera& camera, const CBoundingBox& casterBounds,
                                 std::uint32_t casterMask) override;
    // The signed distance along the light direction, not a squared one.
    float GetDistanceSq(const CVector3& point) override;
    bool Overlaps(CDrawableEngineNode&) override { return true; }
    bool SetProjectedTexture(std::int32_t handle) override;
    bool LoadProjectedTexture(const char* name) override;

    // The two caster-culling routines of the cascade render.
    std::int32_t RenderShadowCascadesConvex();
    std::int32_t RenderShadowCascades();

    // The world +Z axis.
    CVector3 GetLightDirection();
    void SetProjectedTextureScale(const CVector2& value) { projectedScale = value; }
    void SetProjectedTextureOffset(const CVector2& value) { projectedOffset = value; }
    void SetWorldProjection(bool on) { worldProjection = on; }
    const CVector2& GetProjectedTextureScale() const { return projectedScale; }
    const CVector2& GetProjectedTextureOffset() const { return projectedOffset; }
    bool GetWorldProjection() const { return worldProjection; }

    // Written by the cascade render.
    float splitDistances[3] = {};
    CMatrix44 lightViewRotation;
    float cascadeScales[3][4] = {};
    float cascadeOffsets[3][4] = {};
    float cascadeAtlas[3][4] = {};

private:
    CVector2 projectedScale{1.0f, 1.0f};
    CVector2 projectedOffset{0.0f, 0.0f};
    bool worldProjection = false;
};

} // namespace Engine
