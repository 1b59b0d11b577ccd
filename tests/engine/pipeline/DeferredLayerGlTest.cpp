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
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Engine;

namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;
constexpr int kTolerance = 3;
constexpr std::uint8_t kSceneStencil = 0x04;

// The room in view space (x right, y up, z ahead), one ray per pixel
// through the far-plane view ray; what no surface meets stays unmarked.
// With _QUARTER only the bottom-right quarter of the screen is drawn, as a
// flat wall.
const char* const kScenePixelShader = R"(
in vec2 v_uv;
in vec2 v_viewRay;

void Hit(float s, vec3 n, vec3 c, inout float best, inout vec3 normal, inout vec3 albedo)
{
    if (s > 0.0 && s < best) {
        best = s;
        normal = n;
        albedo = c;
    }
}

void Box(vec3 d, vec3 lo, vec3 hi, vec3 c, inout float best, inout vec3 normal, inout vec3 albedo)
{
    vec3 a = lo / d;
    vec3 b = hi / d;
    vec3 t0 = min(a, b);
    vec3 t1 = max(a, b);
    float enter = max(max(t0.x, t0.y), t0.z);
    float leave = min(min(t1.x, t1.y), t1.z);
    if (enter > 0.0 && enter < leave) {
        vec3 n = enter == t0.x ? vec3(-sign(d.x), 0.0, 0.0)
               : enter == t0.y ? vec3(0.0, -sign(d.y), 0.0) : vec3(0.0, 0.0, -sign(d.z));
        Hit(enter, n, c, best, normal, albedo);
    }
}

void main()
{
    float farDistance = pc[0].x;
    vec3 d = vec3(v_viewRay, farDistance);
    float best = 1.0;
    vec3 normal = vec3(0.0, 0.0, -1.0);
    vec3 albedo = vec3(0.0);
#ifdef _QUARTER
    if (v_uv.x < 0.5 || v_uv.y < 0.5)
        discard;
    Hit(12.0 / farDistance, vec3(0.0, 0.0, -1.0), vec3(0.6, 0.6, 0.8), best, normal, albedo);
#else
    if (d.y < 0.0)
        Hit(-1.5 / d.y, vec3(0.0, 1.0, 0.0), vec3(0.7, 0.7, 0.65), best, normal, albedo);
    float wall = 12.0 / farDistance;
    if (d.y * wall < 2.5)
        Hit(wall, vec3(0.0, 0.0, -1.0), vec3(0.55, 0.6, 0.8), best, normal, albedo);
    Box(d, vec3(-2.5, -1.5, 7.0), vec3(-0.5, 0.3, 9.0), vec3(0.9, 0.5, 0.2), best, normal, albedo);
    Box(d, vec3(1.0, -1.5, 10.6), vec3(2.6, -0.3, 11.9), vec3(0.3, 0.8, 0.4), best, normal, albedo);
#endif
    if (best >= 1.0)
        discard;
    GBUFFER_ALBEDO = vec4(albedo, 1.0);
    GBUFFER_MATERIAL = vec4(0.0, 0.0, 0.5, 0.5);
    GBUFFER_NORMAL = vec4(EncodeNormal(normal), 0.0, 0.0);
    GBUFFER_DEPTH = vec4(best, 0.0, 0.0, 0.0);
}
)";

class DeferredLayerGlTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        factory = PipelineTest::MakeGlSystem;
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(kWidth, kHeight)) << "no GL 3.3 context on EGL surfaceless";
        WritePack("Shaders/TestRoom.ps", kScenePixelShader);
        WritePack("Shaders/TestQuarter.ps", std::string("#define _QUARTER\n") + kScenePixelShader);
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
        rasterizer->SetStencilWriteMask(0x7C);
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        rasterizer->SetPSConstant(0, camera->GetFarPlane(), 0.0f, 0.0f, 0.0f);
        rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(), camera->GetFarPlane());
        rasterizer->SetStencilEnable(false);
        rasterizer->SetStencilWriteMask(0xFF);
        gbuffer->RestoreTarget();
        rasterizer->SetVertexShader(-1);
        rasterizer->SetPixelShader(-1);
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
        rasterizer->GetPixelShaderManager()->Release(pixelShader);
    }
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
    CDeferredSSAO ssao(rasterizer);
    CDeferredAmbient ambient(rasterizer);
    CDeferredApplyAlbedo albedo(rasterizer);
    CDeferredFog fog(rasterizer);
    ASSERT_TRUE(ssao.Init(2, kWidth, kHeight));
    ASSERT_TRUE(ambient.Init(2, kWidth, kHeight));
    ASSERT_TRUE(albedo.Init(2, kWidth, kHeight));
    ASSERT_TRUE(fog.Init(3, kWidth, kHeight));
    Environment().ambientColor = CColor(0.9f, 0.85f, 0.8f, 1.0f);
    Environment().fogColor = CColor(0.5f, 0.55f, 0.6f, 1.0f);
    Environment().fogParams[0] = 4.0f;
    Environment().fogParams[1] = 20.0f;
    Environment().fogParams[2] = 0.0f;
    Environment().fogParams[3] = 0.8f;

    for (const char* name : {"DeferredRoom", "DeferredRoomLinearFog"}) {
        SCOPED_TRACE(name);
        const bool fogged = std::string(name) == "DeferredRoomLinearFog";
        DrawRoom("Shaders/TestRoom.ps");
        rasterizer->SetRenderTarget(fullFrame);
        gbuffer->DownSample();
        lights->Bind();
        ssao.Run(gbuffer.get(), lights.get(), camera.get(), nullptr, temp, half);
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
    for (std::uint32_t y = h / 2; y < h; ++y)
        for (std::uint32_t x = w / 2; x < w; ++x)
            if (PipelineTest::Channel(result[y * w + x], PipelineTest::kRed) < 0.9f)
                ++stale;
    EXPECT_EQ(stale, 0u);
}
