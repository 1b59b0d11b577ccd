#pragma once
// Stand-ins for the post filters that are not built yet (each passes its
// source through to its destination unchanged, so that the image still
// reaches the back buffer, and draws nothing in place) and for the decal
// passes of the decal manager (reported to the stand-in watcher, drawing
// nothing). Each goes when its own work lands.

#include "core/math/BoundingBox.h"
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

// A post filter that copies its source into its destination, and tells the
// stand-in watcher what it read and wrote ("Apply FULL_RT>TEMP_RT_1", the
// back buffer as "back").
class CFilterStandin : public CFilter {
public:
    CFilterStandin(CRasterizer* rasterizer, const char* name) : CFilter(rasterizer), name(name) {}
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*, CFrameBuffer*,
               CFrameBuffer*, CGBuffer*, CCamera*) override;

private:
    const char* name;
};

class CHDRFilter : public CFilterStandin {
public:
    explicit CHDRFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CHDRFilter") {}
    void SetBloom(bool on) { bloom = on; }
    bool GetBloom() const { return bloom; }

private:
    bool bloom = false;
};
class CFogOfWarFilter : public CFilterStandin {
public:
    explicit CFogOfWarFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CFogOfWarFilter") {}
    bool CanRunInPlace() const override { return true; }
};
class CDepthOfFieldFilter : public CFilterStandin {
public:
    explicit CDepthOfFieldFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CDepthOfFieldFilter") {}
};
class CEdgeAAFilter : public CFilterStandin {
public:
    explicit CEdgeAAFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CEdgeAAFilter") {}
};
class CSunRaysFilter : public CFilterStandin {
public:
    explicit CSunRaysFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CSunRaysFilter") {}
    bool CanRunInPlace() const override { return true; }
};
class CBloomFilter : public CFilterStandin {
public:
    explicit CBloomFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CBloomFilter") {}
};
class CMotionBlurFilter : public CFilterStandin {
public:
    explicit CMotionBlurFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CMotionBlurFilter") {}
};
class CHeatDistortionFilter : public CFilterStandin {
public:
    explicit CHeatDistortionFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CHeatDistortionFilter") {}
};
class CColorGradingFilter : public CFilterStandin {
public:
    explicit CColorGradingFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CColorGradingFilter") {}
    void SetLUT(std::int32_t texture) { lut = texture; }
    bool HasValidLUT() const { return lut != -1; }

private:
    std::int32_t lut = -1;
};
class CASCIIFilter : public CFilterStandin {
public:
    explicit CASCIIFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CASCIIFilter") {}
};
class CRetroFilter : public CFilterStandin {
public:
    explicit CRetroFilter(CRasterizer* rasterizer) : CFilterStandin(rasterizer, "CRetroFilter") {}
};

} // namespace Engine
