#pragma once
// The omnidirectional light: a position and a spherical range. It is drawn
// as the manager's sphere volume inside a scissor rectangle, shadows through
// six cube faces rendered as a 3 x 2 atlas into the shared shadow target, and
// can project a cube texture.

#include "core/math/Vector3.h"
#include "engine/device/RenderState.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/pipeline/lights/PassStates.h"

namespace Engine {

// The cube faces in atlas order: +X, -X, +Y, -Y, +Z, -Z; face k sits in
// column k mod 3, row k div 3.
inline constexpr CVector3 kCubeFaceDirections[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                    {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
inline constexpr CVector3 kCubeFaceUps[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

// The near plane of the shadow projections, and the least far plane they
// use, so that a tiny range keeps a finite depth range.
inline constexpr float kShadowNear = 0.1f;
inline constexpr float kMinShadowFar = 2.0f * kShadowNear;
inline float ShadowFarPlane(float range) { return range > kMinShadowFar ? range : kMinShadowFar; }

// At or below this w a projected corner counts as behind the camera.
inline constexpr float kMinScissorW = 1e-4f;

// The screen rectangle of a light sphere: the whole target when the camera
// is inside it, when it reaches the camera plane, or when a projected value
// is not usable; otherwise the projected corners of its extents, clamped.
SScreenRect ComputeSphereScissorRect(CCamera& camera, const CSphere& sphere, std::uint32_t width,
                                     std::uint32_t height);

// The states of a shadow-map render: depth test and write less-or-equal,
// no blending, counter-clockwise faces culled, no colour writes, and the
// matrices kept for restoring.
class CShadowRenderStates {
public:
    explicit CShadowRenderStates(CRasterizerStateCache* cache);
    void Apply();
    void Restore();

private:
    CZState depth;
    CBlendState blend;
    CCullState cull;
    CColorWriteState colorWrite;
    CStoreMatricesState matrices;
};

class CPointLight : public CLight {
public:
    CPointLight(CRasterizer* rasterizer, std::uint32_t flags, CLightManager* manager, std::int32_t lowestLightQuality);

    void UpdateWorldTransform() override;

    ELightType GetType() const override { return LIGHT_POINT; }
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
    std::uint32_t GetFaceSize() const { return faceSize; }
    const CMatrix44& GetFaceMatrix(std::uint32_t face) const { return faceMatrices[face % 6]; }

    // The view of cube face k from position: the inverse of the face's
    // look-at basis times the move to the origin.
    static CMatrix44 MakeFaceView(std::uint32_t face, const CVector3& position);

private:
    float range = 1.0f;
    std::uint32_t faceSize = 1;
    CMatrix44 faceMatrices[6];
};

} // namespace Engine
