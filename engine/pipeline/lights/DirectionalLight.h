#pragma once
// The light without a position: parallel rays along the node's world +Z
// axis. It covers the whole target without a volume, shadows through three
// cascades in the shared shadow target, and can project a 2D texture along
// its own direction or straight down.

#include "engine/pipeline/lights/Light.h"

namespace Engine {

// Far view distance of cascade i of n: near x (far / near) ^ ((i / n) ^ p),
// p = 0.4 at low shadow quality and 0.5 otherwise.
float CascadeSplitDistance(std::uint32_t i, std::uint32_t n, float nearValue, float farValue, bool low);

// A cascade's light-space box: grown to the slice diameter in x and y,
// snapped to whole texels, and the same box without the growth margins.
struct SCascadeBox {
    CBoundingBox box;
    CBoundingBox inner;
    float padX = 0.0f;
    float padY = 0.0f;
};
// sliceCorners: the slice's eight corners in light space; farCornersMaxZ the
// largest light z of the view's far corners.
SCascadeBox FitCascadeBox(const CVector3 sliceCorners[8], float farCornersMaxZ, float zmin, bool low,
                          float sliceRadius, std::uint32_t cellSize);
// The scale, offset and atlas rows of a cascade's box in the 2 x 2 atlas.
void CascadeRows(const CBoundingBox& box, float su, float sv, std::uint32_t cascade, float scale[4], float offset[4],
                 float atlas[4]);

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

    // The two caster-culling routines of the cascade render: through the
    // swept convex caster volume, or the visible bounds grown towards the light.
    std::int32_t RenderShadowCascadesConvex(CQuadTree* quadTree, CCamera& camera, const CBoundingBox& casterBounds,
                                            std::uint32_t casterMask);
    std::int32_t RenderShadowCascades(CQuadTree* quadTree, CCamera& camera, const CBoundingBox& casterBounds,
                                      std::uint32_t casterMask);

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
    std::int32_t RenderCascades(CQuadTree* quadTree, CCamera& camera, const CBoundingBox& casterBounds,
                                std::uint32_t casterMask, bool convex);

    CVector2 projectedScale{1.0f, 1.0f};
    CVector2 projectedOffset{0.0f, 0.0f};
    bool worldProjection = false;
};

} // namespace Engine
