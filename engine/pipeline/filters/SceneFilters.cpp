/*
 * Runs post passes that combine the colour image with G-buffer textures. Edge smoothing is a
 * single pass, while motion blur and depth of field first prepare a half-size image in half1
 * through filters they own, then sample it with linear filtering beside the full-size source.
 * Create must succeed before Apply draws, and every Apply clears the stages above 0 when it has
 * drawn.
 */
#include "engine/pipeline/filters/SceneFilters.h"

#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"

#include <new>

namespace Engine {

bool CEdgeAAFilter::Create()
{
    ready = LoadShaders("Shaders/Simple.vs", "Shaders/EdgeAA.ps", 0);
    return ready;
}

void CEdgeAAFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*,
                          CFrameBuffer*, CFrameBuffer*, CGBuffer* gbuffer, CCamera*)
{
    if (!ready || !gbuffer)
        return;
    float w = 1.0f;
    float h = 1.0f;
    GetTextureSize(source, w, h);
    {
        CPassTextureFilter linear(rasterizer, source, kFilterLinear);
        rasterizer->SetTexture(0, source);
        rasterizer->SetTexture(1, gbuffer->GetDepth());
        rasterizer->SetTexture(2, gbuffer->GetNormal());
        // The size of one texel in texture coordinates, the step to a neighbouring pixel: 1920 x
        // 1080 gives about (0.00052, 0.00093).
        rasterizer->SetPSConstant(0, 1.0f / w, 1.0f / h, 0.0f, 0.0f);
        DrawPass(destination);
    }
    rasterizer->SetTexture(1, -1);
    rasterizer->SetTexture(2, -1);
}

CMotionBlurFilter::CMotionBlurFilter(CRasterizer* rasterizer) : CFilter(rasterizer) {}

// Defined here, where the owned filters are complete types: the header only declares them, and
// unique_ptr cannot delete an incomplete type.
CMotionBlurFilter::~CMotionBlurFilter() = default;

bool CMotionBlurFilter::Create()
{
    // Cleared first and set only at the end, so a failure at any step leaves the filter not ready,
    // even if an earlier Create had succeeded. The nothrow allocations turn lack of memory into
    // the same false result.
    ready = false;
    smallBlur.reset();
    downSample.reset();
    if (!LoadShaders("Shaders/Simple.vs", "Shaders/MotionBlur.ps", 0))
        return false;
    downSample.reset(new (std::nothrow) CDownSampleFilter(rasterizer));
    if (!downSample || !downSample->Create())
        return false;
    smallBlur.reset(new (std::nothrow) CSmallBlurFilter(rasterizer));
    if (!smallBlur || !smallBlur->Create())
        return false;
    ready = true;
    return true;
}

void CMotionBlurFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* half1,
                              CFrameBuffer* half2, CFrameBuffer*, CFrameBuffer*, CGBuffer* gbuffer, CCamera*)
{
    if (!ready || !half1 || !half2 || !gbuffer)
        return;
    // The handle names the texture, not its present contents, so it can be taken before the passes
    // below fill it.
    const std::int32_t half = GetColorTexture(half1);
    // The velocity, smoothed at half size so that edges blur over their neighbours.
    downSample->Run(gbuffer->GetMaterialProps(), half1);
    // Blurs half1 back into itself, with half2 as the intermediate target. It must follow the
    // down-sample, which writes the velocity that is read here.
    smallBlur->Run(half, half1, half2);
    {
        CPassTextureFilter linear(rasterizer, half, kFilterLinear);
        rasterizer->SetTexture(0, source);
        rasterizer->SetTexture(1, half);
        rasterizer->SetTexture(2, gbuffer->GetHalfDepth());
        rasterizer->SetPSConstant(0, 1.0f, 0.0f, 0.0f, 0.0f);
        DrawPass(destination);
    }
    rasterizer->SetTexture(1, -1);
    rasterizer->SetTexture(2, -1);
}

CDOFFilter::CDOFFilter(CRasterizer* rasterizer) : CFilter(rasterizer) {}

CDOFFilter::~CDOFFilter() = default;

bool CDOFFilter::Create()
{
    ready = false;
    downSample.reset();
    if (!LoadShaders("Shaders/Simple.vs", "Shaders/DOF.ps", 0))
        return false;
    downSample.reset(new (std::nothrow) CDownSampleFilter(rasterizer));
    if (!downSample || !downSample->Create())
        return false;
    ready = true;
    return true;
}

void CDOFFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* half1, CFrameBuffer* half2,
                       CFrameBuffer*, CFrameBuffer*, CGBuffer* gbuffer, CCamera* camera)
{
    if (!ready || !half1 || !half2 || !gbuffer || !camera)
        return;
    float w = 1.0f;
    float h = 1.0f;
    GetTextureSize(source, w, h);
    const std::int32_t half = GetColorTexture(half1);
    // Must come before the main pass, which reads this half-size copy at stage 1 beside the
    // full-size source.
    downSample->Run(source, half1);
    {
        CPassTextureFilter linear(rasterizer, half, kFilterLinear);
        rasterizer->SetTexture(0, source);
        rasterizer->SetTexture(1, half);
        rasterizer->SetTexture(2, gbuffer->GetDepth());
        rasterizer->SetTexture(3, rasterizer->GetTextureManager()->GetNoiseTexture());
        rasterizer->SetPSConstant(0, 1.0f, 100.0f, camera->GetDepthOfFieldFocus(), camera->GetFarPlane());
        // Both from the width: the blur's reach is round whatever the aspect.
        rasterizer->SetPSConstant(1, 8.0f / w, 8.0f / w, 0.0f, 0.0f);
        // One unit for every four source pixels on each axis: 1920 x 1080 gives (480, 270).
        rasterizer->SetPSConstant(2, 0.25f * w, 0.25f * h, 0.0f, 0.0f);
        DrawPass(destination);
    }
    // Stages 1 to 3 hold the half-size copy, the depth and the noise. Clearing them keeps a later
    // pass that draws into one of these targets from having it bound as an input too.
    for (std::uint32_t stage = 1; stage < 4; ++stage)
        rasterizer->SetTexture(stage, -1);
}

} // namespace Engine
