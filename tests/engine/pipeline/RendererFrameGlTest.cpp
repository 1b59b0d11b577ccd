// The renderer's frame on llvmpipe from the render lists to the back
// buffer: a ray-cast room drawn by a fake renderable in list 1 (deferred:
// G-buffer, SSAO, ambient, albedo) or list 2 (forward, lit by itself), with
// linear fog, and a silhouette of its orange box from list 6, against golden
// images. After a deliberate change of what these draw, regenerate the
// goldens once with FJT_UPDATE_GOLDENS=1.

#include "engine/device/FrameBuffer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/SilhouetteBounds.h"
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
        // A silhouette box that runs off the screen's left and top edges.
        const std::string centreBox = "vec3(-2.5, -1.5, 7.0), vec3(-0.5, 0.3, 9.0)";
        std::string edgeShader = std::string("#define _SILHOUETTE\n") + PipelineTest::kRoomPixelShader;
        edgeShader.replace(edgeShader.find(centreBox), centreBox.size(), "vec3(-9.0, 0.5, 7.0), vec3(-3.0, 5.0, 9.0)");
        WritePack("Shaders/TestRoomEdgeSilhouette.ps", edgeShader);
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
        edgeOutline = std::make_unique<CRoomRenderable>(rasterizer, "Shaders/TestRoomEdgeSilhouette.ps",
                                                         CColor(0.2f, 0.9f, 1.0f, 1.0f));
        ASSERT_TRUE(room->IsReady() && forwardRoom->IsReady() && outline->IsReady() && edgeOutline->IsReady());
    }
    void TearDown() override
    {
        if (renderer) {
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        edgeOutline.reset();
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
            renderer->AddRenderElem(6, RenderListTest::MakeElem(frameOutline ? frameOutline : outline.get(), 9));
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        renderer->ApplyPostFilters();
        renderer->ResetFrame();
    }
    std::unique_ptr<CRoomRenderable> room;
    std::unique_ptr<CRoomRenderable> forwardRoom;
    std::unique_ptr<CRoomRenderable> outline;
    std::unique_ptr<CRoomRenderable> edgeOutline;
    // The frame's silhouette instead of the orange box's.
    CRoomRenderable* frameOutline = nullptr;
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

// The outline pass blurs and blends only around the silhouettes' screen
// bounds: with the box of what it draws known, the frame is the one drawn
// over the whole screen, for a box in the middle and for one that runs off
// the screen's left and top edges, on both paths.
TEST_F(RendererFrameGlTest, ASilhouetteWithItsBoxOutlinesAsOverTheWholeScreen)
{
    // The camera stands at the origin looking along z: view space is world space.
    // What earlier passes left in the half-size targets must not reach the outline.
    const auto soilHalfTargets = [this] {
        CFrameBuffer* saved = rasterizer->GetRenderTarget();
        for (std::uint32_t frame : {FRAME_HALF_1, FRAME_HALF_2}) {
            rasterizer->SetRenderTarget(renderer->GetTargetFrameBuffer(frame));
            rasterizer->Clear(CColor(1.0f, 0.0f, 1.0f, 1.0f), true, false, false);
        }
        rasterizer->SetRenderTarget(saved);
    };
    const struct {
        const char* name;
        CRoomRenderable* renderable;
        CBoundingBox box;
    } cases[] = {
        {"centre", outline.get(), CBoundingBox(CVector3(-2.5f, -1.5f, 7.0f), CVector3(-0.5f, 0.3f, 9.0f))},
        {"edges", edgeOutline.get(), CBoundingBox(CVector3(-9.0f, 0.5f, 7.0f), CVector3(-3.0f, 5.0f, 9.0f))},
    };
    for (bool forward : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (forward ? ", forward" : ", deferred"));
            frameOutline = c.renderable;
            // No box of its own: outlined over the whole screen.
            c.renderable->box = CBoundingBox();
            soilHalfTargets();
            DrawFrame(forward, false, true);
            const TestSupport::SImage whole = ReadBack();
            c.renderable->box = c.box;
            SRenderList list;
            list.Elements.push_back(RenderListTest::MakeElem(c.renderable, 9));
            const SScreenRect bounds =
                GetSilhouetteScreenBounds(list, camera->GetViewProjectionMatrix(), camera->GetWorldMatrix(), 256, 144);
            EXPECT_FALSE(bounds == (SScreenRect{0, 0, 144, 256}));
            EXPECT_FALSE(IsEmptyRect(bounds));
            soilHalfTargets();
            DrawFrame(forward, false, true);
            const TestSupport::SImage bounded = ReadBack();
            EXPECT_EQ(Differing(whole, bounded), 0u);
            EXPECT_TRUE(whole.pixels == bounded.pixels);
            c.renderable->box = CBoundingBox();
            frameOutline = nullptr;
        }
    }
}
