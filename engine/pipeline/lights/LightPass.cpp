// The deferred light pass: per visible light a scissored screen quad with
// the light's shader over the G-buffer, restricted by stencil to the pixels
// inside its volume (point and spot) or to the scene pixels (directional),
// with the light's shadow mask built right before it.

#include "core/math/Vector2.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/device/Shader.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/RenderSection.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/ShaderManager.h"
#include "engine/scene/nodes/Camera.h"

#include <algorithm>
#include <cmath>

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
constexpr std::uint32_t kGreater = 4;
constexpr std::uint32_t kCullClockwise = 1;
// The sphere mesh's faces lie no nearer its centre than this share of the
// range; with the camera's near plane closer in than that, only back faces
// of the volume are in view.
constexpr float kSphereInnerShare = 0.95f;
constexpr std::uint32_t kTypeFlags[3] = {0x1, 0x2, 0x4};
constexpr std::uint32_t kProjectionFlag = 0x8;
constexpr std::uint32_t kShadowFlag = 0x10;

// Whether the whole near-plane rectangle of a perspective camera lies inside
// the point light's volume mesh.
bool CameraInsidePointVolume(CCamera& camera, CLight& light)
{
    if (camera.GetProjectionMode() != 0)
        return false;
    const float t = std::tan(camera.GetFieldOfView() * 0.5f);
    const float aspect = camera.ComputeAspectRatio();
    const float nearCorner = camera.GetNearPlane() * std::sqrt(1.0f + t * t * (1.0f + aspect * aspect));
    const float distance = (camera.GetWorldPosition() - light.GetWorldPosition()).Length();
    return std::isfinite(nearCorner) && distance + nearCorner < kSphereInnerShare * light.GetRadius();
}

} // namespace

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
    // A camera inside the volume sees only its back faces: the pixels where
    // one lies behind the scene are the ones the marking would count, so
    // they are drawn with the light directly, without marking or a quad.
    CStencilState backFacesStencil(rasterizer, SStencilOps{kKeep, kKeep, kKeep, kAlways});
    CZState backFacesDepth(rasterizer, true, false, kGreater);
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
        SScreenRect rect;
        light->GetScissorRect(*camera, width, height, rect);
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
        const auto type = static_cast<std::uint32_t>(light->GetType());
        const bool hasVolume = GetVolumeVertexBuffer(type) && GetVolumeIndexBuffer(type);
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

        // A shadowed light keeps its marking: the mask pass is restricted by it.
        const bool backFaces = hasVolume && !shadowed && type == LIGHT_POINT && CameraInsidePointVolume(*camera, *light);
        if (hasVolume && !backFaces) {
            CRenderSection section(rasterizer, "Volume stencil");
            // Only the stencil is written: the light's own shader would cost
            // its whole work on every covered pixel for nothing.
            rasterizer->SetPixelShader(volumePixelShader);
            colorOff.Apply();
            volumeDepth.Apply();
            volumeMarking.Apply();
            rasterizer->SetStencilRef(0);
            rasterizer->SetStencilMask(kStencilCountMask);
            rasterizer->SetStencilWriteMask(kStencilCountMask);
            DrawLightVolume(type, light->GetLightVolumeMatrix());
            volumeMarking.Restore();
            volumeDepth.Restore();
            colorOff.Restore();
        }

        if (shadowed) {
            CRenderSection section(rasterizer, "Shadow mask");
            if (shadowMask)
                shadowMask->Render(gbuffer, quadTree, *camera, *light, casterBounds, maskStencil, mask, scratch1,
                                   scratch2, scratch3);
            ClearCasterLists();
            rasterizer->SetVertexShader(lightVertexShader);
        }
        rasterizer->SetPixelShader(pixelShader);
        static constexpr const char* kTypeNames[3] = {"Point light", "Spot light", "Directional light"};
        CRenderSection lightSection(rasterizer, kTypeNames[type < 3 ? type : 0]);

        CStencilState& drawStencil = backFaces ? backFacesStencil : lightingStencil;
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
        rasterizer->SetPSConstant(kRegLightTarget, 1.0f / targetWidth, 1.0f / targetHeight, 0.0f,
                                  backFaces ? 1.0f : 0.0f);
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
        if (backFaces) {
            backFacesDepth.Apply();
            backFacesCull.Apply();
            DrawLightVolume(type, light->GetLightVolumeMatrix());
            backFacesCull.Restore();
            backFacesDepth.Restore();
        } else {
            rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(),
                                           camera->GetFarPlane());
        }

        rasterizer->SetTexture(kStageLightShadowMask, -1);
        drawStencil.Restore();
        scissor.Restore();
    }

    cull.Restore();
    wireframe.Restore();
    rasterizer->SetBlendFunc(savedSource, savedDest);
}

} // namespace Engine
