#pragma once
// The glow of the eight-bit frame: a bright pass at a quarter of the screen,
// blurred there and again at an eighth, added to the source in the bloom
// colour.

#include "engine/pipeline/filters/Filter.h"

#include <memory>

namespace Engine {

class CBlurFilter;
class CContrastFilter;
class CDownSampleFilter;
class CSmallBlurFilter;

class CBloomFilter : public CFilter {
public:
    explicit CBloomFilter(CRasterizer* rasterizer);
    ~CBloomFilter() override;

    bool Create() override;
    // spare1, spare2: the quarter-size frame buffers; spare3, spare4: the
    // eighth-size ones. Nothing is drawn without all four.
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }
    CContrastFilter* GetContrastFilter() const { return contrast.get(); }

private:
    void ReleaseSubFilters();

    bool ready = false;
    std::unique_ptr<CDownSampleFilter> downSample;
    std::unique_ptr<CContrastFilter> contrast;
    std::unique_ptr<CSmallBlurFilter> smallBlur;
    std::unique_ptr<CBlurFilter> blur;
};

} // namespace Engine
