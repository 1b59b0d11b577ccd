// The screen-to-texture and viewport-to-texture matrices on llvmpipe: a
// screen quad samples a texture at its own clip position through the matrix,
// and each pixel must read the texel the device convention puts there (v = 0
// at the top, no half-texel shift). The texture is a checkerboard under
// linear filtering, so a sample half a texel off reads grey, and its red and
// green count the columns and rows, so a mirrored or shifted lookup reads the
// wrong texel.

#include "engine/device/RasterizerStateCache.h"
#include "engine/device/Texture.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Engine;

namespace {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;

constexpr const char* kVertexShader = R"(
in vec3 a_POSITION0;
out vec4 v_clip;

void main()
{
    gl_Position = FJT_ROWS(vc, 0, vec4(a_POSITION0, 1.0));
    v_clip = gl_Position;
}
)";

// c0-c3 the matrix under test, applied to the clip position per pixel.
constexpr const char* kPixelShader = R"(
uniform sampler2D s0;
in vec4 v_clip;

void main()
{
    vec4 t = FJT_ROWS(pc, 0, v_clip);
    o_COLOR0 = texture(s0, t.xy / t.w);
}
)";

std::uint32_t Texel(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t blue = (x + y) % 2 ? 255u : 0u;
    return 0xFF000000u | ((x * 4) << 16) | ((y * 8) << 8) | blue;
}

class TextureMatricesGlTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        factory = PipelineTest::MakeGlSystem;
        CPipelineFixture::SetUp();
        WritePack("Shaders/TestTextureMatrix.vs", kVertexShader);
        WritePack("Shaders/TestTextureMatrix.ps", kPixelShader);
        ASSERT_TRUE(Start(kWidth, kHeight)) << "no GL 3.3 context on EGL surfaceless";
        vertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/TestTextureMatrix.vs", 0);
        pixelShader = rasterizer->GetPixelShaderManager()->Acquire("Shaders/TestTextureMatrix.ps", 0);
        ASSERT_NE(vertexShader, -1);
        ASSERT_NE(pixelShader, -1);
        std::vector<std::uint32_t> pixels;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                pixels.push_back(Texel(x, y));
        source = textures->CreateTextureFromData("Pattern", pixels.data(), kWidth, kHeight, TEXFMT_A8R8G8B8);
        ASSERT_NE(source, -1);
        handles.push_back(source);
        textures->SetFilter(source, kFilterLinear, kFilterLinear);
        textures->SetAddressMode(source, kAddressClamp, kAddressClamp);
        target = Target("Result", kWidth, kHeight);
        ASSERT_NE(target, -1);
        frameBuffer = FrameBuffer(target);
        ASSERT_NE(frameBuffer, nullptr);
    }
    void TearDown() override
    {
        if (rasterizer) {
            rasterizer->UnbindAll();
            if (vertexShader != -1)
                rasterizer->GetVertexShaderManager()->Release(vertexShader);
            if (pixelShader != -1)
                rasterizer->GetPixelShaderManager()->Release(pixelShader);
        }
        CPipelineFixture::TearDown();
    }

    std::vector<std::uint32_t> Draw(const CMatrix44& toTexture)
    {
        rasterizer->SetRenderTarget(frameBuffer);
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        rasterizer->SetPSConstantMatrix(0, toTexture);
        rasterizer->SetTexture(0, source);
        rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
        rasterizer->SetTexture(0, -1);
        rasterizer->SetRenderTarget(nullptr);
        return ReadTarget(target);
    }

    std::int32_t vertexShader = -1;
    std::int32_t pixelShader = -1;
    std::int32_t source = -1;
    std::int32_t target = -1;
    CFrameBuffer* frameBuffer = nullptr;
};

// The texel a pixel should read for scale +1 or -1 and an offset of whole
// texels: u W = s (x + 0.5) + W (0.5 - 0.5 s + offset), at a texel centre.
std::uint32_t ExpectedIndex(std::uint32_t pixel, float scale, float offsetTexels, std::uint32_t size)
{
    const float centre = scale * (static_cast<float>(pixel) + 0.5f) +
                         static_cast<float>(size) * (0.5f - 0.5f * scale) + offsetTexels;
    const int index = static_cast<int>(std::lround(centre - 0.5f));
    return static_cast<std::uint32_t>(std::clamp(index, 0, static_cast<int>(size) - 1));
}

} // namespace

TEST_F(TextureMatricesGlTest, EachPixelReadsTheTexelTheMatrixNames)
{
    struct SCase {
        const char* name;
        bool screen; // MakeScreenToTextureMatrix for the texture's size
        float offsetX; // in texels; the matrix takes them over the size
        float offsetY;
        float scaleX;
        float scaleY;
    };
    const SCase cases[] = {
        {"screen to texture", true, 0.0f, 0.0f, 1.0f, 1.0f},
        {"viewport, whole", false, 0.0f, 0.0f, 1.0f, 1.0f},
        {"viewport, three texels on, two up", false, 3.0f, -2.0f, 1.0f, 1.0f},
        {"viewport, mirrored across", false, 0.0f, 0.0f, -1.0f, 1.0f},
        {"viewport, mirrored up and down, offset", false, -5.0f, 4.0f, 1.0f, -1.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMatrix44 toTexture =
            c.screen ? CRasterizerStateCache::MakeScreenToTextureMatrix(kWidth, kHeight)
                     : CRasterizerStateCache::MakeViewportToTextureMatrix(c.offsetX / kWidth, c.offsetY / kHeight,
                                                                          c.scaleX, c.scaleY, kWidth, kHeight);
        const std::vector<std::uint32_t> pixels = Draw(toTexture);
        ASSERT_EQ(pixels.size(), std::size_t(kWidth) * kHeight);
        int wrong = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const std::uint32_t expected = Texel(ExpectedIndex(x, c.scaleX, c.offsetX, kWidth),
                                                     ExpectedIndex(y, c.scaleY, c.offsetY, kHeight));
                const std::uint32_t actual = pixels[std::size_t(y) * kWidth + x];
                int worst = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    worst = std::max(worst, std::abs(static_cast<int>((actual >> shift) & 0xFF) -
                                                     static_cast<int>((expected >> shift) & 0xFF)));
                if (worst > 1 && ++wrong <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") read " << std::hex << actual << ", expected "
                                  << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
