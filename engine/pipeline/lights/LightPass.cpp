// The deferred light pass: per visible light its shader over the G-buffer,
// scissored to the light's screen bounds. A directional light is a screen
// quad restricted by stencil to the scene pixels. A shadowed point or spot
// light marks its volume in the stencil (the mask pass is restricted by it),
// builds its shadow mask and draws a screen quad restricted to the marking.
// An unshadowed one draws only its volume's back faces where they lie behind
// the scene: every pixel the marking would count, and otherwise only pixels
// in front of the volume, out of the light's reach, to which the shader adds
// exactly nothing (its fall-off is 0 from the range on, a spot light's cone
// term is 0 outside the cone the mesh holds).

#include "engine/pipeline/lights/LightPass.h"

#include "core/math/Vector2.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/device/Shader.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/PointLight.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/RenderSection.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/ShaderManager.h"
#include "engine/scene/nodes/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

namespace {

// Engine codes of the stencil records and states.
constexpr std::uint32_t kKeep = 0;
constexpr std::uint32_t kReplace = 2;
constexpr std::uint32_t kIncrementWrap = 6;
constexpr std::uint32_t kDecrementWrap = 7;
constexpr std::uint32_t kNotEqual = 5;
constexpr std::uint32_t kAlways = 7;
constexpr std::uint32_t kLessEqual = 3;
constexpr std::uint32_t kCullClockwise = 1;
constexpr std::uint32_t kTypeFlags[3] = {0x1, 0x2, 0x4};
constexpr std::uint32_t kProjectionFlag = 0x8;
constexpr std::uint32_t kShadowFlag = 0x10;
// Beyond this fall-off a spot light's cone mesh folds over itself.
constexpr float kWidestBackFacedSpot = 3.0f;
// From this many ranges away a volume is marked by its back faces alone.
constexpr float kFarVolumeRanges = 2.0f;

// The volume meshes' positions, as the light manager builds them.
const std::vector<CVector3>& VolumePositions(std::uint32_t type)
{
    static const std::vector<CVector3> meshes[2] = {[] {
        std::vector<float> vertices(std::size_t(CLightManager::kSphereVertexCount) * 7);
        std::vector<std::uint16_t> indices(CLightManager::kSphereIndexCount);
        CLightManager::BuildSphereMesh(vertices.data(), indices.data());
        std::vector<CVector3> out;
        for (std::size_t i = 0; i < vertices.size(); i += 7)
            out.emplace_back(vertices[i], vertices[i + 1], vertices[i + 2]);
        return out;
    }(), [] {
        std::vector<float> vertices(std::size_t(CLightManager::kConeVertexCount) * 7);
        std::vector<std::uint16_t> indices(CLightManager::kConeIndexCount);
        CLightManager::BuildConeMesh(vertices.data(), indices.data());
        std::vector<CVector3> out;
        for (std::size_t i = 0; i < vertices.size(); i += 7)
            out.emplace_back(vertices[i], vertices[i + 1], vertices[i + 2]);
        return out;
    }()};
    static const std::vector<CVector3> none;
    return type == LIGHT_POINT ? meshes[0] : type == LIGHT_SPOT ? meshes[1] : none;
}

} // namespace

bool VolumeScreenRect(CCamera& camera, std::uint32_t type, const CMatrix44& volumeMatrix, std::uint32_t width,
                      std::uint32_t height, SScreenRect& rect)
{
    const std::vector<CVector3>& positions = VolumePositions(type);
    if (positions.empty())
        return false;
    const CMatrix44 toClip = camera.GetViewProjectionMatrix() * volumeMatrix;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    float left = w, right = 0.0f, top = h, bottom = 0.0f;
    std::size_t behind = 0;
    for (const CVector3& p : positions) {
        const CVector4 clip = toClip.TransformVector4(CVector4(p.x, p.y, p.z, 1.0f));
        if (clip.w <= 0.0f) {
            ++behind;
            continue;
        }
        // A corner this close to the camera plane projects without bound.
        if (!(clip.w > kMinScissorW))
            return false;
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * w;
        const float y = (0.5f - clip.y / clip.w * 0.5f) * h;
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Wholly behind the camera: nothing of it is drawn. Partly: unbounded.
    if (behind == positions.size()) {
        rect = SScreenRect{};
        return true;
    }
    if (behind > 0)
        return false;
    // A pixel of margin each way for the rasteriser's own rounding.
    auto toPixel = [](float value, float limit) {
        return static_cast<std::uint32_t>(std::clamp(value, 0.0f, limit));
    };
    rect.left = toPixel(std::floor(left) - 1.0f, w);
    rect.top = toPixel(std::floor(top) - 1.0f, h);
    rect.right = std::max(rect.left, toPixel(std::ceil(right) + 1.0f, w));
    rect.bottom = std::max(rect.top, toPixel(std::ceil(bottom) + 1.0f, h));
    return true;
}

SScreenRect IntersectRects(const SScreenRect& a, const SScreenRect& b)
{
    SScreenRect out;
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::max(out.left, std::min(a.right, b.right));
    out.bottom = std::max(out.top, std::min(a.bottom, b.bottom));
    return out;
}

bool CLightManager::LoadLightShaders()
{
    ReleaseLightShaders();
    if (!rasterizer)
        return false;
    lightVertexShader = rasterizer->GetVertexShaderManager()->Acquire(kLightVertexShader, 0);
    if (lightVertexShader == -1)
        return false;
    CPixelShaderManager* pixels = rasterizer->GetPixelShaderManager();
    volumePixelShader = pixels->Acquire(kVolumePixelShader, 0);
    if (volumePixelShader == -1)
        return false;
    for (std::uint32_t q = 0; q < 4; ++q) {
        bool rowOk = true;
        for (std::uint32_t t = 0; t < 3; ++t) {
            for (std::uint32_t v = 0; v < 4; ++v) {
                const std::uint32_t flags = QualityToShaderFlag(q) | kTypeFlags[t] |
                                            ((v & kVariantProjection) ? kProjectionFlag : 0u) |
                                            ((v & kVariantShadow) ? kShadowFlag : 0u);
                lightPixelShaders[q][t][v] = pixels->Acquire(kLightPixelShader, static_cast<std::int32_t>(flags));
                rowOk = rowOk && lightPixelShaders[q][t][v] != -1;
            }
        }
        if (!rowOk)
            return false;
    }
    return true;
}

void CLightManager::ReleaseLightShaders()
{
    if (!rasterizer)
        return;
    for (auto& byType : lightPixelShaders)
        for (auto& byVariant : byType)
            for (std::int32_t& handle : byVariant) {
                if (handle != -1)
                    rasterizer->GetPixelShaderManager()->Release(handle);
                handle = -1;
            }
    if (volumePixelShader != -1)
        rasterizer->GetPixelShaderManager()->Release(volumePixelShader);
    volumePixelShader = -1;
    if (lightVertexShader != -1)
        rasterizer->GetVertexShaderManager()->Release(lightVertexShader);
    lightVertexShader = -1;
}

void CLightManager::DrawLightVolume(std::uint32_t type, const CMatrix44& world)
{
    CVertexBuffer* vertices = GetVolumeVertexBuffer(type);
    CIndexBuffer* indices = GetVolumeIndexBuffer(type);
    if (!rasterizer || !vertices || !indices)
        return;
    rasterizer->SetWorldMatrix(world);
    rasterizer->SetVertexDeclaration(volumeDeclaration);
    rasterizer->SetStreamSources(vertices, nullptr, nullptr);
    rasterizer->SetIndexBuffer(indices);
    rasterizer->DrawIndexed(0, indices->GetIndexCount());
}

void CLightManager::RenderLights(CGBuffer* gbuffer, std::int32_t occlusion, const CBoundingBox& casterBounds,
                                 bool shadowsEnabled, CFrameBuffer* scratch1, CFrameBuffer* scratch2,
                                 CFrameBuffer* scratch3)
{
    CCamera* camera = GetActiveCamera();
    if (!rasterizer || !camera)
        return;
    CWireFrameState wireframe(rasterizer, false);
    CCullState cull(rasterizer, 0);
    CColorWriteState colorOff(rasterizer, 0u);
    CStencilState screenTest(rasterizer, SStencilOps{kKeep, kKeep, kKeep, kNotEqual});
    CStencilState volumeTest(rasterizer, SStencilOps{kKeep, kKeep, kKeep, kNotEqual});
    CStencilState volumeClear(rasterizer, SStencilOps{kKeep, kKeep, kReplace, kNotEqual});
    CZState volumeDepth(rasterizer, true, false, kLessEqual);
    CTwoSidedStencilState volumeMarking(rasterizer, SStencilOps{kKeep, kDecrementWrap, kKeep, kAlways},
                                        SStencilOps{kKeep, kIncrementWrap, kKeep, kAlways});
    CStencilState backFacesMarking(rasterizer, SStencilOps{kKeep, kIncrementWrap, kKeep, kAlways});
    CCullState backFacesCull(rasterizer, kCullClockwise);

    camera->UpdateFrustum();
    camera->EnsureWorldTransform();
    const CMatrix44& view = camera->GetViewMatrix();
    const CMatrix44& cameraWorld = camera->GetWorldMatrix();
    camera->GetInverseProjectionMatrix();

    const std::uint32_t savedSource = rasterizer->GetBlendSource();
    const std::uint32_t savedDest = rasterizer->GetBlendDest();
    rasterizer->SetBlendFunc(1, 1);
    cull.Apply();
    wireframe.Apply();

    const std::uint32_t width = rasterizer->GetBackBufferWidth();
    const std::uint32_t height = rasterizer->GetBackBufferHeight();
    CQuadTree* quadTree = rasterizer->GetRenderer() ? rasterizer->GetRenderer()->GetQuadTree() : nullptr;
    const std::uint32_t quality = std::min(lightQuality, 3u);

    for (CLight* light : visibleLights) {
        if (!light || !light->IsOn() || static_cast<std::int32_t>(lightQuality) < light->GetLowestLightQuality())
            continue;
        const auto type = static_cast<std::uint32_t>(light->GetType());
        const bool hasVolume = GetVolumeVertexBuffer(type) && GetVolumeIndexBuffer(type);
        SScreenRect rect;
        light->GetScissorRect(*camera, width, height, rect);
        // The rectangle bounds a sphere loosely; the mesh's own projection
        // is often much smaller. Nothing of a light outside both is drawn.
        SScreenRect meshRect;
        if (hasVolume && VolumeScreenRect(*camera, type, light->GetLightVolumeMatrix(), width, height, meshRect))
            rect = IntersectRects(rect, meshRect);
        if (rect.right <= rect.left || rect.bottom <= rect.top)
            continue;
        CScissorState scissor(rasterizer, rect);
        if (debugDraw)
            if (CPrimitives2D* lines = rasterizer->GetPrimitives2D()) {
                const CColor red(1.0f, 0.0f, 0.0f, 1.0f);
                const float l = static_cast<float>(rect.left), r = static_cast<float>(rect.right);
                const float t = static_cast<float>(rect.top), b = static_cast<float>(rect.bottom);
                lines->AddLine(CVector2(l, t), CVector2(r, t), red, red);
                lines->AddLine(CVector2(r, t), CVector2(r, b), red, red);
                lines->AddLine(CVector2(r, b), CVector2(l, b), red, red);
                lines->AddLine(CVector2(l, b), CVector2(l, t), red, red);
            }

        const bool shadowed = shadowQuality > 0 && light->GetCastShadows() && shadowsEnabled;
        const std::uint8_t mask = hasVolume ? kStencilCountMask : kStencilSceneMask;
        CStencilState& lightingStencil = hasVolume ? volumeClear : screenTest;
        CStencilState& maskStencil = hasVolume ? volumeTest : screenTest;
        std::uint32_t variant = light->GetProjectedTexture() != -1 && light->GetProjectedStrength() > CLight::kTolerance
                                    ? kVariantProjection
                                    : 0u;
        if (shadowed)
            variant |= kVariantShadow;
        const std::int32_t pixelShader = GetLightPixelShader(quality, type < 3 ? type : 0, variant);

        rasterizer->SetVertexShader(lightVertexShader);
        scissor.Apply();

        // A shadowed light keeps its exact marking: the mask pass and its blur
        // see it. The back faces alone are the cheaper marking for a point
        // light around the camera (no front face is in view, so it is exact)
        // and for a volume far from the camera; a near one reaches under the
        // surfaces in front of it over much of the screen, pixels the quad
        // would shade for nothing.
        const float distance = (camera->GetWorldPosition() - light->GetWorldPosition()).Length();
        const bool spotOk =
            type == LIGHT_SPOT && static_cast<CSpotLight*>(light)->GetFallOff() < kWidestBackFacedSpot;
        const bool aroundCamera = type == LIGHT_POINT && distance < light->GetRadius();
        const bool backFaces = hasVolume && !shadowed && (type == LIGHT_POINT || spotOk) &&
                               (aroundCamera || distance > kFarVolumeRanges * light->GetRadius());
        if (hasVolume) {
            CRenderSection section(rasterizer, "Volume stencil");
            // Only the stencil is written: the light's own shader would cost
            // its whole work on every covered pixel for nothing.
            rasterizer->SetPixelShader(volumePixelShader);
            colorOff.Apply();
            volumeDepth.Apply();
            CState& marking = backFaces ? static_cast<CState&>(backFacesMarking) : volumeMarking;
            if (backFaces)
                backFacesCull.Apply();
            marking.Apply();
            rasterizer->SetStencilRef(0);
            rasterizer->SetStencilMask(kStencilCountMask);
            rasterizer->SetStencilWriteMask(kStencilCountMask);
            DrawLightVolume(type, light->GetLightVolumeMatrix());
            marking.Restore();
            if (backFaces)
                backFacesCull.Restore();
            volumeDepth.Restore();
            colorOff.Restore();
        }

        // The mask's targets leave the scissor off: it is set again for the light.
        CScissorState lightScissor(rasterizer, rect);
        if (shadowed) {
            CRenderSection section(rasterizer, "Shadow mask");
            if (shadowMask)
                shadowMask->Render(gbuffer, quadTree, *camera, *light, casterBounds, maskStencil, mask, scratch1,
                                   scratch2, scratch3);
            ClearCasterLists();
            rasterizer->SetVertexShader(lightVertexShader);
            lightScissor.Apply();
        }
        rasterizer->SetPixelShader(pixelShader);
        static constexpr const char* kTypeNames[3] = {"Point light", "Spot light", "Directional light"};
        CRenderSection lightSection(rasterizer, kTypeNames[type < 3 ? type : 0]);

        CStencilState& drawStencil = lightingStencil;
        drawStencil.Apply();
        rasterizer->SetStencilRef(0);
        rasterizer->SetStencilMask(mask);
        rasterizer->SetStencilWriteMask(mask);

        const float s = light->GetIntensity() * light->GetFlickerFactor() * (1.0f - light->GetDissolveAmount()) *
                        lightScale;
        const CColor& color = light->GetColor();
        const CColor& diffuse = light->GetDiffuseTint();
        const CColor& specular = light->GetSpecularTint();
        rasterizer->SetPSConstant(kRegLightDepthRange, camera->GetNearPlane(), camera->GetFarPlane(), 0.0f, 0.0f);
        const float rayY = camera->GetFarPlane() * std::tan(camera->GetFieldOfView() * 0.5f);
        const float targetWidth = static_cast<float>(std::max(1u, rasterizer->GetTargetWidth()));
        const float targetHeight = static_cast<float>(std::max(1u, rasterizer->GetTargetHeight()));
        rasterizer->SetPSConstant(kRegLightTarget, 1.0f / targetWidth, 1.0f / targetHeight, 0.0f, 0.0f);
        rasterizer->SetPSConstant(kRegLightFarRay, rayY * camera->ComputeAspectRatio(), rayY, 0.0f, 0.0f);
        rasterizer->SetPSConstant(kRegLightDiffuse, color.r * diffuse.r * s, color.g * diffuse.g * s, color.b * diffuse.b * s,
                                  color.a * diffuse.a * s);
        rasterizer->SetPSConstant(kRegLightSpecular, specular.r * color.r * s, specular.g * color.g * s, specular.b * color.b * s,
                                  specular.a * color.a * s);
        light->SetLightConstants(kRegLightParams, view, cameraWorld);
        light->SetProjectorConstants(kRegLightProjector, view, cameraWorld);

        rasterizer->SetTexture(kStageLightMaterial, gbuffer ? gbuffer->GetMaterialProps() : -1);
        rasterizer->SetTexture(kStageLightNormal, gbuffer ? gbuffer->GetNormal() : -1);
        rasterizer->SetTexture(kStageLightDepth, gbuffer ? gbuffer->GetDepth() : -1);
        rasterizer->SetTexture(kStageLightFalloff, attenuationTexture);
        rasterizer->SetTexture(kStageLightOcclusion, occlusion);
        rasterizer->SetTexture(kStageLightProjected, light->GetProjectedTexture());
        rasterizer->SetTexture(kStageLightShadowMask, shadowMask ? shadowMask->GetMaskTexture() : -1);
        rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(), camera->GetFarPlane());

        rasterizer->SetTexture(kStageLightShadowMask, -1);
        drawStencil.Restore();
        if (shadowed)
            lightScissor.Restore();
        scissor.Restore();
    }

    cull.Restore();
    wireframe.Restore();
    rasterizer->SetBlendFunc(savedSource, savedDest);
}

} // namespace Engine
