#pragma once
// Stand-ins for the post filters that are not built yet (each passes its
// source through to its destination unchanged, so that the image still
// reaches the back buffer, and draws nothing in place) and for the decal passes of the decal
// manager (reported to the stand-in watcher, drawing nothing). Each goes
// when its own work lands.

#include "engine/pipeline/filters/Filter.h"

#include <cstdint>

namespace Engine {

class CCamera;
class CDecalManager;
class CFrameBuffer;
class CGBuffer;

// The decal manager's passes: 0 into the G-buffer, 1 on the forward path.
void RenderDecals(CDecalManager* decals, std::uint32_t pass, CGBuffer* gbuffer);
void RenderWaterDecal(CDecalManager* decals, CGBuffer* gbuffer);

// A post filter that copies its source into its destination.
class CFilterStandin : public CFilter {
public:
    using CFilter::CFilter;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*, CFrameBuffer*,
               CFrameBuffer*, CGBuffer*, CCamera*) override;
};

class CHDRFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
    void SetBloom(bool on) { bloom = on; }
    bool GetBloom() const { return bloom; }

private:
    bool bloom = false;
};
class CFogOfWarFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
    bool CanRunInPlace() const override { return true; }
};
class CDepthOfFieldFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
};
class CEdgeAAFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
};
class CSunRaysFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
    bool CanRunInPlace() const override { return true; }
};
class CBloomFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
};
class CMotionBlurFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
};
class CHeatDistortionFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
};
class CColorGradingFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
    void SetLUT(std::int32_t texture) { lut = texture; }
    bool HasValidLUT() const { return lut != -1; }

private:
    std::int32_t lut = -1;
};
class CASCIIFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
};
class CRetroFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
};

} // namespace Engine
