#pragma once
// Tone mapping of the floating-point scene: the average luminance measured
// through a chain of ever smaller targets (64, 16, 4, 1 texels), adapted
// over time in two 1 x 1 slots that swap each frame, an optional bloom from
// an HDR bright pass, and the tone-mapping pass into the destination.

#include "engine/pipeline/filters/Filter.h"

#include <cstdint>
#include <memory>

namespace Engine {

class CBlurFilter;
class CContrastFilter;
class CDownSampleFilter;
class CSmallBlurFilter;

constexpr std::uint32_t kLuminanceLevels = 4;
// Key and white point of the tone curve: c1 = (key, white squared, 0, 0).
constexpr float kToneKey = 4.0f;
constexpr float kToneWhite = 8.0f;
// The longest frame the adaptation is told of.
constexpr float kMaxAdaptationStep = 0.1f;

// The adaptation shader's c0.x for a frame time: clamped to [0, 0.1].
float ClampAdaptationStep(float dt);
// The luminance passes' tap offsets. Initial pass: nine float4 for the 3 x 3
// taps into the 64 x 64 level; iterations and the final pass: sixteen for
// the 4 x 4 taps, with size the side of the level drawn.
void ComputeInitialLuminanceTaps(float out[9 * 4]);
void ComputeLuminanceTaps(float size, float out[16 * 4]);

class CHDRFilter : public CFilter {
public:
    explicit CHDRFilter(CRasterizer* rasterizer);
    ~CHDRFilter() override;

    bool Create() override;
    // spare1, spare2: the two quarter-size frame buffers; spare3, spare4: the
    // two eighth-size ones. Nothing is drawn without all four.
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    void ReleaseAll();

    // The adaptation runs on the frame time the renderer is updated with, so
    // a frame shows the same whatever the wall clock did.
    void SetFrameSeconds(float seconds) { frameSeconds = seconds; }
    float GetFrameSeconds() const { return frameSeconds; }
    // With a fixed step the adaptation is told that step instead.
    void SetFixedStep(bool on, float seconds)
    {
        fixedStep = on;
        fixedSeconds = seconds;
    }
    void SetBloom(bool on) { bloom = on; }
    bool GetBloom() const { return bloom; }
    bool IsReady() const { return ready; }
    bool IsFirstFrame() const { return firstFrame; }
    std::int32_t GetLuminanceTexture(std::uint32_t level) const
    {
        return level < kLuminanceLevels ? luminance[level] : -1;
    }
    std::int32_t GetDownsampledTexture() const { return downsampled; }
    // The slot that holds this frame's adapted luminance after Apply.
    std::int32_t GetAdaptedTexture() const { return adapted; }
    std::int32_t GetPreviousTexture() const { return previous; }
    CContrastFilter* GetContrastFilter() const { return contrast.get(); }

private:
    bool CreateTarget(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t format,
                      std::uint32_t usage, std::int32_t& texture, CFrameBuffer*& frameBuffer);
    void ReleaseTarget(std::int32_t& texture, CFrameBuffer*& frameBuffer);
    void DrawLuminancePass(CFrameBuffer* target, std::int32_t pixelShader);

    bool ready = false;
    std::int32_t luminance[kLuminanceLevels] = {-1, -1, -1, -1};
    std::int32_t downsampled = -1;
    std::int32_t previous = -1;
    std::int32_t adapted = -1;
    CFrameBuffer* luminanceTargets[kLuminanceLevels] = {};
    CFrameBuffer* downsampledTarget = nullptr;
    CFrameBuffer* previousTarget = nullptr;
    CFrameBuffer* adaptedTarget = nullptr;
    std::int32_t lumVertexShader = -1;
    std::int32_t lumInitShader = -1;
    std::int32_t lumIterShader = -1;
    std::int32_t lumFinalShader = -1;
    std::int32_t adaptShader = -1;
    std::unique_ptr<CDownSampleFilter> downSample;
    std::unique_ptr<CContrastFilter> contrast;
    std::unique_ptr<CSmallBlurFilter> smallBlur;
    std::unique_ptr<CBlurFilter> blur;
    bool firstFrame = true;
    bool bloom = true;
    float frameSeconds = 0.0f;
    bool fixedStep = false;
    float fixedSeconds = 0.0f;
};

} // namespace Engine
