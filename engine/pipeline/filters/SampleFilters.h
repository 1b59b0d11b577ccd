#pragma once
// The plain sampling filters: a copy, and the 2 x 2 down-samples of colour
// (and normals) and of linear depth into targets of half the source's size.

#include "engine/pipeline/filters/Filter.h"

namespace Engine {

class CCopyFilter : public CFilter {
public:
    using CFilter::CFilter;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }

private:
    bool ready = false;
};

// Four taps around each destination pixel, at the centres of the source
// texels it covers; the source is sampled with point filtering during the
// pass whatever its own filter, which is put back afterwards.
class CDownSampleFilter : public CFilter {
public:
    using CFilter::CFilter;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }

protected:
    bool CreateWith(const char* pixelShaderPath);

private:
    bool ready = false;
};

// The same taps through the depth shader, which keeps the nearest of the four.
class CDownSampleDepthFilter : public CDownSampleFilter {
public:
    using CDownSampleFilter::CDownSampleFilter;
    bool Create() override;
};

} // namespace Engine
