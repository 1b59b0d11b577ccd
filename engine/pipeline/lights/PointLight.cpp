/*
 * Lights a sphere around a point and renders its shadows as six 90 degree views packed into one
 * atlas. UpdateWorldTransform derives the bounds and the light volume from the position and range,
 * and the visibility, overlap and scissor tests work on the bounding sphere. RenderShadowMap
 * stores the face size and the six face matrices, which SetShadowConstants and SetShadowMatrices
 * later turn into shader constants, so it has to run before them for the same light. The atlas
 * lies in the manager's shared target.
 */
#include "engine/pipeline/lights/PointLight.h"

#include "core/math/MathUtils.h"
#include "core/math/Vector4.h"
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

namespace {

// Six square views of 90 degrees meet at their edges and together cover each direction once.
constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2.0);
// Engine codes: compare less-or-equal, cull counter-clockwise.
constexpr std::uint32_t kCompareLessEqual = 3;
constexpr std::uint32_t kCullCounterClockwise = 2;

bool Finite(float value)
{
    return std::isfinite(value);
}

} // namespace

SScreenRect ComputeSphereScissorRect(CCamera& camera, const CSphere& sphere, std::uint32_t width, std::uint32_t height)
{
    const SScreenRect whole{0, 0, height, width};
    camera.EnsureWorldTransform();
    const CMatrix44& cameraWorld = camera.GetWorldMatrix();
    // From inside the sphere the light can reach any pixel, so there is no outline to project.
    if (sphere.ContainsPoint(camera.GetWorldPosition(), CLight::kTolerance))
        return whole;
    const float fov = camera.GetFieldOfView();
    const float aspect = camera.ComputeAspectRatio();
    // A view ray that grazes the sphere at angle t off the axis passes radius / cos(t) from the
    // centre, measured at the centre's depth. Using the view's half-angle therefore covers the
    // visible outline. With radius 1 and a 90 degree field of view, v is 1 / 0.7071, about 1.414.
    const float v = sphere.radius / std::cos(fov * 0.5f);
    const float h = sphere.radius / std::cos(aspect * fov * 0.5f);
    const CVector3 right = cameraWorld.GetColumn3(0);
    const CVector3 up = cameraWorld.GetColumn3(1);
    const CVector3& p = sphere.centre;
    const CMatrix44& viewProjection = camera.GetViewProjectionMatrix();
    // A sphere that reaches the camera plane projects without bound.
    if (camera.GetProjectionMode() == 0) {
        const float centreW = viewProjection.TransformVector4(CVector4(p.x, p.y, p.z, 1.0f)).w;
        // A centre at w 5 with radius 5 leaves 0, which is not above kMinScissorW, so the whole
        // target is returned. The finite test comes first because a NaN would fail the comparison
        // and slip through.
        if (!Finite(centreW) || centreW - sphere.radius <= kMinScissorW)
            return whole;
    }
    const CVector3 a = p - right * h - up * v;
    const CVector3 b = p + right * h + up * v;
    const CVector4 ca = viewProjection.TransformVector4(CVector4(a.x, a.y, a.z, 1.0f));
    const CVector4 cb = viewProjection.TransformVector4(CVector4(b.x, b.y, b.z, 1.0f));
    // Written as negated comparisons so that a NaN w also ends here, before the divisions below.
    if (!(ca.w > kMinScissorW) || !(cb.w > kMinScissorW))
        return whole;
    const float w = static_cast<float>(width);
    const float hgt = static_cast<float>(height);
    // Maps -1..1 to pixels. At width 1280 an x of 0.5 gives 960. The y axis is flipped, since row
    // 0 is the top: at height 720 a y of 0.5 gives 180.
    const float sxA = (ca.x / ca.w * 0.5f + 0.5f) * w;
    const float sxB = (cb.x / cb.w * 0.5f + 0.5f) * w;
    const float syA = (0.5f - ca.y / ca.w * 0.5f) * hgt;
    const float syB = (0.5f - cb.y / cb.w * 0.5f) * hgt;
    if (!Finite(sxA) || !Finite(sxB) || !Finite(syA) || !Finite(syB))
        return whole;
    // Clamping comes before the conversion to unsigned, so an edge left of the screen becomes 0. A
    // sphere wholly off one side gets both edges on the same border, an empty rectangle.
    auto clamp = [](float value, float limit) { return RoundToUnsigned(std::clamp(value, 0.0f, limit)); };
    SScreenRect rect;
    rect.left = clamp(std::min(sxA, sxB), w);
    rect.right = clamp(std::max(sxA, sxB), w);
    rect.top = clamp(std::min(syA, syB), hgt);
    rect.bottom = clamp(std::max(syA, syB), hgt);
    return rect;
}

CShadowRenderStates::CShadowRenderStates(CRasterizerStateCache* cache)
    : depth(cache, true, true, kCompareLessEqual), blend(cache), cull(cache, kCullCounterClockwise),
      colorWrite(cache, 0u), matrices(cache)
{
    blend.source = 1;
    blend.dest = 0;
}

void CShadowRenderStates::Apply()
{
    depth.Apply();
    blend.Apply();
    cull.Apply();
    colorWrite.Apply();
    matrices.Apply();
}

void CShadowRenderStates::Restore()
{
    // Undone in the reverse order of Apply, as the nesting of the state objects requires.
    matrices.Restore();
    colorWrite.Restore();
    cull.Restore();
    blend.Restore();
    depth.Restore();
}

CPointLight::CPointLight(CRasterizer* rasterizer, std::uint32_t flags, CLightManager* manager,
                         std::int32_t lowestLightQuality)
    : CLight(rasterizer, flags, manager, lowestLightQuality)
{
}

void CPointLight::UpdateWorldTransform()
{
    CLight::UpdateWorldTransform();
    // The light's size comes from range alone, so any scale the base worked out is dropped and the
    // matrix is rebuilt to match.
    worldTransform.scale = CVector3(1.0f, 1.0f, 1.0f);
    worldTransform.ToMatrix(worldMatrix);
    const CVector3& position = worldTransform.position;
    const CVector3 extent(range, range, range);
    boundingBox = CBoundingBox(position - extent, position + extent);
    visibilityBox = boundingBox;
    boundingSphere = CSphere(position, range);
    lightVolumeTransform = worldTransform;
    // With the scale reset to 1 this is the range on each axis: a range of 10 scales the light
    // volume by 10.
    lightVolumeTransform.scale = worldTransform.scale * range;
    lightVolumeTransform.ToMatrix(lightVolumeMatrix);
}

bool CPointLight::IsVisible(const CFrustum& frustum)
{
    return frustum.ClassifySphere(GetBoundingSphere()) != CFrustum::OUTSIDE;
}

void CPointLight::GetScissorRect(CCamera& camera, std::uint32_t width, std::uint32_t height, SScreenRect& rect)
{
    rect = ComputeSphereScissorRect(camera, GetBoundingSphere(), width, height);
}

void CPointLight::SetLightConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44&)
{
    if (!rasterizer)
        return;
    SetViewPositionConstant(reg + LightParamOffset(kRegPointPosition), view, range);
    const float far = ShadowFarPlane(range);
    // The two terms A and B of the perspective depth A + B / z, from the same near and far planes
    // as the shadow faces. With range 10 they are about 1.0101 and -0.1010, giving 0 at z 0.1 and
    // 1 at z 10.
    rasterizer->SetPSConstant(reg + LightParamOffset(kRegPointShadowDepth), far / (far - kShadowNear),
                              -(kShadowNear * far) / (far - kShadowNear), 0.0f, 1.0f);
    rasterizer->SetPSConstant(reg + LightParamOffset(kRegPointStrength), projectedStrength, projectedStrength, projectedStrength, projectedStrength);
}

void CPointLight::SetProjectorConstants(std::uint32_t reg, const CMatrix44&, const CMatrix44& cameraWorld)
{
    if (!rasterizer || !HasProjection())
        return;
    CMatrix44 inverse;
    GetWorldMatrix().InverseAffine(inverse);
    // Takes a view-space point to world space first and then into the light's own space, where it
    // can serve as a cube lookup direction.
    rasterizer->SetPSConstantMatrix(reg, inverse * cameraWorld);
}

void CPointLight::SetShadowConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44&,
                                     std::uint32_t shadowWidth, std::uint32_t shadowHeight)
{
    if (!rasterizer)
        return;
    SetViewPositionConstant(reg, view, range);
    // A face cell's size in the atlas: the filter taps stay inside their own
    // face, the neighbouring cell being some other direction's depths.
    const float n = static_cast<float>(faceSize);
    // At least 1, so the divisions below stay finite for a zero-sized map.
    const float w = static_cast<float>(std::max(1u, shadowWidth));
    const float h = static_cast<float>(std::max(1u, shadowHeight));
    // A 512 face in a 2048 x 2048 map gives 0.25 in both directions.
    rasterizer->SetPSConstant(reg + 1, n / w, n / h, 0.0f, 0.0f);
}

void CPointLight::SetShadowMatrices(std::uint32_t reg, const CMatrix44&, const CMatrix44& cameraWorld,
                                    std::uint32_t shadowWidth, std::uint32_t shadowHeight)
{
    if (!rasterizer || !castsShadows || shadowWidth == 0 || shadowHeight == 0)
        return;
    // Registers used: four for the camera matrix at reg, then four per face from reg + 4, which is
    // 28 in a row.
    rasterizer->SetPSConstantMatrix(reg, cameraWorld);
    const float n = static_cast<float>(faceSize);
    const float w = static_cast<float>(shadowWidth);
    const float h = static_cast<float>(shadowHeight);
    // The bias matrix moves a face's clip-space square into its atlas cell. Its offsets stand in
    // the w column, so they stay right after the division by w. For face 4 with n 512 in a 2048
    // map, column and row are both 1, and x from -1 to 1 becomes 0.25 to 0.5.
    for (std::uint32_t k = 0; k < 6; ++k) {
        const float column = static_cast<float>(k % 3);
        const float row = static_cast<float>(k / 3);
        // No half-texel term: the device layer rasterises at pixel centres,
        // where the texel centres are too.
        const CMatrix44 bias(n / (2 * w), 0, 0, column * n / w + n / (2 * w), 0, -n / (2 * h), 0,
                             row * n / h + n / (2 * h), 0, 0, 1, 0, 0, 0, 0, 1);
        rasterizer->SetPSConstantMatrix(reg + 4 + 4 * k, bias * faceMatrices[k] * cameraWorld);
    }
}

CMatrix44 CPointLight::MakeFaceView(std::uint32_t face, const CVector3& position)
{
    CMatrix44 look;
    look.SetLookAt(CVector3(0, 0, 0), kCubeFaceDirections[face % 6], kCubeFaceUps[face % 6]);
    CMatrix44 inverse;
    look.InverseAffine(inverse);
    // The translation acts first: the light's position moves to the origin, then the inverse basis
    // turns the world into the face's axes.
    return inverse * CMatrix44::MakeTranslation(-position);
}

// Returns the shared shadow texture, or -1 when nothing was rendered. The texture holds this
// light's depths only until the target is rendered into again, so it has to be used before that.
std::int32_t CPointLight::RenderShadowMap(CQuadTree* quadTree, CCamera&, const CBoundingBox&, std::uint32_t casterMask)
{
    if (!castsShadows || !lightManager || !rasterizer)
        return -1;
    // Both inner limits guard against zero, once as divisor and once as size. Divisor 3 gives 512
    // / 3 = 170, an atlas of 510 x 340, if the face limit allows it.
    const std::uint32_t n = std::max(
        1u, std::min(512u / std::max(1u, lightManager->GetShadowDivisor()), lightManager->GetPointFaceLimit()));
    faceSize = n;
    CFrameBuffer* target = lightManager->GetShadowFrameBuffer();
    if (!target)
        return -1;
    CFrameBuffer* saved = rasterizer->GetRenderTarget();
    // Held so that the earlier target outlives the time it is unbound.
    if (saved)
        saved->AddRef();
    rasterizer->SetRenderTarget(target);
    rasterizer->PushViewport(SViewport{0, 0, 3 * n, 2 * n, 0.0f, 1.0f, 0});
    rasterizer->Clear(CColor(0, 0, 0, 0), false, true, false);
    CShadowRenderStates states(rasterizer);
    // Applied before the loop sets its own view and projection, so that the matrices kept for
    // Restore are the caller's.
    states.Apply();

    const float far = ShadowFarPlane(range);
    const float nf = static_cast<float>(n);
    CMatrix44 renderProjection;
    renderProjection.SetPerspectiveFov(kHalfPi, 1.0f, kShadowNear, far);
    CMatrix44 lookupProjection;
    // The lookup angle is slightly wider than the rendered one, which pulls directions at a face's
    // edge inside its cell. For n 170 it is 90 * 172 / 170, about 91.06 degrees, and a direction
    // 45 degrees off the axis lands at about 0.98 instead of 1.
    lookupProjection.SetPerspectiveFov(kHalfPi * (nf + 2.0f) / nf, 1.0f, kShadowNear, far);
    const CVector3 position = GetWorldPosition();
    // A caster must be allowed by the caller's mask and by the light's own.
    const std::uint32_t mask = casterMask & lightMask;
    for (std::uint32_t k = 0; k < 6; ++k) {
        const CMatrix44 faceView = MakeFaceView(k, position);
        faceMatrices[k] = lookupProjection * faceView;
        const CMatrix44 viewProjection = renderProjection * faceView;
        rasterizer->SetViewMatrix(faceView);
        rasterizer->SetProjection(renderProjection, 0, kShadowNear, far);
        rasterizer->PushViewport(SViewport{(k % 3) * n, (k / 3) * n, n, n, 0.0f, 1.0f, 0});
        // The manager has one caster queue for all faces and lights; without this, a face would
        // also draw the casters collected for the one before it.
        lightManager->ClearCasterLists();
        CMatrix44 faceCamera;
        faceView.InverseAffine(faceCamera);
        if (quadTree) {
            CFrustum frustum;
            // Culls with the rendered 90 degree view, not with the wider lookup one.
            frustum.SetPerspective(faceCamera, kHalfPi, 1.0f, kShadowNear, far);
            quadTree->QueryFrustum(frustum, false, true, mask);
        }
        SubmitShadowCasters();
        lightManager->RenderShadowCasters(viewProjection, faceCamera, faceCamera.GetColumn3(1), 1.0f / nf);
        rasterizer->PopViewport();
    }

    // Unwinds in reverse: states, the atlas viewport, then the render target, which is bound
    // before its reference is released.
    states.Restore();
    rasterizer->PopViewport();
    rasterizer->SetRenderTarget(saved);
    if (saved)
        saved->Release();
    return lightManager->GetShadowMapTexture();
}

float CPointLight::GetDistanceSq(const CVector3& point)
{
    return (point - GetWorldPosition()).LengthSquared();
}

bool CPointLight::Overlaps(CDrawableEngineNode& node)
{
    return GetBoundingSphere().Overlaps(node.GetBoundingSphere(), kTolerance);
}

bool CPointLight::SetProjectedTexture(std::int32_t handle)
{
    ReleaseProjectedTexture();
    // The light takes its own reference on the handle below. Passing -1 just drops the old texture
    // and returns false.
    projectedTexture = handle;
    if (handle != -1)
        if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
            textures->AddRef(handle);
    return projectedTexture != -1;
}

bool CPointLight::LoadProjectedTexture(const char* name)
{
    // The old texture goes before the load, so a failed load does not bring it back.
    ReleaseProjectedTexture();
    if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
        if (name)
            projectedTexture = textures->LoadCubeMap(name);
    return projectedTexture != -1;
}

void CPointLight::SetRadius(float value)
{
    // Rejects NaN, infinity and negative values and keeps the old range; zero is accepted.
    if (!std::isfinite(value) || value < 0.0f)
        return;
    if (std::fabs(value - range) <= kTolerance)
        return;
    range = value;
    // The bounds and the volume matrix depend on range, so they have to be worked out anew.
    // Changes within kTolerance return above and cost no update.
    Invalidate();
}

} // namespace Engine
