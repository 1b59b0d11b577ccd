#pragma once
// The blurs: the two separable Gaussians (9 and 33 taps), the down-sample
// followed by either, and the five-tap separable blurs of the SSAO target
// and of the shadow mask (the latter weighs its taps by depth). Every blur
// draws through a spare of the source's size and may run in place.

#include "engine/pipeline/filters/Filter.h"
#include "engine/pipeline/filters/SampleFilters.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

constexpr std::uint32_t kSmallBlurRadius = 4;
constexpr std::uint32_t kBlurRadius = 16;

// The normalised Gaussian weights of the taps -radius..radius, with
// sigma = radius / 3; (2 radius + 1) values.
std::vector<float> ComputeBlurWeights(std::uint32_t radius);
// The pixel registers of both passes, one float4 per tap in order of the
// offset d: (d / width, 0, 0, weight) and (0, d / height, 0, weight).
void ComputeBlurConstants(std::uint32_t radius, float width, float height, std::vector<float>& horizontal,
                          std::vector<float>& vertical);

class CGaussianBlurFilter : public CFilter {
public:
    CGaussianBlurFilter(CRasterizer* rasterizer, std::uint32_t radius, const char* pixelShaderPath);
    bool Create() override;
    // spare1 is the spare; nothing is drawn without it.
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool CanRunInPlace() const override { return true; }
    bool IsReady() const { return ready; }
    std::uint32_t GetRadius() const { return radius; }

private:
    bool ready = false;
    std::uint32_t radius;
    const char* pixelShaderPath;
    // The constants of the last source size.
    float constantsWidth = 0.0f;
    float constantsHeight = 0.0f;
    std::vector<float> horizontal;
    std::vector<float> vertical;
};

class CSmallBlurFilter : public CGaussianBlurFilter {
public:
    explicit CSmallBlurFilter(CRasterizer* rasterizer)
        : CGaussianBlurFilter(rasterizer, kSmallBlurRadius, "Shaders/SmallBlur.ps")
    {
    }
};

class CBlurFilter : public CGaussianBlurFilter {
public:
    explicit CBlurFilter(CRasterizer* rasterizer) : CGaussianBlurFilter(rasterizer, kBlurRadius, "Shaders/Blur.ps") {}
};

// Down-samples the source into the destination, then blurs the destination
// in place through the spare (spare1), which has the destination's size.
class CDownSampleThenBlurFilter : public CFilter {
public:
    CDownSampleThenBlurFilter(CRasterizer* rasterizer, std::uint32_t radius);
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }

private:
    bool ready = false;
    std::uint32_t radius;
    std::unique_ptr<CDownSampleFilter> downSample;
    std::unique_ptr<CGaussianBlurFilter> blur;
};

class CDownSampleAndBlurFilter : public CDownSampleThenBlurFilter {
public:
    explicit CDownSampleAndBlurFilter(CRasterizer* rasterizer) : CDownSampleThenBlurFilter(rasterizer, kBlurRadius) {}
};

class CDownSampleAndSmallBlurFilter : public CDownSampleThenBlurFilter {
public:
    explicit CDownSampleAndSmallBlurFilter(CRasterizer* rasterizer)
        : CDownSampleThenBlurFilter(rasterizer, kSmallBlurRadius)
    {
    }
};

// Horizontal into the spare (spare1), then vertical into the destination,
// taps at -2..2 texels: c0 the two inner offsets, c1 the outer one.
class CSeparableBlurFilter : public CFilter {
public:
    CSeparableBlurFilter(CRasterizer* rasterizer, const char* pixelShaderPath, bool withDepth);
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool CanRunInPlace() const override { return true; }
    bool IsReady() const { return ready; }

private:
    bool ready = false;
    const char* pixelShaderPath;
    bool withDepth;
};

class CSSAOBlurFilter : public CSeparableBlurFilter {
public:
    explicit CSSAOBlurFilter(CRasterizer* rasterizer) : CSeparableBlurFilter(rasterizer, "Shaders/SSAOBlur.ps", false)
    {
    }
};

// Reads the G-buffer's DEPTH_RT at stage 1 in both passes, so that the mask
// does not bleed across depth edges; nothing is drawn without a G-buffer.
class CShadowMaskBlurFilter : public CSeparableBlurFilter {
public:
    explicit CShadowMaskBlurFilter(CRasterizer* rasterizer)
        : CSeparableBlurFilter(rasterizer, "Shaders/BlurShadowMask.ps", true)
    {
    }
};

} // namespace Engine
