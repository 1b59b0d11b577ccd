#pragma once
// Stand-ins for the post filters that are not built yet: each creates
// successfully and draws nothing. Each goes when its own work lands.

#include "engine/pipeline/filters/Filter.h"

#include <cstdint>

namespace Engine {

class CCamera;
class CFrameBuffer;
class CGBuffer;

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
