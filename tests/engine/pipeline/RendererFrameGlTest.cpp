// The renderer's frame on llvmpipe from the render lists to the back
// buffer: a ray-cast room drawn by a fake renderable in list 1 (deferred:
// G-buffer, SSAO, ambient, albedo) or list 2 (forward, lit by itself), with
// linear fog, and a silhouette of its orange box from list 6, against golden
// images. After a deliberate change of what these draw, regenerate the
// goldens once with FJT_UPDATE_GOLDENS=1.

#include "engine/device/FrameBuffer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "tests/engine/pipeline/FrameGlFixture.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"
#include "tests/engine/pipeline/TestRoom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Engine;
using PipelineTest::CRoomRenderable;

namespace {

class RendererFrameGlTest : public PipelineTest::CFrameGlFixture {
protected:
    void SetUp() override
    {
        CFrameGlFixture::SetUp();
        goldenFolder = "tests/engine/pipeline/golden";
        WritePack("Shaders/TestRoom.ps", PipelineTest::kRoomPixelShader);
        WritePack("Shaders/TestRoomForward.ps", std::string("#define _FORWARD\n") + PipelineTest::kRoomPixelShader);
        WritePack("Shaders/TestRoomSilhouette.ps",
                  std::string("#define _SILHOUETTE\n") + PipelineTest::kRoomPixelShader);
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 2;
        ASSERT_NO_FATAL_FAILURE(StartRenderer(256, 144, settings));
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
        MakeCamera(50.0f);
        room = std::make_unique<CRoomRenderable>(rasterizer);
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
        CFrameGlFixture::TearDown();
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
