/*
 * Measures the scene's brightness on the GPU, eases an adapted value towards it and tone maps the
 * scene with the result. Apply shrinks the source to quarter size, draws the luminance levels from
 * 3 down to 0, blends level 0 with last frame's adapted value, builds the bloom in the caller's
 * spare buffers and then draws the destination. Each step reads what the one before drew, so their
 * order is fixed. Create must have succeeded first; until then Apply does nothing.
 */
#include "engine/pipeline/filters/HDRFilter.h"

#include "core/math/Color.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/EngineManagers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/filters/ContrastFilter.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace Engine {

namespace {

// Indexed by level, so level 0 is the single texel and level 3 the 64 x 64 start. Apply names
// levels 3, 2, 1 and 0 directly, so changing the count means changing Apply too.
constexpr std::uint32_t kLuminanceSizes[kLuminanceLevels] = {1, 4, 16, 64};
constexpr std::uint32_t kSmallUsage = kTextureRenderTarget;
constexpr std::uint32_t kScreenUsage = kTextureRenderTarget | kTextureBackBufferRatio;

} // namespace

float ClampAdaptationStep(float dt)
{
    // Not above 0 (and NaN) gives 0.
    if (!(dt > 0.0f))
        return 0.0f;
    // A frame of 0.016 s passes unchanged, while a stall of 0.5 s counts as 0.1.
    return std::min(dt, kMaxAdaptationStep);
}

void ComputeInitialLuminanceTaps(float out[9 * 4])
{
    // A third of a texel of the 64 x 64 level: the texel is 1/64 = 3/192 wide, so offsets of
    // -1/192, 0 and 1/192 hit the centres of its three equal parts. The registers run row by row,
    // from (-1/192, -1/192) to (1/192, 1/192).
    const float step = 1.0f / (3.0f * 64.0f);
    for (int i = -1; i <= 1; ++i)
        for (int k = -1; k <= 1; ++k) {
            float* reg = out + 4 * (3 * (i + 1) + (k + 1));
            reg[0] = static_cast<float>(k) * step;
            reg[1] = static_cast<float>(i) * step;
            reg[2] = 0.0f;
            reg[3] = 0.0f;
        }
}

void ComputeLuminanceTaps(float size, float out[16 * 4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float* reg = out + 4 * (4 * r + c);
            reg[0] = (static_cast<float>(c) - 1.5f) / size;
            reg[1] = (static_cast<float>(r) - 1.5f) / size;
            reg[2] = 0.0f;
            reg[3] = 0.0f;
        }
}

CHDRFilter::CHDRFilter(CRasterizer* rasterizer) : CFilter(rasterizer) {}

// Defined here, not in the header, because destroying the owned filters needs their complete
// types, which the header only forward declares.
CHDRFilter::~CHDRFilter() { ReleaseAll(); }

// On failure the texture may already exist without a frame buffer. It stays in the member until
// ReleaseTarget, which checks the two separately.
bool CHDRFilter::CreateTarget(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t format,
                              std::uint32_t usage, std::int32_t& texture, CFrameBuffer*& frameBuffer)
{
    texture = rasterizer->GetTextureManager()->CreateTexture(name, width, height, format, usage);
    if (texture == -1)
        return false;
    frameBuffer = rasterizer->CreateFrameBuffer(texture, -1, -1, -1, -1);
    return frameBuffer != nullptr;
}

void CHDRFilter::ReleaseTarget(std::int32_t& texture, CFrameBuffer*& frameBuffer)
{
    if (frameBuffer) {
        // The rasterizer must not keep pointing at a frame buffer that is about to be released.
        if (rasterizer->GetRenderTarget() == frameBuffer)
            rasterizer->SetRenderTarget(nullptr);
        frameBuffer->Release();
        frameBuffer = nullptr;
    }
    if (texture != -1) {
        for (std::uint32_t stage = 0; stage < CRasterizer::kTextureStages; ++stage)
            if (rasterizer->GetTexture(stage) == texture)
                rasterizer->SetTexture(stage, -1);
        rasterizer->GetTextureManager()->Release(texture);
        texture = -1;
    }
}

// Can run at any stage of a half-finished Create and more than once: each handle is tested before
// its release and reset after it. Create relies on this, as its failure paths return without
// tidying up.
void CHDRFilter::ReleaseAll()
{
    ready = false;
    blur.reset();
    smallBlur.reset();
    contrast.reset();
    downSample.reset();
    for (std::uint32_t level = 0; level < kLuminanceLevels; ++level)
        ReleaseTarget(luminance[level], luminanceTargets[level]);
    ReleaseTarget(previous, previousTarget);
    ReleaseTarget(adapted, adaptedTarget);
    ReleaseTarget(downsampled, downsampledTarget);
    CVertexShaderManager* vertexShaders = rasterizer->GetVertexShaderManager();
    CPixelShaderManager* pixelShaders = rasterizer->GetPixelShaderManager();
    if (lumVertexShader != -1)
        vertexShaders->Release(lumVertexShader);
    lumVertexShader = -1;
    for (std::int32_t* shader : {&lumInitShader, &lumIterShader, &lumFinalShader, &adaptShader}) {
        if (*shader != -1)
            pixelShaders->Release(*shader);
        *shader = -1;
    }
    ReleaseShaders();
}

bool CHDRFilter::Create()
{
    ReleaseAll();
    if (!LoadShaders("Shaders/Simple.vs", "Shaders/ToneMapping.ps", 0))
        return false;
    contrast.reset(new (std::nothrow) CContrastFilter(rasterizer, true));
    if (!contrast || !contrast->Create())
        return false;
    blur.reset(new (std::nothrow) CBlurFilter(rasterizer));
    if (!blur || !blur->Create())
        return false;
    smallBlur.reset(new (std::nothrow) CSmallBlurFilter(rasterizer));
    if (!smallBlur || !smallBlur->Create())
        return false;

    // 1920 x 1080 gives 480 x 270. A side below 4 pixels shifts down to 0 and is raised to 1 in
    // the calls below.
    const std::uint32_t width = rasterizer->GetScreenWidth() >> 2;
    const std::uint32_t height = rasterizer->GetScreenHeight() >> 2;
    if (!CreateTarget("DOWNSAMPLED_HDR", std::max(width, 1u), std::max(height, 1u), TEXFMT_A16B16G16R16F,
                      kScreenUsage, downsampled, downsampledTarget) ||
        !CreateTarget("ADAPTED_AVG_LUMINANCE", 1, 1, TEXFMT_R16F, kSmallUsage, adapted, adaptedTarget) ||
        !CreateTarget("PREV_AVG_LUMINANCE", 1, 1, TEXFMT_R16F, kSmallUsage, previous, previousTarget))
        return false;
    for (std::uint32_t level = 0; level < kLuminanceLevels; ++level) {
        char name[32];
        std::snprintf(name, sizeof(name), "AVG_LUMINANCE_%u", level);
        if (!CreateTarget(name, kLuminanceSizes[level], kLuminanceSizes[level], TEXFMT_R16F, kSmallUsage,
                          luminance[level], luminanceTargets[level]))
            return false;
    }

    // The same vertex shader file as the tone-mapping pair, but acquired separately, so ReleaseAll
    // gives it back separately from ReleaseShaders.
    lumVertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/Simple.vs", 0);
    CPixelShaderManager* pixelShaders = rasterizer->GetPixelShaderManager();
    if (lumVertexShader == -1 || (lumInitShader = pixelShaders->Acquire("Shaders/SampleAvgLumInit.ps", 0)) == -1 ||
        (lumIterShader = pixelShaders->Acquire("Shaders/SampleAvgLumIt.ps", 0)) == -1 ||
        (lumFinalShader = pixelShaders->Acquire("Shaders/SampleAvgLumFinal.ps", 0)) == -1 ||
        (adaptShader = pixelShaders->Acquire("Shaders/AdaptedLuminance.ps", 0)) == -1)
        return false;

    downSample.reset(new (std::nothrow) CDownSampleFilter(rasterizer));
    if (!downSample || !downSample->Create())
        return false;

    CTextureManager* textures = rasterizer->GetTextureManager();
    // Point sampling is the resting state of these textures; Apply switches the quarter-size image
    // to linear just for the first luminance pass.
    textures->SetFilter(downsampled, kFilterPoint, kFilterPoint);
    textures->SetAddressMode(downsampled, 0, 0);
    for (std::int32_t level : luminance) {
        textures->SetFilter(level, kFilterPoint, kFilterPoint);
        textures->SetAddressMode(level, 0, 0);
    }
    // The adaptation slots are new and hold no earlier value, so the next Apply must not read the
    // previous one.
    firstFrame = true;
    ready = true;
    return true;
}

void CHDRFilter::DrawLuminancePass(CFrameBuffer* target, std::int32_t pixelShader)
{
    rasterizer->SetRenderTarget(target);
    rasterizer->SetVertexShader(lumVertexShader);
    rasterizer->SetPixelShader(pixelShader);
    rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void CHDRFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* quarter1, CFrameBuffer* quarter2,
                       CFrameBuffer* oct1, CFrameBuffer* oct2, CGBuffer*, CCamera*)
{
    if (!ready || !quarter1 || !quarter2 || !oct1 || !oct2)
        return;
    const float dt = fixedStep ? fixedSeconds : frameSeconds;

    downSample->Run(source, downsampledTarget);

    // Last frame's result becomes the value to adapt from, and the older slot is free to be drawn.
    // Handle and frame buffer have to swap together, or the adaptation pass would read the texture
    // it draws into.
    std::swap(previous, adapted);
    std::swap(previousTarget, adaptedTarget);

    // The 64 x 64 level from the quarter-size image, linearly.
    {
        // Made before the texture is bound, because the constructor unbinds stages that hold it.
        // The end of the block brings point sampling back before the bright pass reads the same
        // image.
        CPassTextureFilter linear(rasterizer, downsampled, kFilterLinear);
        rasterizer->SetTexture(0, downsampled);
        float taps[9 * 4];
        ComputeInitialLuminanceTaps(taps);
        rasterizer->SetPSConstants(0, taps, 9);
        DrawLuminancePass(luminanceTargets[3], lumInitShader);
    }
    float taps[16 * 4];
    // Draws 16 x 16 from 64 x 64, then 4 x 4 from 16 x 16. The counter is unsigned, so the loop
    // must stop at 1; level 0 has its own shader and follows separately.
    for (std::uint32_t level = 2; level >= 1; --level) {
        rasterizer->SetTexture(0, luminance[level + 1]);
        ComputeLuminanceTaps(static_cast<float>(kLuminanceSizes[level]), taps);
        rasterizer->SetPSConstants(0, taps, 16);
        DrawLuminancePass(luminanceTargets[level], lumIterShader);
    }
    rasterizer->SetTexture(0, luminance[1]);
    ComputeLuminanceTaps(1.0f, taps);
    rasterizer->SetPSConstants(0, taps, 16);
    DrawLuminancePass(luminanceTargets[0], lumFinalShader);

    // The first frame adapts from the measured value itself.
    rasterizer->SetTexture(0, firstFrame ? luminance[0] : previous);
    rasterizer->SetTexture(1, luminance[0]);
    rasterizer->SetPSConstant(0, ClampAdaptationStep(dt), 0.0f, 0.0f, 0.0f);
    DrawLuminancePass(adaptedTarget, adaptShader);
    rasterizer->SetTexture(1, -1);

    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    // Looked up even with bloom off, as the final pass binds both textures regardless; the bloom
    // colour then stays black.
    const std::int32_t quarter = GetColorTexture(quarter2);
    const std::int32_t oct = GetColorTexture(oct1);
    if (bloom) {
        contrast->SetThreshold(environment ? environment->GetBloomThreshold() : 0.9f);
        contrast->SetLuminanceTexture(adapted, kToneKey, kToneWhite);
        contrast->Run(downsampled, quarter2);
        contrast->ReleaseLuminanceTexture();
        // Both blurs work in place, with quarter1 and oct2 as their spares. The eighth-size copy
        // is taken after the small blur, so the wide blur starts from an already softened image.
        // The results end up in quarter2 and oct1, where the final pass looks for them.
        smallBlur->Run(quarter, quarter2, quarter1);
        downSample->Run(quarter, oct1);
        blur->Run(oct, oct1, oct2);
    }

    {
        CPassTextureFilter linearQuarter(rasterizer, quarter, kFilterLinear);
        CPassTextureFilter linearOct(rasterizer, oct, kFilterLinear);
        rasterizer->SetTexture(0, source);
        rasterizer->SetTexture(1, adapted);
        rasterizer->SetTexture(2, quarter);
        rasterizer->SetTexture(3, oct);
        CColor bloomColor(0.0f, 0.0f, 0.0f, 1.0f);
        if (bloom && environment)
            bloomColor = environment->GetBloomColor();
        rasterizer->SetPSConstant(0, bloomColor.r, bloomColor.g, bloomColor.b, bloomColor.a);
        rasterizer->SetPSConstant(1, kToneKey, kToneWhite * kToneWhite, 0.0f, 0.0f);
        DrawPass(destination);
    }
    for (std::uint32_t stage = 1; stage < 4; ++stage)
        rasterizer->SetTexture(stage, -1);
    // Cleared only after a full pass; an Apply that returned early leaves the next one still
    // counted as the first.
    firstFrame = false;
}

} // namespace Engine
