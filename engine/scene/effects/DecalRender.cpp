// The decal pass and the rain-wetness layer: per visible decal the box is
// marked into stencil bits 0 and 1 where a receiver's surface lies inside
// it, then a scissored screen quad shades the marked pixels and clears the
// bits again.

#include "core/math/Vector2.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/PassStates.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/effects/Decal.h"
#include "engine/scene/effects/DecalManager.h"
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
constexpr std::uint32_t kLessEqual = 3;
constexpr std::uint32_t kAlphaBlendSource = 4;
constexpr std::uint32_t kAlphaBlendDest = 5;
constexpr std::uint32_t kFogTypes = 5;
constexpr float kRainTolerance = 1e-5f;

CVector3 ViewAxis(const CMatrix44& view, const CVector3& axis)
{
    CVector3 out;
    view.TransformDirection(out, axis);
    return out;
}

// The decal's main texture: diffuse, else normal, else specular.
std::int32_t MainTexture(const CDecalDef& def)
{
    if (def.GetDiffuseTexture() != -1)
        return def.GetDiffuseTexture();
    if (def.GetNormalTexture() != -1)
        return def.GetNormalTexture();
    return def.GetSpecularTexture();
}

// Negative edges become 0 before the cast to unsigned; without that an edge of -5 would turn into
// 4294967291. Only the low side is limited here.
SScreenRect ToRect(const std::array<std::int32_t, 4>& r)
{
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(std::max(v, 0)); };
    return SScreenRect{u(r[0]), u(r[1]), u(r[2]), u(r[3])};
}

} // namespace

// Needs the buffers made by Init. Without them no box is rasterised, so no count bits are set and
// the quad that follows finds nothing to shade.
void CDecalManager::DrawVolume(const CMatrix44& world)
{
    if (!volumeVertices || !volumeIndices)
        return;
    rasterizer->SetWorldMatrix(world);
    rasterizer->SetVertexDeclaration(volumeDeclaration);
    rasterizer->SetStreamSources(volumeVertices, nullptr, nullptr);
    rasterizer->SetIndexBuffer(volumeIndices);
    rasterizer->DrawIndexed(0, kVolumeIndexCount);
}

void CDecalManager::RenderDecals(std::uint32_t pass, CGBuffer* gbuffer)
{
    // Pass 0 uses the chosen quality, capped at 3. The forward pass is held to level 1 while
    // decals are on, so a quality of 3 still leaves out normal and specular maps there. Quality 0
    // switches both passes off.
    const std::uint32_t level = std::min(pass == 0 ? decalLevel : (decalLevel > 0 ? 1u : 0u), kLevels - 1);
    CCamera* camera = GetActiveCamera();
    if (level == 0 || !rasterizer || !camera)
        return;
    camera->UpdateFrustum();
    camera->EnsureWorldTransform();
    camera->GetProjectionMatrix();
    const CMatrix44& view = camera->GetViewMatrix();
    const CMatrix44& cameraWorld = camera->GetWorldMatrix();

    // Lower priorities are drawn first, so a higher one blends on top of them. Equal priorities
    // fall back to the address, which keeps overlapping decals in the same order from frame to
    // frame; std::less gives a defined order even for pointers to unrelated objects.
    std::stable_sort(visibleDecals.begin(), visibleDecals.end(), [](const CDecal* a, const CDecal* b) {
        if (a->GetPriority() != b->GetPriority())
            return a->GetPriority() < b->GetPriority();
        return std::less<const CDecal*>()(a, b);
    });

    CBlendState blend(rasterizer);
    blend.source = kAlphaBlendSource;
    blend.dest = kAlphaBlendDest;
    blend.Apply();
    CWireFrameState fill(rasterizer, false);
    CCullState cull(rasterizer, 0);
    CColorWriteState colorOff(rasterizer, 0u);
    CZState markDepth(rasterizer, true, false, kLessEqual);
    // Counts the box faces hidden behind the scene's depth. A surface inside the box hides only
    // the far faces, leaving a count other than 0; one in front of the box hides both sides, whose
    // +1 and -1 cancel; one behind it hides neither. Wrapping makes the drawing order of the faces
    // irrelevant: 0 - 1 + 1 is 0 again, where a saturating decrement would end at 1.
    CTwoSidedStencilState marking(rasterizer, SStencilOps{kKeep, kDecrementWrap, kKeep, kNotEqual},
                                  SStencilOps{kKeep, kIncrementWrap, kKeep, kNotEqual});
    CStencilState shading(rasterizer, SStencilOps{kKeep, kKeep, kReplace, kNotEqual});
    for (std::uint32_t stage = 0; stage < 4; ++stage)
        rasterizer->SetTexture(stage, -1);

    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    CRenderer* renderer = rasterizer->GetRenderer();
    CTextureManager* textures = rasterizer->GetTextureManager();
    const std::uint32_t width = rasterizer->GetBackBufferWidth();
    const std::uint32_t height = rasterizer->GetBackBufferHeight();
    // Stays 0 without an environment, a renderer or enabled fog, and a type of 5 or more also
    // falls back to 0. That keeps the forward shader index within its ten entries: type 4 with
    // additive fog gives 4 + 5 = 9, the last one.
    std::uint32_t fogKind = 0;
    if (environment && renderer && renderer->IsFogEnabled())
        fogKind = environment->GetFogType() < kFogTypes ? environment->GetFogType() : 0u;
    float fogA[4] = {}, fogB[4] = {};
    CColor fogColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (environment) {
        environment->GetFogConstants(view, fogA, fogB);
        fogColor = environment->GetFogColor();
    }
    const bool additiveFog = environment && environment->IsAdditiveFog();

    for (CDecal* decal : visibleDecals) {
        const CDecalDef* def = decal->GetDefinition();
        if (!def)
            continue;
        const bool hasDiffuse = def->GetDiffuseTexture() != -1;
        const bool hasNormal = def->GetNormalTexture() != -1 && level >= 2;
        const bool hasSpecular = def->GetSpecularTexture() != -1 && level >= 3;
        if (level < 2 && !hasDiffuse)
            continue;
        const std::uint32_t source = def->GetSourceBlend();
        const std::uint32_t dest = def->GetDestBlend();
        const bool ownBlend = source != kAlphaBlendSource || dest != kAlphaBlendDest;
        decal->EnsureWorldTransform();

        float texWidth = 1.0f, texHeight = 1.0f;
        const std::int32_t main = MainTexture(*def);
        if (main != -1 && textures) {
            const auto size = textures->GetTextureSize(main);
            if (size.first > 0 && size.second > 0) {
                texWidth = static_cast<float>(size.first);
                texHeight = static_cast<float>(size.second);
            }
        }
        // Read from right to left: view space to world by the camera's matrix, then through the
        // decal's projection, then to texture coordinates for the size of the main texture, or 1
        // by 1 if there is none.
        const CMatrix44 textureSpace = CRasterizerStateCache::MakeScreenToTextureMatrix(texWidth, texHeight) *
                                       decal->GetProjectionMatrix() * cameraWorld;

        const SScreenRect rect = ToRect(decal->GetScreenRect(*camera, static_cast<std::int32_t>(width),
                                                             static_cast<std::int32_t>(height)));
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

        if (pass == 1) {
            rasterizer->SetVertexShader(forwardVertexShader);
            rasterizer->SetPixelShader(forwardPixelShaders[fogKind + (additiveFog ? 5u : 0u)]);
        } else {
            // One bit per map picks the permutation: specular 1, normal 2, diffuse 4. Diffuse with
            // normal is 6 and all three are 7; at level 1 the index is always 4, since the other
            // two flags need a higher level and a decal without diffuse was skipped.
            const std::uint32_t maps = (hasSpecular ? 1u : 0u) + (hasNormal ? 2u : 0u) + (hasDiffuse ? 4u : 0u);
            rasterizer->SetVertexShader(deferredVertexShader);
            rasterizer->SetPixelShader(deferredPixelShaders[level][maps]);
        }

        CScissorState scissor(rasterizer, rect);
        scissor.Apply();
        fill.Apply();
        cull.Apply();
        colorOff.Apply();
        markDepth.Apply();
        marking.Apply();
        // With a reference of 0 and a not-equal test, a pixel takes part only if it has at least
        // one of the decal's mask bits set, so a mask of 0 marks nothing. The write mask confines
        // the counting to the count bits and leaves the others as they were.
        rasterizer->SetStencilRef(0);
        rasterizer->SetStencilMask(decal->GetStencilMask());
        rasterizer->SetStencilWriteMask(kStencilCountMask);
        DrawVolume(decal->GetWorldMatrix());
        // The marking states have to go before the quad is drawn: with colour writes still off it
        // would shade nothing.
        marking.Restore();
        markDepth.Restore();
        colorOff.Restore();
        cull.Restore();
        fill.Restore();

        shading.Apply();
        if (ownBlend)
            rasterizer->SetBlendFunc(source, dest);
        const CColor& color = decal->GetInstanceColor();
        // Fade and dissolve multiply: a fade of 0.5 with a dissolve of 0.2 gives 0.4. The factor
        // goes into all four channels, not just alpha.
        const float k = decal->GetFadeAlpha() * (1.0f - decal->GetDissolveAmount());
        rasterizer->SetPSConstant(0, camera->GetNearPlane(), camera->GetFarPlane(), 0.0f, 0.0f);
        rasterizer->SetPSConstant(4, color.r * k, color.g * k, color.b * k, color.a * k);
        rasterizer->SetPSConstantMatrix(12, textureSpace);
        const CTransform& world = decal->GetWorldTransform();
        const CVector3 axes[3] = {ViewAxis(view, world.rotation.Rotate(CVector3(0.0f, 0.0f, 1.0f))),
                                  ViewAxis(view, world.rotation.Rotate(CVector3(1.0f, 0.0f, 0.0f))),
                                  ViewAxis(view, world.rotation.Rotate(CVector3(0.0f, 1.0f, 0.0f)))};
        for (std::uint32_t i = 0; i < 3; ++i)
            rasterizer->SetPSConstant(16 + i, axes[i].x, axes[i].y, axes[i].z, 1.0f);
        rasterizer->SetPSConstant(19, fogColor.r, fogColor.g, fogColor.b, fogColor.a);
        rasterizer->SetPSConstants(20, fogA, 1);
        rasterizer->SetPSConstants(21, fogB, 1);
        // The test now reads the counts instead of the decal's mask bits. The reference 0 serves
        // twice: pixels with a count other than 0 pass, and the replace operation writes that 0
        // back, so the next decal starts from cleared bits.
        rasterizer->SetStencilRef(0);
        rasterizer->SetStencilMask(kStencilCountMask);
        rasterizer->SetStencilWriteMask(kStencilCountMask);

        // Textures are packed without gaps, so a map's stage depends on which others are present:
        // in pass 0 with all maps, depth is 0, the buffer's normal 1, diffuse 2, normal 3 and
        // specular 4, but without a normal map specular moves to 3. The shader chosen from the
        // same flags has to expect this packing.
        std::uint32_t stage = 0;
        rasterizer->SetTexture(stage++, gbuffer ? gbuffer->GetDepth() : -1);
        if (pass == 0)
            rasterizer->SetTexture(stage++, gbuffer ? (level >= 2 ? gbuffer->GetSpareNormal() : gbuffer->GetNormal()) : -1);
        if (hasDiffuse)
            rasterizer->SetTexture(stage++, def->GetDiffuseTexture());
        if (pass == 0 && hasNormal)
            rasterizer->SetTexture(stage++, def->GetNormalTexture());
        if (pass == 0 && hasSpecular)
            rasterizer->SetTexture(stage++, def->GetSpecularTexture());
        rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(), camera->GetFarPlane());
        for (std::uint32_t s = 0; s < stage; ++s)
            rasterizer->SetTexture(s, -1);

        // The blend object was applied once for the whole loop, so a decal with its own factors
        // must put the shared ones back or the next decal would inherit them.
        if (ownBlend)
            rasterizer->SetBlendFunc(kAlphaBlendSource, kAlphaBlendDest);
        shading.Restore();
        scissor.Restore();
    }
    blend.Restore();
}

// Wets the scene with one full-screen quad instead of boxes. It shares the vertex shader of the
// deferred decals, but it tests the scene's stencil bits and keeps every stencil value as it is.
void CDecalManager::RenderWaterDecal(CGBuffer* gbuffer)
{
    const std::uint32_t level = std::min(decalLevel, kLevels - 1);
    CCamera* camera = GetActiveCamera();
    CEnvironmentManager* environment = rasterizer ? rasterizer->GetEnvironmentManager() : nullptr;
    if (level == 0 || !camera || !environment)
        return;
    const float intensity = std::clamp(environment->GetRainIntensity() * 0.75f, 0.0f, 1.0f);
    // The negated comparison also returns when the intensity is not a number. The environment's
    // stamp has to match the current frame, so values left from an earlier frame draw nothing.
    if (!(intensity > kRainTolerance) || environment->GetFrameStamp() != rasterizer->GetFrameIndex())
        return;
    if (gbuffer)
        gbuffer->BindForDecals(level);
    camera->UpdateFrustum();
    camera->EnsureWorldTransform();
    camera->GetProjectionMatrix();
    const CMatrix44& view = camera->GetViewMatrix();

    CBlendState blend(rasterizer);
    blend.source = kAlphaBlendSource;
    blend.dest = kAlphaBlendDest;
    blend.Apply();
    CStencilState stencil(rasterizer, SStencilOps{kKeep, kKeep, kKeep, kNotEqual});
    stencil.Apply();
    rasterizer->SetStencilRef(0);
    rasterizer->SetStencilMask(kStencilSceneMask);

    rasterizer->SetVertexShader(deferredVertexShader);
    rasterizer->SetPixelShader(waterPixelShaders[level]);
    rasterizer->SetPSConstant(0, camera->GetNearPlane(), camera->GetFarPlane(), 0.0f, 0.0f);
    rasterizer->SetPSConstantMatrix(4, camera->GetWorldMatrix());
    rasterizer->SetPSConstant(8, 0.6f, 1.0f, 0.0f, intensity);
    const CVector3 axes[3] = {ViewAxis(view, CVector3(0.0f, 1.0f, 0.0f)), ViewAxis(view, CVector3(1.0f, 0.0f, 0.0f)),
                              ViewAxis(view, CVector3(0.0f, 0.0f, 1.0f))};
    for (std::uint32_t i = 0; i < 3; ++i)
        rasterizer->SetPSConstant(9 + i, axes[i].x, axes[i].y, axes[i].z, 1.0f);
    // The floor selects a whole atlas row, so the splashes change in steps: a frame of 5.7 gives 5
    // / 16 = 0.3125.
    rasterizer->SetPSConstant(12, 1.0f / 32.0f, 0.5f, std::floor(rainFrame) / static_cast<float>(kSplashAtlasRows),
                              0.0f);
    rasterizer->SetPSConstant(13, 0.5f, 0.5f, 0.0f, rainPhase);
    if (level >= 2) {
        rasterizer->SetTexture(0, gbuffer ? gbuffer->GetDepth() : -1);
        rasterizer->SetTexture(1, gbuffer ? gbuffer->GetSpareNormal() : -1);
        rasterizer->SetTexture(2, rainSplashTexture);
        rasterizer->SetTexture(3, rainTexture);
    }
    rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(), camera->GetFarPlane());
    if (level >= 2)
        for (std::uint32_t s = 0; s < 4; ++s)
            rasterizer->SetTexture(s, -1);
    stencil.Restore();
    blend.Restore();
}

} // namespace Engine
