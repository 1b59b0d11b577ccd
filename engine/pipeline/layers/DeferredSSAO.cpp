/*
 * Computes ambient occlusion from depth and normals into a texture of its own, blurs it, and hands
 * it to other passes through GetResultTexture. Create makes the shaders, blur filter, target,
 * noise and white fallback texture; Rebuild replaces only the target when the level changes. Apply
 * chooses full-size or half-size inputs by level, draws the occlusion, then runs the blur on the
 * same target. It changes filters on shared G-buffer textures and the stencil state, and puts both
 * back before it returns.
 */
#include "engine/pipeline/layers/DeferredSSAO.h"

#include "core/math/Color.h"
#include "core/math/Random.h"
#include "core/math/Vector2.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFormat.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"

#include <cmath>
#include <new>
#include <optional>

namespace Engine {

namespace {

constexpr std::uint32_t kTargetUsage = kTextureRenderTarget;
constexpr std::uint32_t kTargetMemory = 3;
constexpr std::uint32_t kStages = 4;

} // namespace

CDeferredSSAO::CDeferredSSAO(CRasterizer* rasterizer) : CDeferredLayer(rasterizer) {}

CDeferredSSAO::~CDeferredSSAO() { ReleaseAll(); }

void CDeferredSSAO::BuildNoiseTexels(std::uint32_t texels[kNoiseSize * kNoiseSize])
{
    CRandom random(0);
    for (std::uint32_t i = 0; i < kNoiseSize * kNoiseSize; ++i) {
        float e[3];
        for (float& value : e)
            value = 2.0f * static_cast<float>(random.Next()) / 32767.0f - 1.0f;
        const float length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        // Three draws of exactly 16383.5 cannot happen: the length is never 0.
        const float scale = 1.0f / length;
        const float f1 = e[0] * scale;
        const float f2 = e[1] * scale;
        const float f3 = e[2] * scale;
        texels[i] = CColor(0.5f * f3 + 0.5f, 0.5f * f2 + 0.5f, 0.5f * f1 + 0.5f, 1.0f).ToARGB();
    }
}

// Unbinds the frame buffer and the texture wherever the rasterizer still has them bound, so that
// no binding outlives the resource. Safe to repeat, because both fields are reset.
void CDeferredSSAO::ReleaseTarget()
{
    if (frameBuffer) {
        if (rasterizer->GetRenderTarget() == frameBuffer)
            rasterizer->SetRenderTarget(nullptr);
        frameBuffer->Release();
        frameBuffer = nullptr;
    }
    if (target != -1) {
        for (std::uint32_t stage = 0; stage < CRasterizer::kTextureStages; ++stage)
            if (rasterizer->GetTexture(stage) == target)
                rasterizer->SetTexture(stage, -1);
        rasterizer->GetTextureManager()->Release(target);
        target = -1;
    }
}

void CDeferredSSAO::ReleaseAll()
{
    blur.reset();
    CTextureManager* textures = rasterizer->GetTextureManager();
    for (std::int32_t* handle : {&noiseTexture, &defaultTexture}) {
        if (*handle != -1) {
            textures->Release(*handle);
            *handle = -1;
        }
    }
    ReleaseTarget();
    ready = false;
}

// Succeeds without making anything at level 0, so a true result does not promise a target; callers
// test target against -1.
bool CDeferredSSAO::CreateTarget(std::uint32_t level, std::uint32_t targetWidth, std::uint32_t targetHeight)
{
    ReleaseTarget();
    if (level == 0)
        return true;
    // The shift rounds odd sizes down: 1281 x 721 gives 640 x 360 at level 1.
    const std::uint32_t w = level == 1 ? targetWidth >> 1 : targetWidth;
    const std::uint32_t h = level == 1 ? targetHeight >> 1 : targetHeight;
    CTextureManager* textures = rasterizer->GetTextureManager();
    target = textures->CreateTexture(kTargetName, w, h, TEXFMT_A8R8G8B8, kTargetUsage, kTargetMemory);
    if (target == -1)
        return false;
    frameBuffer = rasterizer->CreateFrameBuffer(target, -1, -1, -1, -1);
    if (!frameBuffer)
        return false;
    textures->SetAddressMode(target, kAddressClamp, kAddressClamp);
    return true;
}

bool CDeferredSSAO::Create(std::uint32_t level, std::uint32_t layerWidth, std::uint32_t layerHeight)
{
    // Starts from nothing, so Create can be called again. Each later step runs only while ok
    // holds, and whatever a failed attempt made stays until the next ReleaseAll.
    ReleaseAll();
    bool ok = LoadShaders("Shaders/SSAO.vs", "Shaders/SSAO.ps");
    if (ok) {
        blur.reset(new (std::nothrow) CSSAOBlurFilter(rasterizer));
        ok = blur && blur->Create();
    }
    ok = ok && CreateTarget(level, layerWidth, layerHeight);
    CTextureManager* textures = rasterizer->GetTextureManager();
    if (ok) {
        std::uint32_t texels[kNoiseSize * kNoiseSize];
        BuildNoiseTexels(texels);
        noiseTexture = textures->CreateTextureFromData(kNoiseName, texels, kNoiseSize, kNoiseSize, TEXFMT_A8R8G8B8);
        ok = noiseTexture != -1;
        if (ok)
            textures->SetFilter(noiseTexture, kFilterPoint, kFilterPoint);
    }
    if (ok) {
        // Loaded at every level, including 0, because GetResultTexture falls back to it whenever
        // there is no target to read.
        defaultTexture = textures->Load(kDefaultTexture);
        ok = defaultTexture != -1;
    }
    if (ok && target != -1) {
        textures->SetAddressMode(target, kAddressClamp, kAddressClamp);
        textures->SetFilter(target, kFilterLinear, kFilterLinear);
    }
    ready = ok;
    return ok;
}

// Shaders, blur, noise and fallback do not depend on the level and are kept. The size comes from
// the fields Init stored, and the linear filter is set again because the texture is new.
bool CDeferredSSAO::Rebuild(std::uint32_t level)
{
    ReleaseTarget();
    if (!CreateTarget(level, width, height))
        return false;
    if (target != -1)
        rasterizer->GetTextureManager()->SetFilter(target, kFilterLinear, kFilterLinear);
    return true;
}

std::int32_t CDeferredSSAO::GetResultTexture() const
{
    // A failed rebuild leaves no target: the readers then see no occlusion.
    return quality > 0 && target != -1 ? target : defaultTexture;
}

void CDeferredSSAO::Apply(CGBuffer* gbuffer, CLightPrePassBuffer*, CCamera* camera, CFrameBuffer*,
                          CFrameBuffer* spare1, CFrameBuffer* spare2)
{
    // Without its target the null frame buffer would be the back buffer.
    if (!gbuffer || !camera || !frameBuffer || !blur || quality == 0)
        return;
    // Levels above the last one use the last one's shader; GetPixelShader would return -1 for
    // them.
    const std::uint32_t level = quality < kQualityCount ? quality : kQualityCount - 1;
    CTextureManager* textures = rasterizer->GetTextureManager();
    const auto [targetWidth, targetHeight] = textures->GetTextureSize(target);
    const float w = static_cast<float>(targetWidth);
    const float h = static_cast<float>(targetHeight);
    const float nearPlane = camera->GetNearPlane();
    const float farPlane = camera->GetFarPlane();
    const float fov = camera->GetFieldOfView();
    const float aspect = camera->ComputeAspectRatio();
    // Half the extent of the view at the far plane, taking the field of view as vertical. At 90
    // degrees, a far plane of 1000 and an aspect of 1.5, t is 1, y is 1000 and x is 1500.
    const float t = std::tan(fov * 0.5f);
    const float x = t * farPlane * aspect;
    const float y = t * farPlane;

    std::int32_t inputs[kStages];
    bool linear[kStages] = {};
    CFrameBuffer* blurSpare = spare1;
    // Level 1 reads only half-size inputs and blurs through the half-size spare. Level 2 keeps
    // full-size depth and normals but takes the second depth input at half size, and level 3 reads
    // everything at full size. Only the half-size textures are switched to linear filtering.
    switch (level) {
    case 1:
        inputs[0] = gbuffer->GetHalfDepth();
        inputs[1] = gbuffer->GetHalfDepth();
        inputs[2] = gbuffer->GetHalfNormal();
        linear[0] = linear[1] = linear[2] = true;
        blurSpare = spare2;
        break;
    case 2:
        inputs[0] = gbuffer->GetDepth();
        inputs[1] = gbuffer->GetHalfDepth();
        inputs[2] = gbuffer->GetNormal();
        linear[1] = true;
        break;
    default:
        inputs[0] = gbuffer->GetDepth();
        inputs[1] = gbuffer->GetDepth();
        inputs[2] = gbuffer->GetNormal();
        break;
    }
    inputs[3] = noiseTexture;

    // The previous filters of the inputs switched to linear, read before any is changed.
    std::uint32_t savedMin[kStages] = {};
    std::uint32_t savedMag[kStages] = {};
    // Two separate loops are needed because at level 1 stages 0 and 1 hold the same texture. In a
    // single loop, stage 1 would save the linear filter just set for stage 0, and the restore
    // would leave the G-buffer texture linear.
    for (std::uint32_t stage = 0; stage < kStages; ++stage)
        if (linear[stage])
            textures->GetFilter(inputs[stage], savedMin[stage], savedMag[stage]);
    for (std::uint32_t stage = 0; stage < kStages; ++stage)
        if (linear[stage])
            textures->SetFilter(inputs[stage], kFilterLinear, kFilterLinear);

    // At quality 1 the half-size target lies over the full-size depth-stencil
    // surface, whose pixel (x, y) is not the scene's under pixel (x, y) of
    // the target: the stencil would select the wrong pixels, so the whole
    // target is drawn and blurred, with the stencil test off.
    std::optional<CStencilSelection> selection;
    const bool stencilWasOn = rasterizer->GetStencilEnable();
    if (level > 1)
        selection.emplace(rasterizer);
    else
        rasterizer->SetStencilEnable(false);

    rasterizer->SetRenderTarget(frameBuffer);
    // Under the stencil the unmarked pixels of the target and of the blur's
    // spare keep whatever an earlier pass left there (the spare is a post
    // filter target), and the blur reads them beside the marked ones: both
    // start unoccluded.
    if (selection)
        rasterizer->Clear(CColor(1.0f, 1.0f, 1.0f, 1.0f), true, false, false);
    // Unbound first, so that each stage takes the texture's filter as set now.
    for (std::uint32_t stage = 0; stage < kStages; ++stage)
        rasterizer->SetTexture(stage, -1);
    for (std::uint32_t stage = 0; stage < kStages; ++stage)
        rasterizer->SetTexture(stage, inputs[stage]);
    rasterizer->SetVertexShader(vertexShader);
    rasterizer->SetPixelShader(GetPixelShader(level));
    // A quarter of the target's size is the number of 4-texel noise tiles that fit across it: 1280
    // x 720 gives 320 and 180.
    rasterizer->SetPSConstant(0, nearPlane, farPlane, w * 0.25f, h * 0.25f);
    // For the extents 1500 and 1000 this passes -1500, 1/3000, -1000 and 1/2000: the lower edge
    // and the inverse of the full width, then the same for the height.
    rasterizer->SetPSConstant(1, -x, 1.0f / (2.0f * x), -y, 1.0f / (2.0f * y));
    rasterizer->DrawFullScreenQuad(fov, aspect, farPlane);

    for (std::uint32_t stage = 0; stage < kStages; ++stage) {
        if (linear[stage])
            textures->SetFilter(inputs[stage], savedMin[stage], savedMag[stage]);
        rasterizer->SetTexture(stage, -1);
    }
    // Point filtering holds only for the blur; the passes that read the result afterwards get the
    // linear filter back.
    textures->SetFilter(target, kFilterPoint, kFilterPoint);
    // Cleared here rather than beside the target, because the spare has to be bound for it. Level
    // 1 needs no clear, as it draws without the stencil test.
    if (selection && blurSpare) {
        rasterizer->SetRenderTarget(blurSpare);
        rasterizer->Clear(CColor(1.0f, 1.0f, 1.0f, 1.0f), true, false, false);
    }
    blur->Run(target, frameBuffer, blurSpare, nullptr, nullptr, nullptr, gbuffer, camera);
    textures->SetFilter(target, kFilterLinear, kFilterLinear);
    rasterizer->SetTexture(0, -1);
    if (selection)
        selection.reset();
    else
        rasterizer->SetStencilEnable(stencilWasOn);
}

// Stretches the target over the whole screen, so a half-size one appears enlarged. Draws nothing
// at quality 0, where there is no target.
void CDeferredSSAO::DebugDraw()
{
    if (target == -1)
        return;
    CPrimitives2D* primitives = rasterizer->GetPrimitives2D();
    if (!primitives)
        return;
    primitives->DrawTexturedRect(CVector2(0.0f, 0.0f),
                                 CVector2(static_cast<float>(rasterizer->GetWidth()),
                                          static_cast<float>(rasterizer->GetHeight())),
                                 target, CVector2(0.0f, 0.0f), CVector2(1.0f, 1.0f), 0.0f,
                                 CColor(1.0f, 1.0f, 1.0f, 1.0f), 0, 1, 0);
}

} // namespace Engine
