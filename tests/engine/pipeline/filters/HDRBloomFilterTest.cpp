// The HDR and bloom filters on the recording device: their passes in order
// with their targets and constants, the adaptation's frame-time clamp and
// its two swapping slots, and the bloom flag.

#include "engine/device/EngineManagers.h"
#include "engine/pipeline/filters/BloomFilter.h"
#include "engine/pipeline/filters/ContrastFilter.h"
#include "engine/pipeline/filters/HDRFilter.h"
#include "tests/engine/pipeline/filters/PostFilterTestUtil.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Engine;
using PostFilterTest::ExpectRegister;
using PostFilterTest::SDraw;

namespace {

TEST(HDRConstantsTest, LuminanceTapsAndTheStepClamp)
{
    float nine[9 * 4];
    ComputeInitialLuminanceTaps(nine);
    // A third of a texel in a 64-texel level is 1 / (3 * 64) = 1/192. The x offset changes
    // fastest: register 1 is (0, -third) and register 5 is (third, 0).
    const float third = 1.0f / 192.0f;
    // Register 3 (i + 1) + (k + 1) = (k, i) thirds of a 64-level texel.
    ExpectRegister(nine + 0, -third, -third, 0, 0);
    ExpectRegister(nine + 4 * 1, 0, -third, 0, 0);
    ExpectRegister(nine + 4 * 4, 0, 0, 0, 0);
    ExpectRegister(nine + 4 * 5, third, 0, 0, 0);
    ExpectRegister(nine + 4 * 8, third, third, 0, 0);

    float sixteen[16 * 4];
    // The 16 taps form a 4 by 4 block around the sample point, half a texel off centre: the
    // offsets are -1.5, -0.5, 0.5 and 1.5 texels. At size 4 the first tap is at -0.375 on both
    // axes.
    for (float size : {16.0f, 4.0f, 1.0f}) {
        SCOPED_TRACE(size);
        ComputeLuminanceTaps(size, sixteen);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ExpectRegister(sixteen + 4 * (4 * r + c), (c - 1.5f) / size, (r - 1.5f) / size, 0, 0);
    }

    // Steps are held between 0 and 0.1 s, so a long pause can't make the exposure jump. NaN has to
    // become 0, because the adapted value is handed on from frame to frame and would carry the NaN
    // along.
    const struct {
        float dt;
        float expected;
    } steps[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.05f, 0.05f}, {0.1f, 0.1f}, {0.1001f, 0.1f}, {7.0f, 0.1f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& s : steps)
        EXPECT_EQ(ClampAdaptationStep(s.dt), s.expected) << s.dt;
}

// Sets the environment values that the filters read while they run. The four parts of the bloom
// colour all differ, so a swapped channel would show up in the constants. The bloom filter's test
// uses this fixture too.
class HDRFilterTest : public PostFilterTest::CPostFilterFixture {
protected:
    void SetUp() override
    {
        CPostFilterFixture::SetUp();
        environment = rasterizer->GetEnvironmentManager();
        environment->bloomThreshold = 0.7f;
        environment->bloomColor = CColor(0.5f, 0.25f, 1.0f, 0.75f);
    }
    CEnvironmentManager* environment = nullptr;
};

TEST_F(HDRFilterTest, PassesInOrderWithTheirTargetsAndConstants)
{
    CHDRFilter hdr(rasterizer);
    ASSERT_TRUE(hdr.Create());
    EXPECT_TRUE(hdr.IsFirstFrame());
    for (std::uint32_t level = 0; level < kLuminanceLevels; ++level) {
        const auto [w, h] = textures->GetTextureSize(hdr.GetLuminanceTexture(level));
        // Each level is four times as wide as the one before: level 0 is 1 by 1, level 1 is 4 by
        // 4, and level 3 is 64 by 64.
        EXPECT_EQ(w, 1u << (2 * level));
        EXPECT_EQ(h, w);
        EXPECT_EQ(textures->GetResource(hdr.GetLuminanceTexture(level))->GetName(),
                  "AVG_LUMINANCE_" + std::to_string(level));
    }
    EXPECT_EQ(textures->GetTextureSize(hdr.GetDownsampledTexture()), (std::pair<std::uint32_t, std::uint32_t>(16, 8)));

    // 0.25 s is over the limit on purpose: the adaptation pass below must receive 0.1, which shows
    // that a fixed step is clamped as well.
    hdr.SetFixedStep(true, 0.25f);
    // Both handles are read before Run, because Run swaps the two slots and the check afterwards
    // needs the old order.
    const std::int32_t firstAdapted = hdr.GetAdaptedTexture();
    const std::int32_t firstPrevious = hdr.GetPreviousTexture();
    Begin();
    hdr.Run(source, destination, quarters[0], quarters[1], octs[0], octs[1]);
    const std::vector<SDraw> draws = Replay();

    // The slots swapped before the adaptation wrote.
    EXPECT_EQ(hdr.GetAdaptedTexture(), firstPrevious);
    EXPECT_EQ(hdr.GetPreviousTexture(), firstAdapted);
    const std::int32_t level0 = hdr.GetLuminanceTexture(0);
    // Each row gives a pass's shader, its target and the texture it reads at stage 0. The
    // luminance shrinks from level 3 down to level 0 and is adapted; then the bright image is
    // blurred back and forth between two buffers of one size, since a pass can't read the texture
    // it writes. The blurred results end in quarters[1] and octs[0].
    const struct {
        const char* shader;
        std::uint64_t target;
        std::uint64_t stage0;
    } passes[] = {
        {"Shaders/DownSample.ps", Surface(hdr.GetDownsampledTexture()), Texture(source)},
        {"Shaders/SampleAvgLumInit.ps", Surface(hdr.GetLuminanceTexture(3)), Texture(hdr.GetDownsampledTexture())},
        {"Shaders/SampleAvgLumIt.ps", Surface(hdr.GetLuminanceTexture(2)), Texture(hdr.GetLuminanceTexture(3))},
        {"Shaders/SampleAvgLumIt.ps", Surface(hdr.GetLuminanceTexture(1)), Texture(hdr.GetLuminanceTexture(2))},
        {"Shaders/SampleAvgLumFinal.ps", Surface(level0), Texture(hdr.GetLuminanceTexture(1))},
        {"Shaders/AdaptedLuminance.ps", Surface(hdr.GetAdaptedTexture()), Texture(level0)},
        {"Shaders/ContrastHDR.ps", SurfaceOf(quarters[1]), Texture(hdr.GetDownsampledTexture())},
        {"Shaders/SmallBlur.ps", SurfaceOf(quarters[0]), Texture(TextureOf(quarters[1]))},
        {"Shaders/SmallBlur.ps", SurfaceOf(quarters[1]), Texture(TextureOf(quarters[0]))},
        {"Shaders/DownSample.ps", SurfaceOf(octs[0]), Texture(TextureOf(quarters[1]))},
        {"Shaders/Blur.ps", SurfaceOf(octs[1]), Texture(TextureOf(octs[0]))},
        {"Shaders/Blur.ps", SurfaceOf(octs[0]), Texture(TextureOf(octs[1]))},
        {"Shaders/ToneMapping.ps", Surface(full), Texture(source)},
    };
    // The count is asserted first, because the loop and the fixed indices 5 and 6 below would
    // otherwise read past the end of the list.
    ASSERT_EQ(draws.size(), std::size(passes));
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(passes[i].shader);
        EXPECT_EQ(draws[i].pixelShader, PixelShaderOf(passes[i].shader)) << i;
        EXPECT_EQ(draws[i].target, passes[i].target) << i;
        EXPECT_EQ(draws[i].textures[0], passes[i].stage0) << i;
    }
    // The first frame adapts the measured value to itself; the step is clamped.
    const SDraw& adapt = draws[5];
    // There is no earlier frame to adapt from, so level 0 is bound at both stages. The old
    // contents of the other slot are never read, and blending the value with itself leaves it
    // unchanged for any step.
    EXPECT_EQ(adapt.textures[1], Texture(level0));
    ExpectRegister(adapt.PS(0), 0.1f, 0, 0, 0);
    // The bright pass reads the adapted slot with key 4 and white 8.
    const SDraw& bright = draws[6];
    ExpectRegister(bright.PS(0), 0.7f, 0.7f, 0.7f, 1.0f);
    // The second value is the white level squared, 8 * 8 = 64.
    ExpectRegister(bright.PS(1), 4.0f, 64.0f, 0, 0);
    EXPECT_EQ(bright.textures[1], Texture(hdr.GetAdaptedTexture()));
    // The contrast filter is lent the adapted texture for its pass only; afterwards it must hold
    // none, since the slots swap again in the next frame.
    EXPECT_EQ(hdr.GetContrastFilter()->GetLuminanceTexture(), -1);
    const SDraw& tone = draws.back();
    EXPECT_EQ(tone.textures[1], Texture(hdr.GetAdaptedTexture()));
    // Stages 2 and 3 take the two blurred images, the quarter-size one and then the smaller one.
    EXPECT_EQ(tone.textures[2], Texture(TextureOf(quarters[1])));
    EXPECT_EQ(tone.textures[3], Texture(TextureOf(octs[0])));
    ExpectRegister(tone.PS(0), 0.5f, 0.25f, 1.0f, 0.75f);
    ExpectRegister(tone.PS(1), 4.0f, 64.0f, 0, 0);
    EXPECT_FALSE(hdr.IsFirstFrame());

    // The next frame adapts from last frame's value, in the other slot.
    const std::int32_t lastAdapted = hdr.GetAdaptedTexture();
    for (const auto& step : {std::pair{-0.5f, 0.0f}, std::pair{0.0f, 0.0f}, std::pair{0.04f, 0.04f}}) {
        SCOPED_TRACE(step.first);
        hdr.SetFixedStep(true, step.first);
        // This is the slot the last frame wrote. After Run it must be the previous slot and the
        // adaptation's input, while the new value goes to the other one; reading and writing the
        // same slot would break the pass.
        const std::int32_t before = hdr.GetAdaptedTexture();
        Begin();
        hdr.Run(source, destination, quarters[0], quarters[1], octs[0], octs[1]);
        const std::vector<SDraw> next = Replay();
        ASSERT_EQ(next.size(), std::size(passes));
        EXPECT_EQ(hdr.GetPreviousTexture(), before);
        EXPECT_EQ(next[5].textures[0], Texture(before));
        EXPECT_EQ(next[5].textures[1], Texture(level0));
        EXPECT_EQ(next[5].target, Surface(hdr.GetAdaptedTexture()));
        ExpectRegister(next[5].PS(0), step.second, 0, 0, 0);
    }
    // With two slots, an odd number of swaps ends in the other slot.
    EXPECT_NE(hdr.GetAdaptedTexture(), lastAdapted); // three more swaps

    // Creating again starts the adaptation afresh.
    ASSERT_TRUE(hdr.Create());
    EXPECT_TRUE(hdr.IsFirstFrame());
}

// The adaptation step is the frame time given, however long the frames took
// on the clock; a fixed step replaces it.
TEST_F(HDRFilterTest, TheAdaptationStepIsTheFrameTimeGiven)
{
    CHDRFilter hdr(rasterizer);
    ASSERT_TRUE(hdr.Create());
    // Runs one whole frame and returns the step that the adaptation pass received, which is the
    // first constant of draw 5. The -1 for a list that is too short can't be mistaken for a real
    // step, as those are never below 0.
    auto adaptStep = [&]() {
        Begin();
        hdr.Run(source, destination, quarters[0], quarters[1], octs[0], octs[1]);
        const std::vector<SDraw> draws = Replay();
        return draws.size() > 5 ? draws[5].PS(0)[0] : -1.0f;
    };
    // Until a frame time is given the step is 0, not a value taken from a clock.
    EXPECT_EQ(adaptStep(), 0.0f) << "no frame time yet";
    const struct {
        // The same 0.02 twice must give the same step, however much real time lies between the two
        // runs. 0.5 is cut to 0.1, and -1 is raised to 0.
        float frame, step;
    } cases[] = {{0.02f, 0.02f}, {0.02f, 0.02f}, {0.5f, 0.1f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        hdr.SetFrameSeconds(c.frame);
        EXPECT_FLOAT_EQ(adaptStep(), c.step) << c.frame;
    }
    hdr.SetFrameSeconds(0.02f);
    // A frame time is set as well, to show that the fixed step wins over it.
    hdr.SetFixedStep(true, 0.05f);
    EXPECT_FLOAT_EQ(adaptStep(), 0.05f);
}

TEST_F(HDRFilterTest, WithoutBloomTheBrightPassAndBlursAreSkipped)
{
    CHDRFilter hdr(rasterizer);
    ASSERT_TRUE(hdr.Create());
    hdr.SetBloom(false);
    Begin();
    hdr.Run(source, destination, quarters[0], quarters[1], octs[0], octs[1]);
    const std::vector<SDraw> draws = Replay();
    // Of the 13 passes with bloom, six fall away: the bright pass, two small blurs, the downsample
    // to the smaller buffer and two large blurs. The luminance and adaptation passes stay, because
    // tone mapping still needs them.
    ASSERT_EQ(draws.size(), 7u);
    for (const SDraw& draw : draws) {
        EXPECT_NE(draw.pixelShader, PixelShaderOf("Shaders/ContrastHDR.ps"));
        EXPECT_NE(draw.pixelShader, PixelShaderOf("Shaders/Blur.ps"));
    }
    EXPECT_EQ(draws.back().pixelShader, PixelShaderOf("Shaders/ToneMapping.ps"));
    // Black replaces the environment's bloom colour, although the fixture has set one.
    ExpectRegister(draws.back().PS(0), 0, 0, 0, 1);
}

TEST_F(HDRFilterTest, BloomPassesAndConstants)
{
    CBloomFilter bloom(rasterizer);
    ASSERT_TRUE(bloom.Create());
    // The blend factors are set to known values, so that the end of the test can tell whether the
    // filter put them back.
    rasterizer->SetBlendFunc(4, 5);
    // As the renderer makes them: point filtered.
    for (CFrameBuffer* blurred : {quarters[1], octs[0]})
        textures->SetFilter(TextureOf(blurred), 0, 0);
    Begin();
    bloom.Run(source, destination, quarters[0], quarters[1], octs[0], octs[1]);
    const std::vector<SDraw> draws = Replay();
    // Unlike the HDR filter, this one has no luminance passes and downsamples straight into
    // quarters[0]. From the contrast pass on, the buffers alternate in the same way and the
    // blurred images end in the same two places.
    const struct {
        const char* shader;
        std::uint64_t target;
        std::uint64_t stage0;
    } passes[] = {
        {"Shaders/DownSample.ps", SurfaceOf(quarters[0]), Texture(source)},
        {"Shaders/Contrast.ps", SurfaceOf(quarters[1]), Texture(TextureOf(quarters[0]))},
        {"Shaders/SmallBlur.ps", SurfaceOf(quarters[0]), Texture(TextureOf(quarters[1]))},
        {"Shaders/SmallBlur.ps", SurfaceOf(quarters[1]), Texture(TextureOf(quarters[0]))},
        {"Shaders/DownSample.ps", SurfaceOf(octs[0]), Texture(TextureOf(quarters[1]))},
        {"Shaders/Blur.ps", SurfaceOf(octs[1]), Texture(TextureOf(octs[0]))},
        {"Shaders/Blur.ps", SurfaceOf(octs[0]), Texture(TextureOf(octs[1]))},
        {"Shaders/Bloom.ps", Surface(full), Texture(source)},
    };
    ASSERT_EQ(draws.size(), std::size(passes));
    for (std::size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].pixelShader, PixelShaderOf(passes[i].shader)) << passes[i].shader;
        EXPECT_EQ(draws[i].target, passes[i].target) << passes[i].shader;
        EXPECT_EQ(draws[i].textures[0], passes[i].stage0) << passes[i].shader;
    }
    // The environment's threshold of 0.7 is repeated for red, green and blue, with 1 as the fourth
    // value.
    ExpectRegister(draws[1].PS(0), 0.7f, 0.7f, 0.7f, 1.0f);
    EXPECT_EQ(draws.back().textures[1], Texture(TextureOf(quarters[1])));
    EXPECT_EQ(draws.back().textures[2], Texture(TextureOf(octs[0])));
    ExpectRegister(draws.back().PS(0), 0.5f, 0.25f, 1.0f, 0.75f);
    // The two blurred images are sampled linearly for the composition only.
    for (CFrameBuffer* blurred : {quarters[1], octs[0]}) {
        // Both start at 9, a value that was never set, so a GetFilter that wrote nothing would
        // fail the checks instead of passing by chance.
        std::uint32_t minification = 9;
        std::uint32_t magnification = 9;
        textures->GetFilter(TextureOf(blurred), minification, magnification);
        EXPECT_EQ(minification, 0u);
        EXPECT_EQ(magnification, 0u);
    }
    // The caller's blend factors must survive the run, as later drawing relies on the state it had
    // set.
    EXPECT_EQ(rasterizer->GetBlendSource(), 4u);
    EXPECT_EQ(rasterizer->GetBlendDest(), 5u);
}

} // namespace
