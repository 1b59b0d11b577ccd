// The basic filters on llvmpipe: a down-sample and the 33-tap blur against
// golden PNGs in golden/ and against the same sums done here, the blur in
// place, and the float target formats drawn into and filtered. After a
// deliberate change of what these draw, regenerate the goldens once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/engine_pipeline_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at them, and commit them.

#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace Engine;
using PipelineTest::Channel;
using PipelineTest::kGreen;
using PipelineTest::kRed;

namespace {

// The blur's 33 taps span more than the 32 pixels of a row or column, so at every pixel some taps
// fall outside and the edge clamping counts everywhere.
constexpr std::uint32_t kSize = 32;
// In byte steps of one channel, for the blur references and the golden pictures alike.
constexpr int kTolerance = 2;

// Every channel varies: a bright square, a diagonal and a gradient.
std::uint32_t Pattern(std::uint32_t x, std::uint32_t y)
{
    // Half-open bounds give a square 10 pixels wide and 8 high.
    const std::uint32_t square = (x >= 10 && x < 20 && y >= 8 && y < 16) ? 255 : 0;
    const std::uint32_t diagonal = (x == y || x + 1 == y) ? 255 : 0;
    // The largest value is 31 * 8 = 248, so the mask cuts nothing off at this size.
    const std::uint32_t gradient = (x * 8) & 0xFF;
    return 0xFF000000u | (square << 16) | (diagonal << 8) | gradient;
}

// Shift 0 is blue, 8 green, 16 red and 24 alpha. The result is signed so that two bytes can be
// subtracted.
int Byte(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

std::uint32_t Pack(const float channels[4])
{
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        // Rounds first and clamps second, so 127.5 becomes 128 and a sum slightly above 255 cannot
        // spill into the next channel.
        const float v = std::clamp(std::round(channels[c]), 0.0f, 255.0f);
        out |= static_cast<std::uint32_t>(v) << (8 * c);
    }
    return out;
}

// Runs the filters on a real GL context and reads the pixels back. ExpectNear() compares them with
// sums done on the CPU and ExpectGolden() with a stored picture, so a golden regenerated from a
// wrong result still meets the independent sums.
class FilterGlTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        // Has to be set before Start, since it picks the system the fixture runs on.
        factory = PipelineTest::MakeGlSystem;
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(kSize, kSize)) << "no GL 3.3 context on EGL surfaceless";
        // Filled row by row, so pixel (x, y) is image[y * kSize + x], which is how the references
        // index it.
        for (std::uint32_t y = 0; y < kSize; ++y)
            for (std::uint32_t x = 0; x < kSize; ++x)
                image.push_back(Pattern(x, y));
        source = textures->CreateTextureFromData("Pattern", image.data(), kSize, kSize, TEXFMT_A8R8G8B8);
        ASSERT_NE(source, -1);
        handles.push_back(source);
        // Clamps both axes, as the reference sums do. A wrapping source would differ near the
        // edges.
        textures->SetAddressMode(source, 0, 0);
    }

    // A render target with clamped addressing, and its frame buffer.
    CFrameBuffer* ClampedTarget(const char* name, std::uint32_t width, std::uint32_t height,
                                std::uint32_t format = TEXFMT_A8R8G8B8)
    {
        const std::int32_t handle = Target(name, width, height, format);
        // The blur's second pass reads the spare, so targets need the clamping as much as the
        // source does.
        textures->SetAddressMode(handle, 0, 0);
        return FrameBuffer(handle);
    }

    // The separable Gaussian with clamped edges, the first pass stored in 8 bits as the spare holds it.
    std::vector<std::uint32_t> ReferenceBlur(const std::vector<std::uint32_t>& input) const
    {
        const std::vector<float> weights = ComputeBlurWeights(kBlurRadius);
        const int r = static_cast<int>(kBlurRadius);
        const int n = static_cast<int>(kSize);
        auto pass = [&](const std::vector<std::uint32_t>& in, bool horizontal) {
            std::vector<std::uint32_t> out(in.size());
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    float sum[4] = {};
                    // Offsets from -16 to 16 map to weights 0 to 32. At x = 0 the 17 taps from -16
                    // to 0 all read column 0.
                    for (int d = -r; d <= r; ++d) {
                        const int sx = horizontal ? std::clamp(x + d, 0, n - 1) : x;
                        const int sy = horizontal ? y : std::clamp(y + d, 0, n - 1);
                        for (int c = 0; c < 4; ++c)
                            sum[c] += weights[d + r] * static_cast<float>(Byte(in[sy * n + sx], 8 * c));
                    }
                    out[y * n + x] = Pack(sum);
                }
            return out;
        };
        // The horizontal pass comes first, as in the filter. The order matters because the result
        // between the passes is rounded to bytes.
        return pass(pass(input, true), false);
    }

    void ExpectNear(const std::vector<std::uint32_t>& actual, const std::vector<std::uint32_t>& expected,
                    int tolerance)
    {
        // The loop indexes both vectors by the first one's size. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_EQ(actual.size(), expected.size());
        // Keeps the largest difference over all pixels and channels, so a bad picture gives one
        // failure and not one per byte.
        int worst = 0;
        for (std::size_t i = 0; i < actual.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(Byte(actual[i], shift) - Byte(expected[i], shift)));
        EXPECT_LE(worst, tolerance);
    }

    void ExpectGolden(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height,
                      const char* name)
    {
        TestSupport::SImage picture;
        picture.width = width;
        picture.height = height;
        picture.pixels = pixels;
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/pipeline/golden/" + name + ".png";
        std::string report;
        EXPECT_TRUE(TestSupport::MatchesGolden(picture, path, kTolerance, &report)) << name << ": " << report;
    }

    std::vector<std::uint32_t> image;
    std::int32_t source = -1;
};

} // namespace

TEST_F(FilterGlTest, DownSampleAveragesEachBlockOfFour)
{
    CFrameBuffer* half = ClampedTarget("Half", kSize / 2, kSize / 2);
    // A linear source filter must not blur the taps.
    textures->SetFilter(source, 1, 1);
    // Binding the target gives the pass its whole size, whatever viewport
    // and scissor were set before.
    Engine::SViewport corner;
    corner.width = 3;
    corner.height = 2;
    rasterizer->SetViewport(corner);
    rasterizer->SetScissorRect({0, 0, 1, 1});
    rasterizer->SetScissorEnable(true);
    CDownSampleFilter filter(rasterizer);
    ASSERT_TRUE(filter.Create());
    filter.Run(source, half);

    std::vector<std::uint32_t> expected;
    for (std::uint32_t y = 0; y < kSize / 2; ++y)
        for (std::uint32_t x = 0; x < kSize / 2; ++x) {
            // k walks a block of 2 by 2: k / 2 is the row and k % 2 the column. Output pixel (1,
            // 0) averages source columns 2 and 3 of rows 0 and 1.
            float sum[4] = {};
            for (std::uint32_t k = 0; k < 4; ++k)
                for (int c = 0; c < 4; ++c)
                    sum[c] += static_cast<float>(Byte(image[(2 * y + k / 2) * kSize + 2 * x + k % 2], 8 * c)) / 4.0f;
            expected.push_back(Pack(sum));
        }
    const std::vector<std::uint32_t> pixels = ReadTarget(half->GetColorTarget(0));
    // An average can end in exactly one half, which the device may round the other way, so one
    // step is allowed.
    ExpectNear(pixels, expected, 1);
    ExpectGolden(pixels, kSize / 2, kSize / 2, "DownSample");
}

TEST_F(FilterGlTest, BlurMatchesTheSeparableGaussian)
{
    CFrameBuffer* destination = ClampedTarget("Blurred", kSize, kSize);
    CFrameBuffer* spare = ClampedTarget("Spare", kSize, kSize);
    CBlurFilter blur(rasterizer);
    ASSERT_TRUE(blur.Create());
    blur.Run(source, destination, spare);
    const std::vector<std::uint32_t> pixels = ReadTarget(destination->GetColorTarget(0));
    ExpectNear(pixels, ReferenceBlur(image), kTolerance);
    ExpectGolden(pixels, kSize, kSize, "Blur33");
}

TEST_F(FilterGlTest, BlurInPlaceGivesTheSameImage)
{
    CFrameBuffer* target = ClampedTarget("InPlace", kSize, kSize);
    CFrameBuffer* spare = ClampedTarget("Spare", kSize, kSize);
    CCopyFilter copy(rasterizer);
    ASSERT_TRUE(copy.Create());
    copy.Run(source, target);
    // The copy must be exact. Only then is the blur's input the same image, and the same reference
    // valid for it.
    ExpectNear(ReadTarget(target->GetColorTarget(0)), image, 0);

    CBlurFilter blur(rasterizer);
    ASSERT_TRUE(blur.Create());
    // Source and destination are one texture. This works because the first pass writes to the
    // spare and the second reads only the spare.
    blur.Run(target->GetColorTarget(0), target, spare);
    ExpectNear(ReadTarget(target->GetColorTarget(0)), ReferenceBlur(image), kTolerance);
}

TEST_F(FilterGlTest, FloatTargetsAreDrawnIntoAndFilteredLinearly)
{
    // Two texels, dark and bright in red and green, drawn into each format
    // and sampled linearly into four pixels: the middle two lie between.
    const std::uint32_t pair[2] = {0xFF000000u, 0xFFFFFF00u};
    const std::int32_t small = textures->CreateTextureFromData("Pair", pair, 2, 1, TEXFMT_A8R8G8B8);
    ASSERT_NE(small, -1);
    handles.push_back(small);
    CCopyFilter copy(rasterizer);
    ASSERT_TRUE(copy.Create());
    CFrameBuffer* wide = ClampedTarget("Wide", 4, 1);
    const struct {
        const char* name;
        std::uint32_t format;
        bool green;
    } cases[] = {{"R32F", TEXFMT_R32F, false}, {"G16R16F", TEXFMT_G16R16F, true},
                 {"A16B16G16R16F", TEXFMT_A16B16G16R16F, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameBuffer* target = ClampedTarget(c.name, 2, 1, c.format);
        ASSERT_NE(target, nullptr);
        copy.Run(small, target);
        // The second copy is the one that stretches two texels over four pixels, so the linear
        // filter is set on the float target it reads.
        textures->SetFilter(target->GetColorTarget(0), 1, 1);
        copy.Run(target->GetColorTarget(0), wide);
        const std::vector<std::uint32_t> pixels = ReadTarget(wide->GetColorTarget(0));
        ASSERT_EQ(pixels.size(), 4u);
        // The four pixel centres fall at -0.25, 0.25, 0.75 and 1.25, counted in texels from the
        // first texel's centre. Clamping turns the outer two into the pure texels 0 and 1, and the
        // inner two mix them by a quarter and three quarters.
        const float expected[4] = {0.0f, 0.25f, 0.75f, 1.0f};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(Channel(pixels[i], kRed), expected[i], 2.0f / 255.0f) << i;
            // R32F stores red alone, so green is checked only for the formats that have it.
            if (c.green) {
                EXPECT_NEAR(Channel(pixels[i], kGreen), expected[i], 2.0f / 255.0f) << i;
            }
        }
    }
}
