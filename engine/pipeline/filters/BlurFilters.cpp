/*
 * Blurs a texture in two passes, along x into a spare buffer and then along y into the
 * destination, so n taps per pass do the work of n * n. The Gaussian filters compute weights and
 * offsets on the CPU and upload them as pixel constants, while the five-tap filters upload offsets
 * only. Another filter chains a down-sample with one of the Gaussians. In the two-pass filters the
 * source is last read before the destination is written, which is why both may be the same
 * texture.
 */
#include "engine/pipeline/filters/BlurFilters.h"

#include "engine/device/Rasterizer.h"
#include "engine/pipeline/renderer/GBuffer.h"

#include <cmath>
#include <new>
#include <numbers>

namespace Engine {

// Samples the bell curve at whole offsets and divides by the sum. The samples stop at three sigma
// and do not add up to exactly 1, so without the division the blur would change the brightness.
std::vector<float> ComputeBlurWeights(std::uint32_t radius)
{
    // For radius 4, sigma is 1.33 and s2 about 3.56; before the division the centre tap weighs
    // about 0.299 and the outermost about 0.003.
    const float sigma = static_cast<float>(radius) / 3.0f;
    const float s2 = 2.0f * sigma * sigma;
    // Signed, because the loop starts at -r, which would wrap round in unsigned arithmetic.
    const std::int32_t r = static_cast<std::int32_t>(radius);
    std::vector<float> weights;
    weights.reserve(2 * radius + 1);
    float sum = 0.0f;
    for (std::int32_t d = -r; d <= r; ++d) {
        // A radius of 0 is one tap of weight 1.
        const float weight = s2 > 0.0f ? std::exp(-static_cast<float>(d * d) / s2) /
                                             std::sqrt(std::numbers::pi_v<float> * s2)
                                       : 1.0f;
        weights.push_back(weight);
        sum += weight;
    }
    for (float& weight : weights)
        weight /= sum;
    return weights;
}

void ComputeBlurConstants(std::uint32_t radius, float width, float height, std::vector<float>& horizontal,
                          std::vector<float>& vertical)
{
    const std::vector<float> weights = ComputeBlurWeights(radius);
    horizontal.assign(weights.size() * 4, 0.0f);
    vertical.assign(weights.size() * 4, 0.0f);
    const std::int32_t r = static_cast<std::int32_t>(radius);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Turns the index back into an offset: with radius 4 and width 400, i = 0 gives d = -4 and
        // a step of -0.01, and i = 4 is the centre with 0.
        const float d = static_cast<float>(static_cast<std::int32_t>(i) - r);
        horizontal[4 * i] = d / width;
        horizontal[4 * i + 3] = weights[i];
        vertical[4 * i + 1] = d / height;
        vertical[4 * i + 3] = weights[i];
    }
}

// Keeps the path pointer and not a copy, so the string must live until Create has run for the last
// time. The derived classes pass literals.
CGaussianBlurFilter::CGaussianBlurFilter(CRasterizer* rasterizer, std::uint32_t radius, const char* pixelShaderPath)
    : CFilter(rasterizer), radius(radius), pixelShaderPath(pixelShaderPath)
{
}

bool CGaussianBlurFilter::Create()
{
    ready = LoadShaders("Shaders/Simple.vs", pixelShaderPath, 0);
    return ready;
}

void CGaussianBlurFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer*,
                                CFrameBuffer*, CFrameBuffer*, CGBuffer*, CCamera*)
{
    if (!spare1)
        return;
    float w = 1.0f;
    float h = 1.0f;
    GetTextureSize(source, w, h);
    // The radius never changes, so the constants depend on the source size alone. The stored sizes
    // start at 0 while GetTextureSize gives at least 1, so the first call computes them.
    if (w != constantsWidth || h != constantsHeight || horizontal.empty()) {
        ComputeBlurConstants(radius, w, h, horizontal, vertical);
        constantsWidth = w;
        constantsHeight = h;
    }
    // One register per tap: 9 for radius 4, 33 for radius 16.
    const std::uint32_t taps = 2 * radius + 1;

    rasterizer->SetTexture(0, source);
    rasterizer->SetPSConstants(0, horizontal.data(), taps);
    DrawPass(spare1);

    rasterizer->SetTexture(0, GetColorTexture(spare1));
    rasterizer->SetPSConstants(0, vertical.data(), taps);
    DrawPass(destination);
}

CDownSampleThenBlurFilter::CDownSampleThenBlurFilter(CRasterizer* rasterizer, std::uint32_t radius)
    : CFilter(rasterizer), radius(radius)
{
}

bool CDownSampleThenBlurFilter::Create()
{
    ready = false;
    downSample.reset(new (std::nothrow) CDownSampleFilter(rasterizer));
    if (!downSample || !downSample->Create())
        return false;
    // Any radius other than kSmallBlurRadius gets the 33-tap blur.
    if (radius == kSmallBlurRadius)
        blur.reset(new (std::nothrow) CSmallBlurFilter(rasterizer));
    else
        blur.reset(new (std::nothrow) CBlurFilter(rasterizer));
    if (!blur || !blur->Create())
        return false;
    ready = true;
    return true;
}

void CDownSampleThenBlurFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1,
                                      CFrameBuffer*, CFrameBuffer*, CFrameBuffer*, CGBuffer*, CCamera*)
{
    if (!downSample || !blur)
        return;
    // Both sub-filters draw through their own DrawPass, so they need the region themselves. It is
    // cleared again afterwards so that it does not linger in them.
    PassDrawRegionTo(*downSample);
    PassDrawRegionTo(*blur);
    downSample->Run(source, destination);
    // Source and target are the same texture here. Run allows that only because the Gaussian
    // filters override CanRunInPlace.
    blur->Run(GetColorTexture(destination), destination, spare1);
    downSample->ClearDrawRegion();
    blur->ClearDrawRegion();
}

CSeparableBlurFilter::CSeparableBlurFilter(CRasterizer* rasterizer, const char* pixelShaderPath, bool withDepth)
    : CFilter(rasterizer), pixelShaderPath(pixelShaderPath), withDepth(withDepth)
{
}

bool CSeparableBlurFilter::Create()
{
    ready = LoadShaders("Shaders/Simple.vs", pixelShaderPath, 0);
    return ready;
}

void CSeparableBlurFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer*,
                                 CFrameBuffer*, CFrameBuffer*, CGBuffer* gbuffer, CCamera*)
{
    if (!spare1 || (withDepth && !gbuffer))
        return;
    float w = 1.0f;
    float h = 1.0f;
    GetTextureSize(source, w, h);

    rasterizer->SetTexture(0, source);
    if (withDepth)
        rasterizer->SetTexture(1, gbuffer->GetDepth());
    // Offsets are in texture coordinates: for a source 200 texels wide, c0 holds -0.005 and 0.005
    // and c1 holds 0.01.
    rasterizer->SetPSConstant(0, -1.0f / w, 0.0f, 1.0f / w, 0.0f);
    rasterizer->SetPSConstant(1, 2.0f / w, 0.0f, 0.0f, 0.0f);
    DrawPass(spare1);

    // Only stage 0 changes, so a depth texture bound for the first pass serves this one too.
    rasterizer->SetTexture(0, GetColorTexture(spare1));
    rasterizer->SetPSConstant(0, 0.0f, -1.0f / h, 0.0f, 1.0f / h);
    rasterizer->SetPSConstant(1, 0.0f, 2.0f / h, 0.0f, 0.0f);
    DrawPass(destination);
}

} // namespace Engine
