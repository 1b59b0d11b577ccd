// Each post filter on llvmpipe, run by itself from the test room's frame
// (the deferred room at light quality 1 with no post filter, its G-buffer
// left in place) into the back buffer, against golden images, with fixed
// frame times. The neutral lookup table leaves the image as it was. After a
// deliberate change of what these draw, regenerate the goldens once with
// FJT_UPDATE_GOLDENS=1.

#include "engine/device/FrameBuffer.h"
#include "engine/device/EngineManagers.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/filters/HDRFilter.h"
#include "engine/pipeline/filters/LookFilters.h"
#include "engine/pipeline/filters/SunRaysFilter.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "tests/engine/pipeline/FrameGlFixture.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"
#include "tests/engine/pipeline/TestRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace Engine;
using PipelineTest::CRoomRenderable;

namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;

// The environment's halo draws nothing yet: this one draws a bright disc at
// the sun's screen position (c0.xy, c0.z the aspect), alpha marking it as sun.
constexpr const char* kSunPatchShader = R"(
in vec4 v_color;
in vec2 v_uv;

void main()
{
    float a = 1.0 - smoothstep(0.04, 0.08, length((v_uv - pc[0].xy) * vec2(pc[0].z, 1.0)));
    o_COLOR0 = vec4(vec3(1.0, 0.95, 0.8) * a, a);
}
)";

class CSunPatchRaysFilter : public CSunRaysFilter {
public:
    CSunPatchRaysFilter(CRasterizer* rasterizer, const CVector4& sunScreen) : CSunRaysFilter(rasterizer), sun(sunScreen)
    {
        vertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/Simple.vs", 0);
        pixelShader = rasterizer->GetPixelShaderManager()->Acquire("Shaders/TestSunPatch.ps", 0);
    }
    ~CSunPatchRaysFilter() override
    {
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
        rasterizer->GetPixelShaderManager()->Release(pixelShader);
    }
    bool IsPatchReady() const { return vertexShader != -1 && pixelShader != -1; }

protected:
    void RenderSun() override
    {
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        rasterizer->SetPSConstant(0, sun.x, sun.y, static_cast<float>(kWidth) / kHeight, 0.0f);
        rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
    }

private:
    CVector4 sun;
    std::int32_t vertexShader = -1;
    std::int32_t pixelShader = -1;
};

class PostFilterGlTest : public PipelineTest::CFrameGlFixture {
protected:
    void SetUp() override
    {
        CFrameGlFixture::SetUp();
        goldenFolder = "tests/engine/pipeline/golden";
        WritePack("Shaders/TestRoom.ps", std::string("#define _VELOCITY\n") + PipelineTest::kRoomPixelShader);
        WritePack("Shaders/TestSunPatch.ps", kSunPatchShader);
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 2;
        ASSERT_NO_FATAL_FAILURE(StartRenderer(kWidth, kHeight, settings));
        renderer->SetRenderListMaterials(&materials);
        environment = rasterizer->GetEnvironmentManager();
        // The goldens show the passes over the clear colour, without the sky.
        environment->SetSkyBoxEnabled(false);
        environment->ambientColor = CColor(0.9f, 0.85f, 0.8f, 1.0f);
        environment->fogType = 0;
        MakeCamera(50.0f);
        room = std::make_unique<CRoomRenderable>(rasterizer, "Shaders/TestRoom.ps", CColor(1.0f, 1.0f, 1.0f, 1.0f),
                                                 true);
        ASSERT_TRUE(room->IsReady());
        rasterizer->GetFrameStats().UpdateStats(1.0f / 30.0f);
    }
    void TearDown() override
    {
        if (renderer) {
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        room.reset();
        CFrameGlFixture::TearDown();
    }

    // The room into FULL_RT and the G-buffer, no post filter after it.
    void DrawRoom()
    {
        for (auto off : {&CRenderer::SetBloom, &CRenderer::SetEdgeAA, &CRenderer::SetSunRays, &CRenderer::SetMotionBlur,
                         &CRenderer::SetDOF, &CRenderer::SetHeatDistortion, &CRenderer::SetColorGrading,
                         &CRenderer::SetFogOfWar})
            (renderer->*off)(0);
        renderer->AddRenderElem(1, RenderListTest::MakeElem(room.get(), 1));
        renderer->BuildRenderLists();
        renderer->RenderFrame();
    }
    // One filter from FULL_RT into the back buffer, as the chain passes its arguments.
    void RunFilter(std::uint32_t index, bool quarters, bool halves)
    {
        CFrameBuffer* a = nullptr;
        CFrameBuffer* b = nullptr;
        CFrameBuffer* c = nullptr;
        CFrameBuffer* d = nullptr;
        if (quarters) {
            a = renderer->GetTargetFrameBuffer(FRAME_QUARTER_1);
            b = renderer->GetTargetFrameBuffer(FRAME_QUARTER_2);
            c = renderer->GetTargetFrameBuffer(FRAME_OCT_1);
            d = renderer->GetTargetFrameBuffer(FRAME_OCT_2);
        } else if (halves) {
            a = renderer->GetTargetFrameBuffer(FRAME_HALF_1);
            b = renderer->GetTargetFrameBuffer(FRAME_HALF_2);
        }
        renderer->GetFilter(index)->Run(renderer->GetTargetTexture(TARGET_FULL), renderer->GetBackBuffer(), a, b, c, d,
                                        renderer->GetGBuffer(), camera.get());
    }
    std::int32_t MakeTexture(const char* name, std::uint32_t width, std::uint32_t height,
                             const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& pixel)
    {
        std::vector<std::uint32_t> data;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                data.push_back(pixel(x, y));
        const std::int32_t handle = textures->CreateTextureFromData(name, data.data(), width, height, TEXFMT_A8R8G8B8);
        EXPECT_NE(handle, -1);
        if (handle != -1)
            handles.push_back(handle);
        return handle;
    }

    CEnvironmentManager* environment = nullptr;
    std::unique_ptr<CRoomRenderable> room;
    RenderListTest::CallLog materialLog;
    RenderListTest::CRecordingMaterials materials{&materialLog};
};

} // namespace

TEST_F(PostFilterGlTest, ToneMappingWithBloom)
{
    environment->bloomThreshold = 0.7f;
    environment->bloomColor = CColor(1.0f, 0.9f, 0.7f, 1.0f);
    auto* hdr = static_cast<CHDRFilter*>(renderer->GetFilter(FILTER_HDR));
    hdr->SetFixedStep(true, 1.0f / 30.0f);
    hdr->SetBloom(true);
    // Two frames: the second adapts from the first.
    for (int frame = 0; frame < 2; ++frame) {
        DrawRoom();
        RunFilter(FILTER_HDR, true, false);
        renderer->ResetFrame();
    }
    ExpectGolden("PostToneMappingBloom");
}

TEST_F(PostFilterGlTest, Bloom)
{
    environment->bloomThreshold = 0.5f;
    environment->bloomColor = CColor(1.0f, 0.8f, 0.6f, 1.0f);
    DrawRoom();
    RunFilter(FILTER_BLOOM, true, false);
    ExpectGolden("PostBloom");
}

TEST_F(PostFilterGlTest, EdgeAA)
{
    DrawRoom();
    RunFilter(FILTER_EDGE_AA, false, false);
    ExpectGolden("PostEdgeAA");
}

TEST_F(PostFilterGlTest, SunRaysOverTheWall)
{
    // The sun low on the left, its lower rim behind the back wall.
    CVector3 toSun(-0.25f, 0.24f, 1.0f);
    toSun.Normalize();
    environment->SetSunDirection(CVector3(-toSun.x, -toSun.y, -toSun.z));
    environment->SetSunLightColor(CColor(1.0f, 0.9f, 0.7f, 1.0f));
    environment->SetSunLightIntensity(1.0f);
    environment->lightShaftsIntensity = 0.6f;
    const CVector3 sun = ComputeSunPosition(camera->GetWorldPosition(), environment->GetSunDirection(),
                                            camera->GetFarPlane());
    const CVector4 clip = camera->GetViewProjectionMatrix().TransformVector4(CVector4(sun.x, sun.y, sun.z, 1.0f));
    ASSERT_GT(clip.w, 0.0f);
    CSunPatchRaysFilter rays(rasterizer, ComputeSunScreenPosition(clip));
    ASSERT_TRUE(rays.IsPatchReady());
    ASSERT_TRUE(rays.Create());
    DrawRoom();
    rays.Run(renderer->GetTargetTexture(TARGET_FULL), renderer->GetBackBuffer(),
             renderer->GetTargetFrameBuffer(FRAME_HALF_1), renderer->GetTargetFrameBuffer(FRAME_HALF_2), nullptr,
             nullptr, nullptr, camera.get());
    ExpectGolden("PostSunRays");
}

TEST_F(PostFilterGlTest, MotionBlurAfterTheCameraStepsAside)
{
    // Last frame's matrices are the camera's own history: set up at the
    // origin, it now moves (not placed, which would forget where it was) and
    // is updated as a frame does.
    camera->MoveTo(CVector3(0.6f, 0.0f, 0.0f));
    camera->Update(1.0f / 30.0f);
    camera->Apply();
    DrawRoom();
    RunFilter(FILTER_MOTION_BLUR, false, true);
    ExpectGolden("PostMotionBlur");
}

TEST_F(PostFilterGlTest, DepthOfField)
{
    DrawRoom();
    RunFilter(FILTER_DEPTH_OF_FIELD, false, true);
    ExpectGolden("PostDepthOfField");
}

TEST_F(PostFilterGlTest, ColorGradingThroughATableAndTheNeutralTable)
{
    DrawRoom();
    RunFilter(FILTER_COPY, false, false);
    const std::vector<std::uint32_t> plain = ReadBack().pixels;

    auto* grading = static_cast<CColorGradingFilter*>(renderer->GetFilter(FILTER_COLOR_GRADING));
    const std::int32_t neutral = textures->Load("Textures/Engine/ColorGrading/ColorGradingDefault.tex");
    ASSERT_NE(neutral, -1);
    handles.push_back(neutral);
    grading->SetLUT(neutral);
    RunFilter(FILTER_COLOR_GRADING, false, false);
    const std::vector<std::uint32_t> graded = ReadBack().pixels;
    ASSERT_EQ(graded.size(), plain.size());
    int worst = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(static_cast<int>((plain[i] >> shift) & 0xFF) -
                                             static_cast<int>((graded[i] >> shift) & 0xFF)));
    EXPECT_LE(worst, 2);

    // A table of our own in the same layout: red and blue swapped, green halved.
    const std::int32_t swap = MakeTexture("SwapTable", 256, 16, [](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t r = (x % 16) * 17;
        const std::uint32_t g = y * 17 / 2;
        const std::uint32_t b = (x / 16) * 17;
        return 0xFF000000u | (b << 16) | (g << 8) | r;
    });
    grading->SetLUT(swap);
    RunFilter(FILTER_COLOR_GRADING, false, false);
    grading->ReleaseLUT();
    ExpectGolden("PostColorGrading");
}

TEST_F(PostFilterGlTest, FogOfWarOverTheMarkedPixels)
{
    // Seen cells in a ring around the room's middle, on a grid away from the origin.
    const std::int32_t visibility = MakeTexture("Visibility", 16, 16, [](std::uint32_t x, std::uint32_t y) {
        const bool seen = (x + y) % 3 != 0 && x < 12 && y < 12;
        return seen ? 0xFFFFFFFFu : 0xFF000000u;
    });
    environment->fogOfWarTexture = visibility;
    environment->fogOfWarMin = CVector2(-6.0f, -2.0f);
    environment->fogOfWarMax = CVector2(6.0f, 22.0f);
    environment->fogOfWarFraction = CVector2(0.75f, 0.75f);
    environment->fogOfWarOn = true;
    DrawRoom();
    // Through the chain: in place on FULL_RT, whose depth-stencil holds the
    // scene's marks (the back buffer's does not), then copied out.
    renderer->SetFogOfWar(1);
    renderer->ApplyPostFilters();
    environment->fogOfWarTexture = -1;
    ExpectGolden("PostFogOfWar");
}

TEST_F(PostFilterGlTest, HeatDistortion)
{
    environment->heatParams[0] = 1.0f;
    environment->heatParams[1] = 2.0f;
    environment->heatParams[2] = 20.0f;
    environment->heatParams[3] = 0.2f;
    environment->heatParams[4] = 1.0f;
    environment->heatScroll[0] = 0.1f;
    environment->heatScroll[1] = -0.05f;
    rasterizer->GetFrameStats().UpdateStats(0.5f);
    DrawRoom();
    RunFilter(FILTER_HEAT_DISTORTION, false, false);
    ExpectGolden("PostHeatDistortion");
}

TEST_F(PostFilterGlTest, Ascii)
{
    DrawRoom();
    RunFilter(FILTER_ASCII, false, false);
    ExpectGolden("PostAscii");
}

TEST_F(PostFilterGlTest, Retro)
{
    DrawRoom();
    RunFilter(FILTER_RETRO, false, false);
    ExpectGolden("PostRetro");
}
