// The renderer on llvmpipe: starts with the real material types and
// G-buffer, survives Release and a second Init, and a light quality change
// really gives both frame buffers over FULL_RT the new format: a value above
// 1 survives in the half-float target and is clamped in the 8-bit one.

#include "engine/device/Texture.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/ShaderManager.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Engine;
using PipelineTest::Channel;
using PipelineTest::kRed;

namespace {

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 16;

class RendererGlTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        factory = PipelineTest::MakeGlSystem;
        keepRenderer = true;
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(kWidth, kHeight)) << "no GL 3.3 context on EGL surfaceless";
        renderer = rasterizer->GetRenderer();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->IsReady());
        copyShader = rasterizer->GetPixelShaderManager()->Acquire("Shaders/Simple.ps");
        ASSERT_NE(copyShader, -1);
    }
    void TearDown() override
    {
        if (rasterizer) {
            rasterizer->UnbindAll();
            if (copyShader != -1)
                rasterizer->GetPixelShaderManager()->Release(copyShader);
        }
        CPipelineFixture::TearDown();
    }
    // Source texture times colour over the whole target, with the blend given.
    void Draw(CFrameBuffer* target, std::int32_t source, const CColor& color, std::uint32_t srcBlend,
              std::uint32_t dstBlend)
    {
        rasterizer->SetRenderTarget(target);
        rasterizer->SetDepthState(false, false, 7);
        rasterizer->SetBlendFunc(srcBlend, dstBlend);
        rasterizer->SetVertexShader(renderer->GetSimpleVertexShader());
        rasterizer->SetPixelShader(copyShader);
        rasterizer->SetTexture(0, source);
        rasterizer->DrawScreenQuad(color);
        rasterizer->SetTexture(0, -1);
        rasterizer->SetBlendFunc(1, 0);
    }
    // White plus white into the frame buffer over FULL_RT, then a quarter of
    // it into TEMP_RT_2: the red byte there.
    int DoubledQuarter(CFrameBuffer* overFull)
    {
        CFrameBuffer* temp1 = renderer->GetTargetFrameBuffer(FRAME_TEMP_1);
        rasterizer->SetRenderTarget(temp1);
        rasterizer->Clear(CColor(1, 1, 1, 1), true, false, false);
        rasterizer->SetRenderTarget(overFull);
        rasterizer->Clear(CColor(1, 1, 1, 1), true, true, true);
        Draw(overFull, renderer->GetTargetTexture(TARGET_TEMP_1), CColor(1, 1, 1, 1), 1, 1);
        Draw(renderer->GetTargetFrameBuffer(FRAME_TEMP_2), renderer->GetTargetTexture(TARGET_FULL),
             CColor(0.25f, 0.25f, 0.25f, 1.0f), 1, 0);
        rasterizer->SetRenderTarget(nullptr);
        const std::vector<std::uint32_t> pixels = ReadTarget(renderer->GetTargetTexture(TARGET_TEMP_2));
        if (pixels.empty())
            return -1;
        return static_cast<int>((pixels[pixels.size() / 2 + kWidth / 2] >> kRed) & 0xFF);
    }

    CRenderer* renderer = nullptr;
    std::int32_t copyShader = -1;
};

} // namespace

TEST_F(RendererGlTest, LightQualityChangesTheFormatBehindBothFrameBuffers)
{
    SGraphicsSettings settings;
    settings.lightLevel = 1;
    ASSERT_TRUE(renderer->Init(settings));
    for (std::uint32_t level : {1u, 2u, 1u}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(renderer->SetLightQuality(level));
        // 2.0 survives in half floats and a quarter of it is 0.5; 8 bits clamp it to 1.0.
        const int expected = level >= 2 ? 128 : 64;
        for (CFrameBuffer* overFull :
             {renderer->GetTargetFrameBuffer(FRAME_FULL), renderer->GetGBuffer()->GetForwardFrameBuffer()}) {
            ASSERT_NE(overFull, nullptr);
            EXPECT_NEAR(DoubledQuarter(overFull), expected, 2);
        }
    }
}

TEST_F(RendererGlTest, ReleaseAndASecondInitOnTheRealDevice)
{
    SGraphicsSettings settings;
    settings.lightLevel = 2;
    renderer->Release();
    renderer->Release();
    EXPECT_EQ(textures->Find("FULL_RT"), -1);
    ASSERT_TRUE(renderer->Init(settings));
    EXPECT_TRUE(rasterizer->GetMaterialTypesManager()->IsReady());
    EXPECT_TRUE(renderer->GetGBuffer()->IsReady());
    EXPECT_EQ(textures->GetResource(renderer->GetTargetTexture(TARGET_FULL))->GetFormat(), TEXFMT_A16B16G16R16F);
    EXPECT_NEAR(DoubledQuarter(renderer->GetTargetFrameBuffer(FRAME_FULL)), 128, 2);
    // The frame's start binds FULL_RT and clears it to zero.
    renderer->BuildRenderLists();
    EXPECT_EQ(rasterizer->GetRenderTarget(), renderer->GetTargetFrameBuffer(FRAME_FULL));
    rasterizer->SetRenderTarget(nullptr);
    const std::vector<std::uint32_t> pixels = ReadTarget(renderer->GetTargetTexture(TARGET_FULL));
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(Channel(pixels[0], kRed), 0.0f);
}
