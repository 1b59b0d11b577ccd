// The deferred layers on llvmpipe, drawn straight through the layers over a
// G-buffer that a test shader fills with a ray-cast room (a floor, a back
// wall, two boxes, open sky at the top): the ambient-lit image with SSAO and
// with linear fog against golden images, and SSAO at quality 1 covering the
// whole marked area of its half-size target. After a deliberate change of
// what these draw, regenerate the goldens once with FJT_UPDATE_GOLDENS=1.

#include "engine/device/FrameBuffer.h"
#include "engine/pipeline/layers/DeferredAmbient.h"
#include "engine/pipeline/layers/DeferredApplyAlbedo.h"
#include "engine/pipeline/layers/DeferredFog.h"
#include "engine/pipeline/layers/DeferredSSAO.h"
#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/engine/pipeline/TestRoom.h"
#include "tests/support/Png.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Engine;

namespace {

// 256 by 144 halves evenly, so the half-size targets are exactly 128 by 72.
constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;
constexpr int kTolerance = 3;
constexpr std::uint8_t kSceneStencil = 0x04;


// Holds the G-buffer, light buffer, camera and targets that the layers share. A test calls
// DrawRoom, then DownSample, then Run on its layers, and finally UnbindAll before it reads a
// target back.
class DeferredLayerGlTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp and of Start, so that the system they bring up is the GL
        // one.
        factory = PipelineTest::MakeGlSystem;
        CPipelineFixture::SetUp();
        // A fatal failure here skips the test body, but TearDown still runs. The pointers are then
        // null, which reset() accepts.
        ASSERT_TRUE(Start(kWidth, kHeight)) << "no GL 3.3 context on EGL surfaceless";
        WritePack("Shaders/TestRoom.ps", PipelineTest::kRoomPixelShader);
        // The same source with one define in front, stored under a path of its own because shaders
        // are acquired by path.
        WritePack("Shaders/TestQuarter.ps", std::string("#define _QUARTER\n") + PipelineTest::kRoomPixelShader);
        full = Target("FULL_RT", kWidth, kHeight);
        fullFrame = FrameBuffer(full);
        temp = FrameBuffer(Target("TEMP_RT_1", kWidth, kHeight));
        half = FrameBuffer(Target("HALF_RT_1", kWidth / 2, kHeight / 2));
        gbuffer = std::make_unique<CGBuffer>(rasterizer);
        ASSERT_TRUE(gbuffer->Init(full, -1));
        lights = std::make_unique<CLightPrePassBuffer>(rasterizer);
        ASSERT_TRUE(lights->Init(2, -1));
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(50.0f);
        camera->Update(1.0f / 30.0f);
        camera->Update(1.0f / 30.0f);
    }
    void TearDown() override
    {
        // These were made with the rasterizer, so they go before the base class cleans up. Left to
        // the member destructors, they would go after it.
        camera.reset();
        lights.reset();
        gbuffer.reset();
        CPipelineFixture::TearDown();
    }

    // The G-buffer pass: cleared, then the room drawn marking stencil bit 2.
    void DrawRoom(const char* pixelShaderPath)
    {
        const std::int32_t vertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/DeferredCompose.vs", 0);
        const std::int32_t pixelShader = rasterizer->GetPixelShaderManager()->Acquire(pixelShaderPath, 0);
        ASSERT_NE(vertexShader, -1);
        ASSERT_NE(pixelShader, -1);
        rasterizer->SetRenderTarget(fullFrame);
        rasterizer->Clear(CColor(0.1f, 0.12f, 0.2f, 1.0f), true, true, true);
        gbuffer->ClearDeferred(*camera);
        rasterizer->SetDepthState(false, false, 7);
        rasterizer->SetStencilEnable(true);
        rasterizer->SetStencilOps(SStencilOps{0, 0, 2, 7});
        rasterizer->SetStencilRef(kSceneStencil);
        // 0x7C lets bits 2 to 6 through, so the reference value 0x04 is written whole, while bits
        // 0, 1 and 7 keep what the clear left.
        rasterizer->SetStencilWriteMask(0x7C);
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        // The shader gets the camera's far plane, and the quad below its field of view, aspect
        // ratio and far plane. The rays that make the room thus agree with the camera handed to
        // the layers later.
        rasterizer->SetPSConstant(0, camera->GetFarPlane(), 0.0f, 0.0f, 0.0f);
        rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(), camera->GetFarPlane());
        // Both settings are put back because they outlast this draw: with the mask left at 0x7C,
        // later stencil writes would miss three bits.
        rasterizer->SetStencilEnable(false);
        rasterizer->SetStencilWriteMask(0xFF);
        gbuffer->RestoreTarget();
        // The shaders are unbound before their references are given up, so the rasterizer is not
        // left pointing at a released one.
        rasterizer->SetVertexShader(-1);
        rasterizer->SetPixelShader(-1);
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
        rasterizer->GetPixelShaderManager()->Release(pixelShader);
    }
    // Compares what full holds at the moment of the call, so the caller has to finish and unbind
    // its passes first. The name is also the file name of the golden image.
    void ExpectGolden(const char* name)
    {
        TestSupport::SImage picture;
        picture.width = kWidth;
        picture.height = kHeight;
        picture.pixels = ReadTarget(full);
        ASSERT_EQ(picture.pixels.size(), std::size_t(kWidth) * kHeight);
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/pipeline/golden/" + name + ".png";
        std::string report;
        EXPECT_TRUE(TestSupport::MatchesGolden(picture, path, kTolerance, &report)) << name << ": " << report;
    }
    CEnvironmentManager& Environment() { return *rasterizer->GetEnvironmentManager(); }

    std::int32_t full = -1;
    CFrameBuffer* fullFrame = nullptr;
    CFrameBuffer* temp = nullptr;
    CFrameBuffer* half = nullptr;
    std::unique_ptr<CGBuffer> gbuffer;
    std::unique_ptr<CLightPrePassBuffer> lights;
    std::unique_ptr<CCamera> camera;
};

} // namespace

TEST_F(DeferredLayerGlTest, AmbientLitRoomWithSSAOAndLinearFog)
{
    // The layers are locals, so they are destroyed at the end of the test body, before TearDown
    // takes away the rasterizer they use.
    CDeferredSSAO ssao(rasterizer);
    CDeferredAmbient ambient(rasterizer);
    CDeferredApplyAlbedo albedo(rasterizer);
    CDeferredFog fog(rasterizer);
    ASSERT_TRUE(ssao.Init(2, kWidth, kHeight));
    ASSERT_TRUE(ambient.Init(2, kWidth, kHeight));
    ASSERT_TRUE(albedo.Init(2, kWidth, kHeight));
    ASSERT_TRUE(fog.Init(3, kWidth, kHeight));
    // Both pictures share these colours and fog parameters. Only fogType changes between the two
    // turns.
    Environment().ambientColor = CColor(0.9f, 0.85f, 0.8f, 1.0f);
    Environment().fogColor = CColor(0.5f, 0.55f, 0.6f, 1.0f);
    Environment().fogParams[0] = 4.0f;
    Environment().fogParams[1] = 20.0f;
    Environment().fogParams[2] = 0.0f;
    Environment().fogParams[3] = 0.8f;

    for (const char* name : {"DeferredRoom", "DeferredRoomLinearFog"}) {
        SCOPED_TRACE(name);
        const bool fogged = std::string(name) == "DeferredRoomLinearFog";
        // The layers draw over fullFrame and the light buffer, so the second picture starts again
        // from a fresh room instead of adding fog to the first.
        DrawRoom("Shaders/TestRoom.ps");
        rasterizer->SetRenderTarget(fullFrame);
        // Has to follow DrawRoom and come before the layers, or they would work with reduced data
        // from an earlier picture.
        gbuffer->DownSample();
        lights->Bind();
        ssao.Run(gbuffer.get(), lights.get(), camera.get(), nullptr, temp, half);
        // The occlusion goes into the ambient pass, whose light lands in the light buffer, and the
        // albedo pass then turns that into the image in fullFrame. The texture is handed over for
        // this one Run and released after it.
        ambient.SetOcclusionTexture(ssao.GetResultTexture());
        ambient.Run(gbuffer.get(), lights.get(), camera.get(), lights->GetSingleFrameBuffer());
        ambient.ReleaseOcclusionTexture();
        lights->Unbind();
        albedo.Run(gbuffer.get(), lights.get(), camera.get(), fullFrame);
        Environment().fogType = fogged ? 1 : 0;
        fog.Run(gbuffer.get(), lights.get(), camera.get(), fullFrame);
        rasterizer->UnbindAll();
        ExpectGolden(name);
    }
}

TEST_F(DeferredLayerGlTest, HalfSizeSSAOCoversTheWholeMarkedArea)
{
    CDeferredSSAO ssao(rasterizer);
    ASSERT_TRUE(ssao.Init(1, kWidth, kHeight));
    ASSERT_NE(ssao.GetFrameBuffer(), nullptr);
    // What a previous frame left in the target.
    rasterizer->SetRenderTarget(ssao.GetFrameBuffer());
    // 0.25 is far below the 0.9 asked for at the end, so a texel that the SSAO pass fails to write
    // keeps it and is counted as stale.
    rasterizer->Clear(CColor(0.25f, 0.25f, 0.25f, 1.0f), true, false, false);
    // A flat wall, which nothing occludes, over the bottom-right quarter only.
    DrawRoom("Shaders/TestQuarter.ps");
    gbuffer->DownSample();
    rasterizer->SetRenderTarget(fullFrame);
    ssao.Run(gbuffer.get(), lights.get(), camera.get(), nullptr, temp, half);
    rasterizer->UnbindAll();

    const std::vector<std::uint32_t> result = ReadTarget(ssao.GetTarget());
    const std::uint32_t w = kWidth / 2;
    const std::uint32_t h = kHeight / 2;
    ASSERT_EQ(result.size(), std::size_t(w) * h);
    std::size_t stale = 0;
    // The bottom-right quarter of the 128 by 72 target: x from 64 to 127 and y from 36 to 71, 2304
    // texels in all. Nothing occludes the wall there, so each should be close to 1.
    for (std::uint32_t y = h / 2; y < h; ++y)
        for (std::uint32_t x = w / 2; x < w; ++x)
            if (PipelineTest::Channel(result[y * w + x], PipelineTest::kRed) < 0.9f)
                ++stale;
    EXPECT_EQ(stale, 0u);
}

TEST_F(DeferredLayerGlTest, SSAOAtTheEdgeOfTheSkyReadsNoStaleTexels)
{
    CDeferredSSAO ssao(rasterizer);
    // At quality 2 the result has the full size, so occlusion and depth can be read with the same
    // index below.
    ASSERT_TRUE(ssao.Init(2, kWidth, kHeight));
    DrawRoom("Shaders/TestRoom.ps");
    gbuffer->DownSample();
    // What earlier passes left in the target and in the blur's spare.
    for (CFrameBuffer* frameBuffer : {ssao.GetFrameBuffer(), temp}) {
        rasterizer->SetRenderTarget(frameBuffer);
        // Black counts as fully occluded, so a single stale texel mixed in by the blur would
        // darken the wall next to the sky.
        rasterizer->Clear(CColor(0.0f, 0.0f, 0.0f, 1.0f), true, false, false);
    }
    rasterizer->SetRenderTarget(fullFrame);
    ssao.Run(gbuffer.get(), lights.get(), camera.get(), nullptr, temp, half);
    rasterizer->UnbindAll();

    const std::vector<std::uint32_t> occlusion = ReadTarget(ssao.GetTarget());
    const std::vector<std::uint32_t> depth = ReadTarget(gbuffer->GetDepth());
    ASSERT_EQ(occlusion.size(), std::size_t(kWidth) * kHeight);
    ASSERT_EQ(depth.size(), occlusion.size());
    // Left of the boxes the wall meets the sky with nothing near to occlude it.
    std::size_t checked = 0;
    for (std::uint32_t x = 0; x < 48; ++x) {
        std::uint32_t y = 0;
        // Goes down the column past the sky, whose depth is 1 or more, to the first wall row. If
        // the sky filled rows 0 to 29, y would end at 30 and rows 30 and 31 would be checked.
        while (y < kHeight && PipelineTest::Channel(depth[y * kWidth + x], PipelineTest::kRed) >= 1.0f)
            ++y;
        // Keeps both rows inside the image, and fails if a column holds nothing but sky.
        ASSERT_LT(y + 1, kHeight);
        for (std::uint32_t row : {y, y + 1}) {
            EXPECT_GT(PipelineTest::Channel(occlusion[row * kWidth + x], PipelineTest::kRed), 0.9f)
                << x << ", " << row;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}
