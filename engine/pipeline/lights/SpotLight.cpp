/*
 * Derives everything a cone light needs from its transform, range and fall-off angle, and uploads
 * it to the shaders. UpdateWorldTransform computes the bounds, volume matrix, view projection and
 * frustum together; SetRadius and SetFallOff only invalidate them, and the getters refresh them on
 * demand. RenderShadowMap draws the casters with that view projection and records the map size
 * that SetShadowConstants later needs, so the map has to be rendered first.
 */
#include "engine/pipeline/lights/SpotLight.h"

#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/QuadTree.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

CSpotLight::CSpotLight(CRasterizer* rasterizer, std::uint32_t flags, CLightManager* manager,
                       std::int32_t lowestLightQuality)
    : CLight(rasterizer, flags, manager, lowestLightQuality)
{
}

void CSpotLight::UpdateWorldTransform()
{
    CLight::UpdateWorldTransform();
    // Drops any scale inherited from the node, so that range and fallOff alone size the cone.
    worldTransform.scale = CVector3(1.0f, 1.0f, 1.0f);
    worldTransform.ToMatrix(worldMatrix);
    const float halfTan = std::tan(fallOff * 0.5f);
    // Radius of the cone's base disc: range 10 and a fall-off of pi/2 give tan(pi/4) * 10 = 10.
    const float t = halfTan * range;
    const CVector3 farCentre = worldTransform.TransformPoint(CVector3(0.0f, 0.0f, range));
    const CVector3 extent(t, t, t);
    // A cube of half-size t around the disc's centre contains the disc whatever way the light
    // points. Adding the apex then encloses the whole cone, as a box is convex.
    boundingBox = CBoundingBox(farCentre - extent, farCentre + extent);
    boundingBox.AddPoint(worldTransform.position);
    visibilityBox = boundingBox;
    boundingSphere = boundingBox.GetBoundingSphere();

    // The stretch is 1 at a full angle of pi/4, the default fallOff. At pi/2 it is 1 / 0.414,
    // about 2.41, and range 10 then makes the volume's scale about (24.1, 24.1, 10).
    const float v = halfTan / std::tan(static_cast<float>(std::numbers::pi / 8.0));
    const CTransform stretch(CVector3(0.0f, 0.0f, 0.0f), CQuaternion(), CVector3(v, v, 1.0f));
    worldTransform.Combine(lightVolumeTransform, stretch);
    lightVolumeTransform.scale = lightVolumeTransform.scale * range;
    lightVolumeTransform.ToMatrix(lightVolumeMatrix);

    const float far = ShadowFarPlane(range);
    CMatrix44 projection;
    projection.SetPerspectiveFov(fallOff, 1.0f, kShadowNear, far);
    CMatrix44 inverse;
    worldMatrix.InverseAffine(inverse);
    // Reads right to left: the inverse takes world space to light space, then the projection takes
    // that to clip space.
    viewProjection = projection * inverse;
    // Uses the same angle and planes as the projection, so the caster query covers the volume that
    // the map shows.
    frustum.SetPerspective(worldMatrix, fallOff, 1.0f, kShadowNear, far);
}

const CMatrix44& CSpotLight::GetViewProjection()
{
    EnsureWorldTransform();
    return viewProjection;
}

const CFrustum& CSpotLight::GetFrustum()
{
    EnsureWorldTransform();
    return frustum;
}

CVector3 CSpotLight::GetTarget()
{
    const CTransform& world = GetWorldTransform();
    return world.position + world.rotation.Rotate(CVector3(0.0f, 0.0f, 1.0f)) * range;
}

// Tests the sphere around the cone, so a light can count as visible although its cone lies just
// outside the view.
bool CSpotLight::IsVisible(const CFrustum& cameraFrustum)
{
    return cameraFrustum.ClassifySphere(GetBoundingSphere()) != CFrustum::OUTSIDE;
}

void CSpotLight::GetScissorRect(CCamera& camera, std::uint32_t width, std::uint32_t height, SScreenRect& rect)
{
    rect = ComputeSphereScissorRect(camera, GetBoundingSphere(), width, height);
}

void CSpotLight::SetLightConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44&)
{
    if (!rasterizer)
        return;
    SetViewPositionConstant(reg + LightParamOffset(kRegSpotPosition), view, range);
    CVector3 towards;
    // The light's +Z axis negated, so the vector points from the lit surface back towards the
    // light, here in view space.
    view.TransformDirection(towards, -GetWorldMatrix().GetColumn3(2));
    rasterizer->SetPSConstant(reg + LightParamOffset(kRegSpotDirection), towards.x, towards.y, towards.z, 1.0f);
    const float c = std::cos(fallOff * 0.5f);
    // Cosine of the half angle, and the factor that maps cosines from c to 1 onto 0 to 1.
    // kMinFallOff keeps the divisor above zero: at 0.05 pi, c is about 0.9969 and the factor about
    // 324.
    rasterizer->SetPSConstant(reg + LightParamOffset(kRegSpotCone), c, 1.0f / (1.0f - c), 0.0f, 1.0f);
    rasterizer->SetPSConstant(reg + LightParamOffset(kRegSpotStrength), projectedStrength, projectedStrength,
                              projectedStrength, projectedStrength);
}

void CSpotLight::SetProjectorConstants(std::uint32_t reg, const CMatrix44&, const CMatrix44& cameraWorld)
{
    if (!rasterizer || !HasProjection())
        return;
    CTextureManager* textures = rasterizer->GetTextureManager();
    if (!textures)
        return;
    const auto [width, height] = textures->GetTextureSize(projectedTexture);
    const CMatrix44 bias =
        CRasterizerStateCache::MakeScreenToTextureMatrix(static_cast<float>(width), static_cast<float>(height));
    // Takes a camera-space position to world space, then to the light's clip space, then to
    // coordinates of the projected texture.
    rasterizer->SetPSConstantMatrix(reg, bias * GetViewProjection() * cameraWorld);
}

void CSpotLight::SetShadowConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44&,
                                    std::uint32_t shadowWidth, std::uint32_t shadowHeight)
{
    if (!rasterizer)
        return;
    SetViewPositionConstant(reg, view, range);
    const float n = static_cast<float>(shadowSize);
    const float w = static_cast<float>(std::max(1u, shadowWidth));
    const float h = static_cast<float>(std::max(1u, shadowHeight));
    // Scale and offset from clip space to the n by n corner of the shadow texture, with y flipped.
    // For n = 512 in a 1024 texture each is 0.25 in size, so x from -1 to 1 lands on 0 to 0.5.
    rasterizer->SetPSConstant(reg + 1, n / (2 * w), -n / (2 * h), n / (2 * w), n / (2 * h));
}

void CSpotLight::SetShadowMatrices(std::uint32_t reg, const CMatrix44&, const CMatrix44& cameraWorld, std::uint32_t,
                                   std::uint32_t)
{
    if (!rasterizer || !castsShadows)
        return;
    rasterizer->SetPSConstantMatrix(reg, GetViewProjection() * cameraWorld);
}

std::int32_t CSpotLight::RenderShadowMap(CQuadTree* quadTree, CCamera&, const CBoundingBox&, std::uint32_t casterMask)
{
    if (!castsShadows || !lightManager || !rasterizer)
        return -1;
    lightManager->ClearCasterLists();
    // Divisor 2 with a limit of 400 gives min(512, 400) = 400. A divisor of 0 counts as 1, and one
    // above 1024 divides to 0, which is raised to 1 so that 1 / n stays finite.
    const std::uint32_t n = std::max(
        1u, std::min(1024u / std::max(1u, lightManager->GetShadowDivisor()), lightManager->GetSpotSizeLimit()));
    shadowSize = n;
    CFrameBuffer* target = lightManager->GetShadowFrameBuffer();
    if (!target)
        return -1;
    CFrameBuffer* saved = rasterizer->GetRenderTarget();
    // Holds the caller's target while another is bound; the reference is dropped only after it has
    // been bound again.
    if (saved)
        saved->AddRef();
    rasterizer->SetRenderTarget(target);
    rasterizer->PushViewport(SViewport{0, 0, n, n, 0.0f, 1.0f, 0});
    rasterizer->Clear(CColor(0, 0, 0, 0), false, true, false);
    CShadowRenderStates states(rasterizer);
    states.Apply();

    // This call also brings frustum up to date, which the query below reads directly.
    const CMatrix44& lightViewProjection = GetViewProjection();
    // World and view stay identity because the projection slot receives the complete view
    // projection.
    rasterizer->SetWorldMatrix(CMatrix44::IDENTITY);
    rasterizer->SetViewMatrix(CMatrix44::IDENTITY);
    rasterizer->SetProjection(lightViewProjection, 0, kShadowNear, ShadowFarPlane(range));
    if (quadTree)
        quadTree->QueryFrustum(frustum, false, true, casterMask & lightMask);
    SubmitShadowCasters();
    const CMatrix44& world = GetWorldMatrix();
    lightManager->RenderShadowCasters(lightViewProjection, world, world.GetColumn3(1), 1.0f / static_cast<float>(n));

    states.Restore();
    rasterizer->PopViewport();
    rasterizer->SetRenderTarget(saved);
    if (saved)
        saved->Release();
    return lightManager->GetShadowMapTexture();
}

float CSpotLight::GetDistanceSq(const CVector3& point)
{
    return (point - GetWorldPosition()).LengthSquared();
}

// The frustum is a square pyramid around the round cone, so a node near its corners may pass
// without being lit.
bool CSpotLight::Overlaps(CDrawableEngineNode& node)
{
    const CBoundingBox& box = node.GetVisibilityBox();
    return GetFrustum().ClassifyBox(box) != CFrustum::OUTSIDE;
}

// Takes a reference of its own on the new texture. Passing -1 just removes the projection and
// returns false.
bool CSpotLight::SetProjectedTexture(std::int32_t handle)
{
    ReleaseProjectedTexture();
    projectedTexture = handle;
    if (handle != -1)
        if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
            textures->AddRef(handle);
    return projectedTexture != -1;
}

bool CSpotLight::LoadProjectedTexture(const char* name)
{
    ReleaseProjectedTexture();
    if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
        if (name)
            projectedTexture = textures->Load(name, 2);
    return projectedTexture != -1;
}

void CSpotLight::SetRadius(float value)
{
    if (!std::isfinite(value) || value < 0.0f)
        return;
    // Changes within the tolerance are dropped, which spares a recomputation of the derived data.
    if (std::fabs(value - range) <= kTolerance)
        return;
    range = value;
    Invalidate();
}

void CSpotLight::SetFallOff(float angle)
{
    if (!std::isfinite(angle))
        return;
    // An angle of 3.0 becomes pi/2, while NaN and infinity were rejected above and leave the old
    // angle in place.
    angle = std::clamp(angle, kMinFallOff, kMaxFallOff);
    if (std::fabs(angle - fallOff) <= kTolerance)
        return;
    fallOff = angle;
    Invalidate();
}

} // namespace Engine
