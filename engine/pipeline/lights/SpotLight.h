#pragma once
// The cone light: shines along local +Z up to its range within the full
// fall-off angle. It is drawn as the manager's cone volume stretched to the
// angle, shadows through one perspective map in a corner of the shared
// shadow target, and can project a 2D texture through its cone.

#include "engine/pipeline/lights/PointLight.h"

namespace Engine {

class CSpotLight : public CLight {
public:
    CSpotLight(CRasterizer* rasterizer, std::uint32_t flags, CLightManager* manager, std::int32_t lowestLightQuality);

    void UpdateWorldTransform() override;

    ELightType GetType() const override { return LIGHT_SPOT; }
    bool IsVisible(const CFrustum& frustum) override;
    void GetScissorRect(CCamera& camera, std::uint32_t width, std::uint32_t height, SScreenRect& rect) override;
    void SetLightConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld) override;
    void SetProjectorConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld) override;
    void SetShadowConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld,
                            std::uint32_t shadowWidth, std::uint32_t shadowHeight) override;
    void SetShadowMatrices(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld,
                           std::uint32_t shadowWidth, std::uint32_t shadowHeight) override;
    std::int32_t RenderShadowMap(CQuadTree* quadTree, CCamera& camera, const CBoundingBox& casterBounds,
                                 std::uint32_t casterMask) override;
    float GetDistanceSq(const CVector3& point) override;
    bool Overlaps(CDrawableEngineNode& node) override;
    bool SetProjectedTexture(std::int32_t handle) override;
    bool LoadProjectedTexture(const char* name) override;

    void SetRadius(float value) override;
    float GetRadius() const override { return range; }
    // The full opening angle in radians, clamped to [0.05 pi, 0.5 pi]: a
    // usable cone whose volume, constants and shadow projection stay finite.
    void SetFallOff(float angle);
    float GetFallOff() const { return fallOff; }
    const CMatrix44& GetViewProjection();
    const CFrustum& GetFrustum();
    CVector3 GetTarget();
    std::uint32_t GetShadowSize() const { return shadowSize; }

    static constexpr float kMinFallOff = 0.05f * 3.14159265f;
    static constexpr float kMaxFallOff = 0.5f * 3.14159265f;

private:
    float range = 1.0f;
    float fallOff = 0.785398163f;
    CMatrix44 viewProjection;
    CFrustum frustum;
    std::uint32_t shadowSize = 1;
};

} // namespace Engine
