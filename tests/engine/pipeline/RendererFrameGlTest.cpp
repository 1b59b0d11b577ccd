// The renderer's frame on llvmpipe from the render lists to the back
// buffer: a ray-cast room drawn by a fake renderable in list 1 (deferred:
// G-buffer, SSAO, ambient, albedo) or list 2 (forward, lit by itself), with
// linear fog, and a silhouette of its orange box from list 6, against golden
// images. After a deliberate change of what these draw, regenerate the
// goldens once with FJT_UPDATE_GOLDENS=1.

#include "engine/device/FrameBuffer.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"
#include "tests/engine/pipeline/TestRoom.h"
#include "tests/support/Png.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;
constexpr int kTolerance = 3;
constexpr std::uint8_t kSceneStencil = 0x04;

// Draws the room shader over the whole target, marking the scene's stencil
// bits as a model does when it begins drawing (but not as a silhouette).
class CRoomRenderable : public RenderListTest::CFakeRenderable {
public:
    CRoomRenderable(CRasterizer* rasterizer, const char* pixelShader, const CColor& color)
        : CFakeRenderable("room", nullptr), rasterizer(rasterizer), color(color)
    {
        vertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/DeferredCompose.vs", 0);
        this->pixelShader = rasterizer->GetPixelShaderManager()->Acquire(pixelShader, 0);
    }
    ~CRoomRenderable() override
    {
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
        rasterizer->GetPixelShaderManager()->Release(pixelShader);
    }
    bool IsReady() const { return vertexShader != -1 && pixelShader != -1; }

    void BeginRender(std::uint32_t, const CMatrix44&, bool, bool silhouette, std::int32_t) override
    {
        if (!silhouette)
            rasterizer->SetStencilRef(kSceneStencil);
    }
    void Render(std::uint32_t, std::uint32_t) override
    {
        CCamera* camera = GetActiveCamera();
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        rasterizer->SetPSConstant(0, camera->GetFarPlane(), 0.0f, 0.0f, 0.0f);
        rasterizer->SetPSConstant(1, color.r, color.g, color.b, color.a);
        rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(), camera->GetFarPlane());
    }

private:
    CRasterizer* rasterizer;
    CColor color;
    std::int32_t vertexShader = -1;
    std::int32_t pixelShader = -1;
};

class RendererFrameGlTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        factory = PipelineTest::MakeGlSystem;
        CPipelineFixture::SetUp();
        keepRenderer = true;
        WritePack("Shaders/TestRoom.ps", PipelineTest::kRoomPixelShader);
        WritePack("Shaders/TestRoomForward.ps", std::string("#define _FORWARD\n") + PipelineTest::kRoomPixelShader);
        WritePack("Shaders/TestRoomSilhouette.ps",
                  std::string("#define _SILHOUETTE\n") + PipelineTest::kRoomPixelShader);
        ASSERT_TRUE(Start(kWidth, kHeight)) << "no GL 3.3 context on EGL surfaceless";
        renderer = rasterizer->GetRenderer();
        ASSERT_NE(renderer, nullptr);
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 2;
        ASSERT_TRUE(renderer->Init(settings));
        rasterizer->GetLightManager()->SetLightQuality(1);
        renderer->SetRenderListMaterials(&materials);
        CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        // The room over the clear colour, without the sky.
        environment.SetSkyBoxEnabled(false);
        environment.ambientColor = CColor(0.9f, 0.85f, 0.8f, 1.0f);
        environment.fogColor = CColor(0.5f, 0.55f, 0.6f, 1.0f);
        environment.fogParams[0] = 4.0f;
        environment.fogParams[1] = 20.0f;
        environment.fogParams[2] = 0.0f;
        environment.fogParams[3] = 0.8f;
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(50.0f);
        camera->Update(1.0f / 30.0f);
        camera->Apply();
        room = std::make_unique<CRoomRenderable>(rasterizer, "Shaders/TestRoom.ps", CColor(1, 1, 1, 1));
        forwardRoom = std::make_unique<CRoomRenderable>(rasterizer, "Shaders/TestRoomForward.ps",
                                                         environment.ambientColor);
        outline = std::make_unique<CRoomRenderable>(rasterizer, "Shaders/TestRoomSilhouette.ps",
                                                     CColor(1.0f, 0.9f, 0.1f, 1.0f));
        ASSERT_TRUE(room->IsReady() && forwardRoom->IsReady() && outline->IsReady());
    }
    void TearDown() override
    {
        if (renderer) {
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        outline.reset();
        forwardRoom.reset();
        room.reset();
        camera.reset();
        CPipelineFixture::TearDown();
    }

    // One frame as the application's render step draws it, read from the back buffer.
    void DrawFrame(bool forward, bool fog, bool silhouette)
    {
        renderer->SetForwardPath(forward ? 1 : 0);
        rasterizer->GetEnvironmentManager()->fogType = fog ? 1 : 0;
        renderer->AddRenderElem(forward ? 2 : 1, RenderListTest::MakeElem(forward ? forwardRoom.get() : room.get(), 1));
        if (silhouette)
            renderer->AddRenderElem(6, RenderListTest::MakeElem(outline.get(), 9));
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        renderer->ApplyPostFilters();
        renderer->ResetFrame();
    }
    void ExpectGolden(const char* name)
    {
        TestSupport::SImage picture;
        picture.width = kWidth;
        picture.height = kHeight;
        picture.pixels.resize(std::size_t(kWidth) * kHeight);
        const Gfx::SRect rect{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)};
        rasterizer->UnbindAll();
        ASSERT_TRUE(rasterizer->GetDevice()->ReadSurface(rasterizer->GetDefaultColorSurface(), rect,
                                                         picture.pixels.data(), kWidth * 4));
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/pipeline/golden/" + name + ".png";
        std::string report;
        EXPECT_TRUE(TestSupport::MatchesGolden(picture, path, kTolerance, &report)) << name << ": " << report;
    }

    CRenderer* renderer = nullptr;
    std::unique_ptr<CCamera> camera;
    std::unique_ptr<CRoomRenderable> room;
    std::unique_ptr<CRoomRenderable> forwardRoom;
    std::unique_ptr<CRoomRenderable> outline;
    RenderListTest::CallLog materialLog;
    RenderListTest::CRecordingMaterials materials{&materialLog};
};

} // namespace

TEST_F(RendererFrameGlTest, DeferredRoomReachesTheBackBuffer)
{
    DrawFrame(false, false, false);
    ExpectGolden("FrameDeferredRoom");
}

TEST_F(RendererFrameGlTest, DeferredRoomWithLinearFogAndASilhouette)
{
    DrawFrame(false, true, true);
    ExpectGolden("FrameDeferredRoomFogSilhouette");
}

TEST_F(RendererFrameGlTest, ForwardRoomWithASilhouette)
{
    DrawFrame(true, false, true);
    ExpectGolden("FrameForwardRoomSilhouette");
}

// Forward geometry writes no normals or velocity: what a deferred frame left
// in the G-buffer must not reach the forward frame's edge smoothing, which
// then sees the same image as in a fresh process.
TEST_F(RendererFrameGlTest, ForwardRoomAfterADeferredFrame)
{
    DrawFrame(false, false, false);
    DrawFrame(true, false, true);
    ExpectGolden("FrameForwardRoomSilhouette");
}
