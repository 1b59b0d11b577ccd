// The filter base and the basic filters on the recording device: what each
// leaves behind, when it draws, and the Gaussian weights.

#include "engine/device/FrameBuffer.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/filters/ContrastFilter.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;

// Checks the weights by their sum, their symmetry and the ratio of neighbours, so no table of
// expected weights is needed.
TEST(BlurWeightsTest, NormalisedSymmetricGaussians)
{
    // (radius, 2 sigma squared as single precision)
    const struct {
        std::uint32_t radius;
        // Sigma is a third of the radius: for radius 16, 2 * (16 / 3)^2 is about 56.889.
        float s2;
    } cases[] = {{kSmallBlurRadius, 3.5555558f}, {kBlurRadius, 56.888893f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const std::vector<float> weights = ComputeBlurWeights(c.radius);
        ASSERT_EQ(weights.size(), 2 * c.radius + 1);
        // Summed in double, so the addition itself adds no error near the tolerance of 1e-6.
        double sum = 0.0;
        for (float weight : weights)
            sum += weight;
        EXPECT_NEAR(sum, 1.0, 1e-6);
        const std::size_t middle = c.radius;
        // Starts at 1 because the middle weight has no partner. Each step compares a pair at equal
        // distance, then a tap with its neighbour nearer the middle.
        for (std::size_t d = 1; d <= c.radius; ++d) {
            EXPECT_FLOAT_EQ(weights[middle - d], weights[middle + d]);
            EXPECT_LT(weights[middle + d], weights[middle + d - 1]);
            // Neighbouring taps fall off as exp(-d^2 / s2).
            const float expected = std::exp((static_cast<float>((d - 1) * (d - 1)) - static_cast<float>(d * d)) / c.s2);
            // A ratio cancels the factor that makes the weights sum to 1. For d = 1 at the larger
            // radius it is exp(-1 / 56.889), about 0.983.
            EXPECT_NEAR(weights[middle + d] / weights[middle + d - 1], expected, 1e-5f);
        }
    }
}

// Each tap takes four floats: the x offset, the y offset, a zero and the weight. An axis fills
// only its own offset, in fractions of the texture's size.
TEST(BlurWeightsTest, ConstantsCarryTexelOffsetsOfEachAxis)
{
    std::vector<float> horizontal;
    std::vector<float> vertical;
    ComputeBlurConstants(kBlurRadius, 1280.0f, 720.0f, horizontal, vertical);
    const std::vector<float> weights = ComputeBlurWeights(kBlurRadius);
    ASSERT_EQ(horizontal.size(), 33u * 4);
    ASSERT_EQ(vertical.size(), 33u * 4);
    for (std::size_t i = 0; i < 33; ++i) {
        // Tap 0 lies 16 texels before the pixel, so its horizontal offset is -16 / 1280 = -0.0125.
        const float d = static_cast<float>(i) - 16.0f;
        EXPECT_FLOAT_EQ(horizontal[4 * i], d / 1280.0f);
        EXPECT_EQ(horizontal[4 * i + 1], 0.0f);
        EXPECT_EQ(horizontal[4 * i + 2], 0.0f);
        // Compared exactly, since the weights have to be the very ones ComputeBlurWeights()
        // returns.
        EXPECT_EQ(horizontal[4 * i + 3], weights[i]);
        EXPECT_EQ(vertical[4 * i], 0.0f);
        EXPECT_FLOAT_EQ(vertical[4 * i + 1], d / 720.0f);
        EXPECT_EQ(vertical[4 * i + 3], weights[i]);
    }
    // The middle tap samples the pixel itself.
    EXPECT_EQ(horizontal[4 * 16], 0.0f);
    EXPECT_EQ(vertical[4 * 16 + 1], 0.0f);
}

// Gives the filter tests a source, a destination and a spare at full size, and a target and spare
// at half size. No test passes outer to a filter. It is bound beforehand, so a filter that fails
// to bind the earlier target again is noticed.
class FilterTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(kWidth, kHeight));
        source = Target("Source", kWidth, kHeight);
        full = Target("Destination", kWidth, kHeight);
        spareTexture = Target("Spare", kWidth, kHeight);
        halfTexture = Target("Half", kWidth / 2, kHeight / 2);
        halfSpareTexture = Target("HalfSpare", kWidth / 2, kHeight / 2);
        outer = FrameBuffer(Target("Outer", kWidth, kHeight));
        // The same texture as the handle in full. A test that passes both to Run makes the filter
        // read its own destination.
        destination = FrameBuffer(full);
        spare = FrameBuffer(spareTexture);
        half = FrameBuffer(halfTexture);
        halfSpare = FrameBuffer(halfSpareTexture);
        gbuffer = std::make_unique<CGBuffer>(rasterizer);
        ASSERT_TRUE(gbuffer->Init(full, -1));
    }
    // The G-buffer was made with the rasterizer, so it goes before the base TearDown and not later
    // with the fixture's members.
    void TearDown() override
    {
        gbuffer.reset();
        CPipelineFixture::TearDown();
    }

    std::int32_t source = -1;
    std::int32_t full = -1;
    std::int32_t spareTexture = -1;
    std::int32_t halfTexture = -1;
    std::int32_t halfSpareTexture = -1;
    CFrameBuffer* outer = nullptr;
    CFrameBuffer* destination = nullptr;
    CFrameBuffer* spare = nullptr;
    CFrameBuffer* half = nullptr;
    CFrameBuffer* halfSpare = nullptr;
    std::unique_ptr<CGBuffer> gbuffer;
};

// One row of the table that the every-filter test walks. make returns a new object that the caller
// owns, and the tests put it into a unique_ptr at once.
struct SFilterCase {
    const char* name;
    std::function<CFilter*(CRasterizer*)> make;
    // Down-sampling filters draw into the half-size targets.
    bool toHalf;
    // One draw per pass: a separable blur takes two, and a down-sample in front of it makes three.
    std::size_t draws;
};

// A filter added here gets the draw count and state checks below without a test of its own.
const SFilterCase kFilterCases[] = {
    {"copy", [](CRasterizer* r) { return new CCopyFilter(r); }, false, 1},
    {"down-sample", [](CRasterizer* r) { return new CDownSampleFilter(r); }, true, 1},
    {"depth down-sample", [](CRasterizer* r) { return new CDownSampleDepthFilter(r); }, true, 1},
    {"small blur", [](CRasterizer* r) { return new CSmallBlurFilter(r); }, false, 2},
    {"blur", [](CRasterizer* r) { return new CBlurFilter(r); }, false, 2},
    {"down-sample and blur", [](CRasterizer* r) { return new CDownSampleAndBlurFilter(r); }, true, 3},
    {"down-sample and small blur", [](CRasterizer* r) { return new CDownSampleAndSmallBlurFilter(r); }, true, 3},
    {"contrast", [](CRasterizer* r) { return new CContrastFilter(r, false); }, false, 1},
    {"contrast HDR", [](CRasterizer* r) { return new CContrastFilter(r, true); }, false, 1},
    {"SSAO blur", [](CRasterizer* r) { return new CSSAOBlurFilter(r); }, false, 2},
    {"shadow-mask blur", [](CRasterizer* r) { return new CShadowMaskBlurFilter(r); }, false, 2},
};

} // namespace

TEST_F(FilterTest, EveryFilterLeavesBlendingAndTheBoundFrameBufferAsBefore)
{
    for (const SFilterCase& c : kFilterCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFilter> filter(c.make(rasterizer));
        ASSERT_TRUE(filter->Create());
        rasterizer->SetRenderTarget(outer);
        rasterizer->SetBlendFunc(4, 5);
        // Draws are counted as a difference, because the recording runs on from one filter to the
        // next.
        const std::size_t before = Draws();
        if (c.toHalf)
            filter->Run(source, half, halfSpare, nullptr, nullptr, nullptr, gbuffer.get());
        else
            filter->Run(source, destination, spare, nullptr, nullptr, nullptr, gbuffer.get());
        // The exact count also shows that the filter really ran. One that returned early would
        // leave the state untouched and pass the checks below.
        EXPECT_EQ(Draws() - before, c.draws);
        EXPECT_EQ(rasterizer->GetRenderTarget(), outer);
        EXPECT_EQ(rasterizer->GetBlendSource(), 4u);
        EXPECT_EQ(rasterizer->GetBlendDest(), 5u);

        // Also when the back buffer was bound.
        rasterizer->SetRenderTarget(nullptr);
        // The same filter runs a second time, now with null as the target to go back to, which
        // must not be taken for "nothing to restore".
        filter->Run(source, c.toHalf ? half : destination, c.toHalf ? halfSpare : spare, nullptr, nullptr, nullptr,
                    gbuffer.get());
        EXPECT_EQ(rasterizer->GetRenderTarget(), nullptr);
    }
}

TEST_F(FilterTest, PassesDrawWithBlendingOff)
{
    // Blending as the draw saw it: the blend states sent before the first draw.
    CBlurFilter blur(rasterizer);
    ASSERT_TRUE(blur.Create());
    rasterizer->SetBlendFunc(4, 5);
    // Cleared after the blend function is set, so the log holds only what Run sends.
    Recording().ClearCalls();
    blur.Run(source, destination, spare);
    // Starts as false, so a draw fails unless Run itself switched blending off before it. The flag
    // follows the latest value, which covers both passes of the blur.
    bool blendOff = false;
    for (const Gfx::SRecordedCall& call : Recording().GetCalls()) {
        const auto blendState = static_cast<std::uint64_t>(Gfx::ERenderState::AlphaBlendEnable);
        if (call.name == "SetRenderState" && call.args[0] == blendState)
            blendOff = call.args[1] == 0;
        if (call.name == "DrawPrimitiveUP") {
            EXPECT_TRUE(blendOff);
        }
    }
    EXPECT_EQ(rasterizer->GetBlendSource(), 4u);
}

TEST_F(FilterTest, OnlyFiltersThatRunInPlaceReadTheirOwnDestination)
{
    // A count of 0 means the filter must refuse: with a single pass it would sample the texture it
    // draws into. The two-pass blurs may run, because they read the source while writing the spare
    // and the spare while writing the destination.
    const struct {
        const char* name;
        std::function<CFilter*(CRasterizer*)> make;
        std::size_t draws;
    } cases[] = {
        {"copy", [](CRasterizer* r) { return new CCopyFilter(r); }, 0},
        {"contrast", [](CRasterizer* r) { return new CContrastFilter(r, false); }, 0},
        {"small blur", [](CRasterizer* r) { return new CSmallBlurFilter(r); }, 2},
        {"blur", [](CRasterizer* r) { return new CBlurFilter(r); }, 2},
        {"SSAO blur", [](CRasterizer* r) { return new CSSAOBlurFilter(r); }, 2},
        {"shadow-mask blur", [](CRasterizer* r) { return new CShadowMaskBlurFilter(r); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFilter> filter(c.make(rasterizer));
        ASSERT_TRUE(filter->Create());
        rasterizer->SetRenderTarget(outer);
        rasterizer->SetBlendFunc(2, 3);
        const std::size_t before = Draws();
        filter->Run(full, destination, spare, nullptr, nullptr, nullptr, gbuffer.get());
        EXPECT_EQ(Draws() - before, c.draws);
        // The target and blending must be as before for the filters that refuse as well as for
        // those that draw.
        EXPECT_EQ(rasterizer->GetRenderTarget(), outer);
        EXPECT_EQ(rasterizer->GetBlendSource(), 2u);
        EXPECT_EQ(rasterizer->GetBlendDest(), 3u);
    }
}

TEST_F(FilterTest, ABlurThroughItsSpareEndsInTheDestination)
{
    CBlurFilter blur(rasterizer);
    ASSERT_TRUE(blur.Create());
    rasterizer->SetRenderTarget(outer);
    // Drops the binding of outer from the log, so the list below starts with the filter's own
    // first target.
    Recording().ClearCalls();
    blur.Run(full, destination, spare);
    // Targets bound in order: the spare, the destination, then the one from before.
    std::vector<std::uint64_t> surfaces;
    // Only slot 0 is gathered, the colour target these filters draw into.
    for (const Gfx::SRecordedCall& call : Recording().GetCalls())
        if (call.name == "SetRenderTarget" && call.args[0] == 0)
            surfaces.push_back(call.args[1]);
    auto surface = [&](std::int32_t handle) {
        return static_cast<std::uint64_t>(textures->GetResource(handle)->GetColorSurface());
    };
    // Exactly three bindings: a fourth would mean a detour, and a missing one a pass that drew
    // into the wrong target.
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_EQ(surfaces[0], surface(spareTexture));
    EXPECT_EQ(surfaces[1], surface(full));
    EXPECT_EQ(surfaces[2], surface(outer->GetColorTarget(0)));
}

TEST_F(FilterTest, BlursWithoutTheirSpareDrawNothing)
{
    // These four need the spare to hold the first pass. Without it they have to give up before
    // drawing or binding anything.
    std::unique_ptr<CFilter> filters[] = {
        std::make_unique<CSmallBlurFilter>(rasterizer), std::make_unique<CBlurFilter>(rasterizer),
        std::make_unique<CSSAOBlurFilter>(rasterizer), std::make_unique<CShadowMaskBlurFilter>(rasterizer)};
    for (auto& filter : filters) {
        ASSERT_TRUE(filter->Create());
        rasterizer->SetRenderTarget(outer);
        const std::size_t before = Draws();
        filter->Run(source, destination, nullptr, nullptr, nullptr, nullptr, gbuffer.get());
        EXPECT_EQ(Draws(), before);
        EXPECT_EQ(rasterizer->GetRenderTarget(), outer);
    }
    // The shadow-mask blur reads the G-buffer's depth: none, no pass.
    CShadowMaskBlurFilter mask(rasterizer);
    ASSERT_TRUE(mask.Create());
    const std::size_t before = Draws();
    // The spare is present this time, so only the absent G-buffer can stop the pass.
    mask.Run(source, destination, spare);
    EXPECT_EQ(Draws(), before);
}

TEST_F(FilterTest, AFilterWithoutSourceMayDrawIntoTheBackBuffer)
{
    // Neither side has a texture, so the pass does not read what it writes.
    CCopyFilter copy(rasterizer);
    ASSERT_TRUE(copy.Create());
    const std::size_t before = Draws();
    // The source handle is -1 and the back buffer has no texture either. An in-place check that
    // only compared the two for equality would take them for the same texture and refuse.
    copy.Run(-1, nullptr);
    EXPECT_EQ(Draws() - before, 1u);
}

TEST_F(FilterTest, DownSampleSamplesByPointAndGivesTheSourceItsFilterBack)
{
    // Gives the source linear filtering, the kind the pass has to override and then put back.
    textures->SetFilter(source, 1, 1);
    // Already bound with its own filter: the pass must still switch the stage.
    rasterizer->SetTexture(0, source);
    CDownSampleFilter downSample(rasterizer);
    ASSERT_TRUE(downSample.Create());
    Recording().ClearCalls();
    downSample.Run(source, half);

    // Takes the value of point at the moment of the draw. By the end of the log point may already
    // hold the restored filter, so it cannot be tested directly.
    bool pointAtDraw = false;
    bool point = false;
    for (const Gfx::SRecordedCall& call : Recording().GetCalls()) {
        // Follows the minification filter of stage 0, where the source is bound.
        if (call.name == "SetSamplerState" && call.args[0] == 0 &&
            call.args[1] == static_cast<std::uint64_t>(Gfx::ESamplerState::MinFilter))
            point = call.args[2] == static_cast<std::uint64_t>(Gfx::ETextureFilter::Point);
        if (call.name == "DrawPrimitiveUP")
            pointAtDraw = point;
    }
    EXPECT_TRUE(pointAtDraw);
    std::uint32_t minification = 0;
    std::uint32_t magnification = 0;
    // The texture's own setting must be back as well, as it applies wherever the source is bound
    // next.
    textures->GetFilter(source, minification, magnification);
    EXPECT_EQ(minification, 1u);
    EXPECT_EQ(magnification, 1u);
    // The next bind of the source samples it linearly again.
    rasterizer->SetTexture(0, source);
    EXPECT_EQ(rasterizer->GetSamplerCache(0).minKind, 1u);
}

TEST_F(FilterTest, ContrastHoldsOneReferenceToItsLuminanceTexture)
{
    const std::int32_t luminance = Target("Luminance", 1, 1, TEXFMT_R32F);
    CTexture* texture = textures->GetResource(luminance);
    // The count is compared with this starting value because the texture already has other
    // holders.
    const std::int32_t start = texture->GetRefCount();
    {
        CContrastFilter contrast(rasterizer, true);
        ASSERT_TRUE(contrast.Create());
        EXPECT_NE(contrast.GetHDRPixelShader(), -1);
        contrast.SetLuminanceTexture(luminance, 0.18f, 2.0f);
        EXPECT_EQ(texture->GetRefCount(), start + 1);
        // Setting the same texture again must update the key and the white value without taking a
        // second reference.
        contrast.SetLuminanceTexture(luminance, 0.25f, 3.0f);
        EXPECT_EQ(texture->GetRefCount(), start + 1);
        EXPECT_EQ(contrast.GetKey(), 0.25f);
        EXPECT_EQ(contrast.GetWhite(), 3.0f);
        contrast.ReleaseLuminanceTexture();
        EXPECT_EQ(texture->GetRefCount(), start);
        EXPECT_EQ(contrast.GetLuminanceTexture(), -1);
        // Takes a reference again just before the scope ends, so the count after it shows that the
        // destructor gives it up.
        contrast.SetLuminanceTexture(luminance, 0.5f, 1.0f);
    }
    EXPECT_EQ(texture->GetRefCount(), start);
}
