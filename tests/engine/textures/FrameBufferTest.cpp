/*
 * Checks how frame buffers collect render targets and how the rasterizer binds them on the device.
 * SetTargets takes four colour handles and one depth handle, with -1 for an empty slot, settles
 * one common size and holds a reference on each texture it stores. The tests read texture
 * reference counts to follow that ownership from creation to release, and search the recorded
 * device calls to see what was bound and in what order.
 */
#include "engine/device/FrameBuffer.h"
#include "tests/engine/textures/TexturesTestUtil.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class FrameBufferTest : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so tests may rely on textures
        // and rasterizer being there.
        ASSERT_TRUE(Start(false));
    }
    std::int32_t Target(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t format = 6,
                        std::uint32_t usage = kTextureRenderTarget)
    {
        const std::int32_t handle = textures->CreateTexture(name, width, height, format, usage);
        EXPECT_NE(handle, -1) << name;
        return handle;
    }
    std::int32_t References(std::int32_t handle) { return Texture(handle)->GetRefCount(); }
};

} // namespace

TEST_F(FrameBufferTest, TargetsShareOneSizeAndHoldReferences)
{
    const std::int32_t colour = Target("Colour", 1280, 720);
    const std::int32_t depth = Target("Depth", 1280, 720, 8);
    {
        // Adopt takes over the reference the new object starts with instead of adding one, so
        // leaving the block destroys the frame buffer and gives both textures back.
        CSharedRef<CFrameBuffer> frame = CSharedRef<CFrameBuffer>::Adopt(new CFrameBuffer(rasterizer));
        ASSERT_TRUE(frame->SetTargets(colour, -1, -1, -1, depth));
        EXPECT_EQ(frame->GetWidth(), 1280u);
        EXPECT_EQ(frame->GetHeight(), 720u);
        EXPECT_EQ(frame->GetColorTarget(0), colour);
        EXPECT_EQ(frame->GetColorTarget(1), -1);
        EXPECT_EQ(frame->GetDepthTarget(), depth);
        EXPECT_EQ(References(colour), 2);
        EXPECT_EQ(References(depth), 2);
    }
    EXPECT_EQ(References(colour), 1);
    EXPECT_EQ(References(depth), 1);

    const std::int32_t small = Target("Small", 640, 360);
    CFrameBuffer mixed(rasterizer);
    // The first target fixes the size at 1280 x 720; the 640 x 360 one is refused without keeping
    // a reference on it.
    EXPECT_FALSE(mixed.SetTargets(colour, small, -1, -1, depth));
    // What was stored before the failure stays held until the frame buffer goes.
    EXPECT_EQ(References(colour), 2);
    EXPECT_EQ(References(small), 1);
    mixed.ReleaseTargets();
    EXPECT_EQ(References(colour), 1);
    EXPECT_EQ(mixed.GetWidth(), 0u);
}

TEST_F(FrameBufferTest, DepthAloneIsValidAndTheSameTextureMayServeTwice)
{
    const std::int32_t depth = Target("DepthOnly", 512, 256, 7);
    CFrameBuffer alone(rasterizer);
    ASSERT_TRUE(alone.SetTargets(-1, -1, -1, -1, depth));
    EXPECT_EQ(alone.GetWidth(), 512u);
    EXPECT_EQ(alone.GetHeight(), 256u);

    const std::int32_t shadow = Target("ShadowMap", 1024, 1024, 8, kTextureRenderTarget | kTextureDepthColorSurface);
    CFrameBuffer twice(rasterizer);
    ASSERT_TRUE(twice.SetTargets(shadow, -1, -1, -1, shadow));
    // One reference from creation plus one for each slot: the texture is counted for colour and
    // again for depth.
    EXPECT_EQ(References(shadow), 3);
}

TEST_F(FrameBufferTest, RefusesTargetsThatCannotBeDrawnInto)
{
    const std::int32_t cube = textures->CreateEmptyCubeTexture("CubeTarget", 64, 64, 6, kTextureRenderTarget);
    ASSERT_NE(cube, -1);
    const std::int32_t plain = Target("NotATarget", 64, 64, 6, kTextureDynamic);
    const std::int32_t colour = Target("ColourTarget", 64, 64);
    struct SCase {
        const char* what;
        std::int32_t targets[5];
    };
    const SCase cases[] = {
        {"nothing given", {-1, -1, -1, -1, -1}},
        {"a cube", {cube, -1, -1, -1, -1}},
        {"no render target", {-1, plain, -1, -1, -1}},
        {"a colour format as depth", {-1, -1, -1, -1, colour}},
        {"a handle nobody holds", {-1, -1, 4242, -1, -1}},
    };
    // A new frame buffer per case means nothing carries over; the closing count shows that the
    // refused depth target was not left with an extra reference.
    for (const SCase& c : cases) {
        CFrameBuffer frame(rasterizer);
        EXPECT_FALSE(frame.SetTargets(c.targets[0], c.targets[1], c.targets[2], c.targets[3], c.targets[4])) << c.what;
    }
    EXPECT_EQ(References(colour), 1);
}

TEST_F(FrameBufferTest, TheRasterizerBindsThroughTheManagers)
{
    const std::int32_t colour = Target("Bound", 256, 128);
    const std::int32_t depth = Target("BoundDepth", 256, 128, 8);
    const std::int32_t sampled = textures->CreateTexture("Sampled", 4, 4, 6, kTextureDynamic);
    ASSERT_NE(sampled, -1);
    textures->SetFilter(sampled, kFilterPoint, kFilterPoint);
    // The caller owns one reference to the returned frame buffer; binding adds a second, and the
    // Release at the end gives up the caller's own.
    CFrameBuffer* frame = rasterizer->CreateFrameBuffer(colour, -1, -1, -1, depth);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(rasterizer->CreateFrameBuffer(-1, -1, -1, -1, -1), nullptr);
    Recording().ClearCalls();

    rasterizer->SetTexture(2, sampled);
    EXPECT_EQ(References(sampled), 2);
    rasterizer->SetRenderTarget(frame);
    EXPECT_EQ(frame->GetRefCount(), 2);
    EXPECT_EQ(rasterizer->GetViewport().width, 256u);
    bool boundTexture = false, boundTarget = false, boundDepth = false;
    // Recorded arguments are device handles, not texture handles, so they are compared with the
    // ids the textures report. One matching call is enough, hence |=.
    for (const auto& call : Recording().GetCalls()) {
        boundTexture |= call.name == "SetTexture" && call.args.size() == 2 && call.args[0] == 2 &&
                        call.args[1] == static_cast<std::uint64_t>(Texture(sampled)->GetDeviceTexture());
        boundTarget |= call.name == "SetRenderTarget" && call.args.size() == 2 && call.args[0] == 0 &&
                       call.args[1] == static_cast<std::uint64_t>(Texture(colour)->GetColorSurface());
        boundDepth |= call.name == "SetDepthStencilSurface" && !call.args.empty() &&
                      call.args[0] == static_cast<std::uint64_t>(Texture(depth)->GetDepthSurface());
    }
    EXPECT_TRUE(boundTexture);
    EXPECT_TRUE(boundTarget);
    EXPECT_TRUE(boundDepth);

    // Unbinding comes before Release because the bindings hold references of their own; without it
    // the counts could not fall back to 1.
    rasterizer->SetTexture(2, -1);
    rasterizer->SetRenderTarget(nullptr);
    EXPECT_EQ(References(sampled), 1);
    EXPECT_EQ(frame->GetRefCount(), 1);
    frame->Release();
    EXPECT_EQ(References(colour), 1);
}

TEST_F(FrameBufferTest, TheNextSceneClearsTheBackBufferAfterASceneEndedOnATarget)
{
    const std::int32_t colour = Target("LeftBound", 256, 128);
    CFrameBuffer* frame = rasterizer->CreateFrameBuffer(colour, -1, -1, -1, -1);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(rasterizer->BeginScene());
    rasterizer->SetRenderTarget(frame);
    rasterizer->EndScene(); // forgets the frame buffer without telling the device
    Recording().ClearCalls();

    ASSERT_TRUE(rasterizer->BeginScene());
    // target0 follows the colour target bound when Clear arrives. It starts as all ones, so a
    // Clear without a bind before it fails the comparison.
    std::uint64_t target0 = ~0ull;
    bool clearedBackBuffer = false;
    for (const auto& call : Recording().GetCalls()) {
        if (call.name == "SetRenderTarget" && call.args.size() == 2 && call.args[0] == 0)
            target0 = call.args[1];
        // A later Clear overwrites the result, so the last one decides.
        if (call.name == "Clear")
            clearedBackBuffer = target0 == static_cast<std::uint64_t>(rasterizer->GetDefaultColorSurface());
    }
    EXPECT_TRUE(clearedBackBuffer);
    rasterizer->EndScene();
    frame->Release();
}
