// The state cache inside the rasterizer: its buffers join the rasterizer's
// lists for device resets, and target resets go through its viewport.

#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerContext.h"
#include "platform/MessageBox.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/StateCacheTable.h"

#include "tests/support/MaterialShaders.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace Gfx = Platform::Gfx;

// Passed to SetSystemFactory as a plain function pointer. Device() relies on it for its cast.
Gfx::ISystem* MakeRecordingSystem()
{
    return new Gfx::CRecordingSystem();
}

class RasterizerJoinTest : public ::testing::Test {
protected:
    // The factory has to be in place before the rasterizer is created and initialised, or Device()
    // would cast some other device type.
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        // The material types find their sources in the built content.
        ASSERT_TRUE(TestSupport::MountBuiltContent());
        Gfx::SetSystemFactory(MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Raster().Init(settings));
    }
    // Undoes SetUp backwards: the rasterizer goes first, while the factory and the mounted content
    // are still there.
    void TearDown() override
    {
        Engine::DestroyRasterizer();
        Gfx::SetSystemFactory(nullptr);
        TestSupport::UnmountBuiltContent();
    }
    Engine::CRasterizer& Raster() { return *Engine::GetRasterizer(); }
    // The cast is unchecked and holds only because SetUp installed the recording system.
    Gfx::CRecordingDevice& Device() { return *static_cast<Gfx::CRecordingDevice*>(Raster().GetDevice()); }

    TestSupport::CHeadlessWindow window;
};

TEST_F(RasterizerJoinTest, DynamicBuffersComeBackEmptyAfterALoss)
{
    Engine::CVertexBuffer* ring = Raster().CreateVertexBufferForFormat(0x182, 3);
    // The fence is alive across the loss too, so recovery has to cope with it as well as with the
    // buffer.
    Engine::CFence* fence = Raster().CreateFence();
    ASSERT_TRUE(ring && fence);
    // Kept to tell a newly made device buffer from the old one.
    const Gfx::BufferId before = ring->GetDeviceBuffer();

    // The loss happens outside a scene. One whole frame must then be enough to recover, with
    // Present succeeding at its end.
    Device().ForceLost();
    ASSERT_TRUE(Raster().BeginScene());
    Raster().EndScene();
    EXPECT_TRUE(Raster().Present());
    EXPECT_FALSE(Raster().IsDeviceLost());
    EXPECT_NE(ring->GetDeviceBuffer(), Gfx::BufferId::None);
    EXPECT_NE(ring->GetDeviceBuffer(), before);
    EXPECT_EQ(ring->GetSize(), 96u);
    // The buffer is reference counted and the fence is deleted directly, both before TearDown
    // destroys the rasterizer.
    ring->Release();
    delete fence;
}

TEST_F(RasterizerJoinTest, TargetResetsUseTheRasterizersViewportAndScreen)
{
    ASSERT_TRUE(Raster().BeginScene());
    Raster().PushViewport(Engine::SViewport{0, 0, 64, 32, 0.0f, 1.0f, 0});
    EXPECT_EQ(Raster().GetTargetWidth(), 64u);
    // Pushing a viewport leaves the pixel projection stale, and asking for the screen projection
    // brings it up to date.
    EXPECT_FALSE(Raster().IsPixelProjectionValid());
    Raster().GetScreenProjection();
    EXPECT_TRUE(Raster().IsPixelProjectionValid());
    // The address is made up and serves only as a key into the resource table, so nothing may
    // dereference it.
    auto* frameBuffer = reinterpret_cast<Engine::CFrameBuffer*>(0x10);
    TestSupport::CStateCacheTable resources;
    resources.AddFrameBuffer(frameBuffer, {});
    Raster().SetResources(&resources);
    Raster().SetRenderTarget(frameBuffer);
    // Going back to no frame buffer must replace the pushed 64x32 viewport with the full 1280x720
    // screen.
    Raster().SetRenderTarget(nullptr);
    EXPECT_EQ(Raster().GetViewport().width, 1280u);
    // The rectangle holds the bottom edge before the right one, hence 720 before 1280.
    EXPECT_EQ(Raster().GetScissorRect(), (Engine::SScissorRect{0, 0, 720, 1280}));
    EXPECT_FALSE(Raster().IsPixelProjectionValid());
    Raster().EndScene();
    // The table is a local object, so the rasterizer must let go of it before the test returns.
    Raster().SetResources(nullptr);
    EXPECT_EQ(resources.GetFrameBufferRefs(frameBuffer), 0);
}

TEST_F(RasterizerJoinTest, AContextThatCannotBecomeCurrentSaysSo)
{
    std::unique_ptr<Engine::CRasterizerContext> working(Raster().CreateContext());
    ASSERT_TRUE(working && working->IsShared());
    working->OnThreadStart();
    EXPECT_TRUE(working->IsCurrent());
    working->OnThreadEnd();
    EXPECT_FALSE(working->IsCurrent());

    // Creating the context still succeeds after this. The failure shows only when the thread start
    // tries to make it current.
    Device().SetFailLoaderContexts(true);
    std::unique_ptr<Engine::CRasterizerContext> failing(Raster().CreateContext());
    ASSERT_TRUE(failing && failing->IsShared());
    testing::internal::CaptureStderr();
    failing->OnThreadStart();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(failing->IsCurrent());
    EXPECT_NE(report.find("cannot be made current"), std::string::npos) << report;
    // Ending the thread has to be possible even though its start failed.
    failing->OnThreadEnd();
}

} // namespace
