#pragma once
// The post filters that read the G-buffer beside the colour image: edge
// smoothing by depth and normal discontinuities, motion blur along the
// stored screen-space velocity, and depth of field towards a blurred copy.

#include "engine/pipeline/filters/Filter.h"

#include <memory>

namespace Engine {

class CDownSampleFilter;
class CSmallBlurFilter;

// Nothing is drawn without a G-buffer.
class CEdgeAAFilter : public CFilter {
public:
    using CFilter::CFilter;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }

private:
    bool ready = false;
};

// spare1, spare2: the two half-size frame buffers; nothing is drawn without
// them or the G-buffer.
class CMotionBlurFilter : public CFilter {
public:
    explicit CMotionBlurFilter(CRasterizer* rasterizer);
    ~CMotionBlurFilter() override;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }

private:
    bool ready = false;
    std::unique_ptr<CDownSampleFilter> downSample;
    std::unique_ptr<CSmallBlurFilter> smallBlur;
};

// spare1, spare2: the two half-size frame buffers; nothing is drawn without
// them, the G-buffer or the camera.
class CDOFFilter : public CFilter {
public:
    explicit CDOFFilter(CRasterizer* rasterizer);
    ~CDOFFilter() override;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }

private:
    bool ready = false;
    std::unique_ptr<CDownSampleFilter> downSample;
};

} // namespace Engine
