/*
 * Runs four smaller filters over the spare buffers and then combines their results with the source
 * in one pass of its own shader. Create makes the sub-filters and sets ready only when all of them
 * could be created; Apply returns early without it. The spares are in turn target and source, so
 * the order of the runs is fixed.
 */
#include "engine/pipeline/filters/BloomFilter.h"

#include "core/math/Color.h"
#include "engine/device/EngineManagers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/filters/ContrastFilter.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <new>

namespace Engine {

CBloomFilter::CBloomFilter(CRasterizer* rasterizer) : CFilter(rasterizer) {}

// Defaulted here and not in the header, where the sub-filter classes are only declared and
// unique_ptr could not delete them.
CBloomFilter::~CBloomFilter() = default;

void CBloomFilter::ReleaseSubFilters()
{
    blur.reset();
    smallBlur.reset();
    contrast.reset();
    downSample.reset();
}

bool CBloomFilter::Create()
{
    ready = false;
    ReleaseSubFilters();
    if (!LoadShaders("Shaders/Simple.vs", "Shaders/Bloom.ps", 0))
        return false;
    // The nothrow form yields null when memory runs out, hence the null test before each Create.
    downSample.reset(new (std::nothrow) CDownSampleFilter(rasterizer));
    if (!downSample || !downSample->Create())
        return false;
    contrast.reset(new (std::nothrow) CContrastFilter(rasterizer, false));
    if (!contrast || !contrast->Create())
        return false;
    smallBlur.reset(new (std::nothrow) CSmallBlurFilter(rasterizer));
    if (!smallBlur || !smallBlur->Create())
        return false;
    blur.reset(new (std::nothrow) CBlurFilter(rasterizer));
    if (!blur || !blur->Create())
        return false;
    ready = true;
    return true;
}

void CBloomFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* quarter1,
                         CFrameBuffer* quarter2, CFrameBuffer* oct1, CFrameBuffer* oct2, CGBuffer*, CCamera*)
{
    if (!ready || !quarter1 || !quarter2 || !oct1 || !oct2)
        return;
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    // These two textures end up holding the finished blurs; quarter1 and oct2 are only
    // intermediates.
    const std::int32_t quarter = GetColorTexture(quarter2);
    const std::int32_t oct = GetColorTexture(oct1);

    downSample->Run(source, quarter1);
    // Set on each call, so a changed environment value takes effect with the next frame.
    contrast->SetThreshold(environment ? environment->GetBloomThreshold() : 0.9f);
    contrast->Run(GetColorTexture(quarter1), quarter2);
    // Blurs quarter2 in place through quarter1, whose down-sampled image is no longer needed once
    // the bright pass has read it.
    smallBlur->Run(quarter, quarter2, quarter1);
    // Starts from the quarter that is already blurred, so the wide blur builds on the small one.
    downSample->Run(quarter, oct1);
    blur->Run(oct, oct1, oct2);

    {
        // The constructors take the textures off their stages, so the SetTexture calls must follow
        // them. The block ends after the draw, which restores the old filters.
        CPassTextureFilter linearQuarter(rasterizer, quarter, kFilterLinear);
        CPassTextureFilter linearOct(rasterizer, oct, kFilterLinear);
        rasterizer->SetTexture(0, source);
        rasterizer->SetTexture(1, quarter);
        rasterizer->SetTexture(2, oct);
        const CColor color = environment ? environment->GetBloomColor() : CColor(1.0f, 1.0f, 1.0f, 1.0f);
        rasterizer->SetPSConstant(0, color.r, color.g, color.b, color.a);
        DrawPass(destination);
    }
    rasterizer->SetTexture(1, -1);
    rasterizer->SetTexture(2, -1);
}

} // namespace Engine
