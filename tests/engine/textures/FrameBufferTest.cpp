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
        ASSERT_TRUE(textures->Init(false));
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
        CSharedRef<CFrameBuffer> frame = CSharedRef<CFrameBuffer>::Adopt(new CFrameBuffer(rasterizer.get()));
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
    CFrameBuffer mixed(rasterizer.get());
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
    CFrameBuffer alone(rasterizer.get());
    ASSERT_TRUE(alone.SetTargets(-1, -1, -1, -1, depth));
    EXPECT_EQ(alone.GetWidth(), 512u);
    EXPECT_EQ(alone.GetHeight(), 256u);

    const std::int32_t shadow = Target("ShadowMap", 1024, 1024, 8, kTextureRenderTarget | kTextureDepthColorSurface);
    CFrameBuffer twice(rasterizer.get());
    ASSERT_TRUE(twice.SetTargets(shadow, -1, -1, -1, shadow));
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
    for (const SCase& c : cases) {
        CFrameBuffer frame(rasterizer.get());
        EXPECT_FALSE(frame.SetTargets(c.targets[0], c.targets[1], c.targets[2], c.targets[3], c.targets[4])) << c.what;
    }
    EXPECT_EQ(References(colour), 1);
}
