#pragma once
// Stand-ins for the renderer's deferred layers and for the post filters that
// are not built yet: each creates successfully, keeps its quality, and draws
// nothing. Each goes when its own work lands.

#include "engine/device/EngineManaged.h"
#include "engine/pipeline/filters/Filter.h"

#include <cstdint>

namespace Engine {

class CCamera;
class CFrameBuffer;
class CGBuffer;
class CLightPrePassBuffer;

class CDeferredLayer : public IEngineManaged {
public:
    explicit CDeferredLayer(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CDeferredLayer() override = default;
    CDeferredLayer(const CDeferredLayer&) = delete;
    CDeferredLayer& operator=(const CDeferredLayer&) = delete;

    virtual bool Init(std::uint32_t level, std::uint32_t width, std::uint32_t height);
    virtual bool SetQuality(std::uint32_t level);
    std::uint32_t GetQuality() const { return quality; }
    // Draws nothing yet.
    virtual void Run(CGBuffer* gbuffer, CLightPrePassBuffer* lightBuffer, CCamera* camera, CFrameBuffer* destination,
                     CFrameBuffer* spare1 = nullptr, CFrameBuffer* spare2 = nullptr);

protected:
    std::uint32_t quality = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class CDeferredAmbient : public CDeferredLayer {
public:
    using CDeferredLayer::CDeferredLayer;
};

class CDeferredApplyAlbedo : public CDeferredLayer {
public:
    using CDeferredLayer::CDeferredLayer;
};

class CDeferredSSAO : public CDeferredLayer {
public:
    using CDeferredLayer::CDeferredLayer;
};

class CDeferredFog : public CDeferredLayer {
public:
    using CDeferredLayer::CDeferredLayer;
};

// A post filter that creates and draws nothing.
class CFilterStandin : public CFilter {
public:
    using CFilter::CFilter;
    bool Create() override { return true; }
    void Apply(std::int32_t, CFrameBuffer*, CFrameBuffer*, CFrameBuffer*, CFrameBuffer*, CFrameBuffer*, CGBuffer*,
               CCamera*) override
    {
    }
};

class CHDRFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
};
class CFogOfWarFilter : public CFilterStandin {
public:
    using CFilterStandin::CFilterStandin;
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
