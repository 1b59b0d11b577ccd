// The light pre-pass buffer on the recording device: targets by light
// quality, the binding around the light pass, and quality changes that fail.

#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

// Drives CLightPrePassBuffer through Init, SetQuality, Bind and Unbind on a 64 by 32 rasterizer
// and checks each step from outside: targets are looked up by name in the texture manager, and
// clears are counted in the recorded calls. The fixture makes a fresh buffer for each test without
// calling Init, so the tests choose the first level themselves. Failures are provoked by occupying
// the second target's name, which only level 3 needs, and undone by releasing that texture.
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;

class LightPrePassBufferTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(kWidth, kHeight));
        buffer = std::make_unique<CLightPrePassBuffer>(rasterizer);
    }
    void TearDown() override
    {
        // The buffer goes first, because the base TearDown destroys the rasterizer and texture
        // manager it was built on.
        buffer.reset();
        CPipelineFixture::TearDown();
    }
    std::uint32_t Format(std::int32_t handle)
    {
        const CTexture* texture = textures->GetResource(handle);
        // Gives 0 when the manager returns no texture for the handle, so a missing target is
        // compared as 0 instead of dereferenced as null.
        return texture ? texture->GetFormat() : 0;
    }
    // A texture under the second target's name that no frame buffer takes,
    // so that building quality 3 fails until it goes.
    std::int32_t BlockSecondTarget()
    {
        const std::int32_t handle =
            textures->CreateTexture("LIGHT_PRE_PASS_2_RT", kWidth, kHeight, TEXFMT_A16B16G16R16F, kTextureDynamic);
        // A function that returns a value can't use ASSERT, hence EXPECT. The handle isn't in the
        // fixture's handles list, so the caller has to release it.
        EXPECT_NE(handle, -1);
        return handle;
    }

    std::unique_ptr<CLightPrePassBuffer> buffer;
};

} // namespace

TEST_F(LightPrePassBufferTest, TargetsByLightQuality)
{
    // The level reads 3 before anything is built, so GetQuality alone doesn't tell whether targets
    // exist.
    EXPECT_EQ(buffer->GetQuality(), 3u);
    EXPECT_FALSE(buffer->IsInitialised());
    const struct {
        std::uint32_t quality;
        std::uint32_t format;
        bool second;
    } cases[] = {
        {0, TEXFMT_A8R8G8B8, false},
        {1, TEXFMT_A8R8G8B8, false},
        {2, TEXFMT_A16B16G16R16F, false},
        {3, TEXFMT_A16B16G16R16F, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        // Init runs again on the same buffer with no Shutdown between, so each level has to
        // replace the targets of the one before under the same names. From level 1 to 2 the first
        // target's format must change from 8 to 16 bits per channel.
        ASSERT_TRUE(buffer->Init(c.quality, -1));
        EXPECT_TRUE(buffer->IsInitialised());
        EXPECT_EQ(buffer->GetQuality(), c.quality);
        const std::int32_t first = buffer->GetFirstTarget();
        EXPECT_EQ(textures->Find("LIGHT_PRE_PASS_1_RT"), first);
        EXPECT_EQ(Format(first), c.format);
        EXPECT_EQ(textures->GetTextureSize(first), std::make_pair(kWidth, kHeight));
        ASSERT_NE(buffer->GetSingleFrameBuffer(), nullptr);
        EXPECT_EQ(buffer->GetSingleFrameBuffer()->GetColorTarget(0), first);
        EXPECT_EQ(buffer->GetSingleFrameBuffer()->GetDepthTarget(), -1);
        if (c.second) {
            EXPECT_EQ(Format(buffer->GetSecondTarget()), c.format);
            ASSERT_NE(buffer->GetDualFrameBuffer(), nullptr);
            EXPECT_EQ(buffer->GetDualFrameBuffer()->GetColorTarget(0), first);
            EXPECT_EQ(buffer->GetDualFrameBuffer()->GetColorTarget(1), buffer->GetSecondTarget());
        } else {
            EXPECT_EQ(buffer->GetSecondTarget(), -1);
            EXPECT_EQ(buffer->GetDualFrameBuffer(), nullptr);
            EXPECT_EQ(textures->Find("LIGHT_PRE_PASS_2_RT"), -1);
        }
    }
    buffer->Shutdown();
    EXPECT_FALSE(buffer->IsInitialised());
    EXPECT_EQ(textures->Find("LIGHT_PRE_PASS_1_RT"), -1);
}

TEST_F(LightPrePassBufferTest, TheCurrentQualityRebuildsNothing)
{
    ASSERT_TRUE(buffer->Init(2, -1));
    const std::int32_t first = buffer->GetFirstTarget();
    Recording().ClearCalls();
    EXPECT_TRUE(buffer->SetQuality(2, -1));
    EXPECT_EQ(Recording().Count("CreateTexture"), 0u);
    EXPECT_EQ(buffer->GetFirstTarget(), first);

    EXPECT_TRUE(buffer->SetQuality(0, -1));
    EXPECT_EQ(buffer->GetQuality(), 0u);
    EXPECT_EQ(Format(buffer->GetFirstTarget()), static_cast<std::uint32_t>(TEXFMT_A8R8G8B8));
}

TEST_F(LightPrePassBufferTest, AFailedQualityChangeIsTriedAgain)
{
    ASSERT_TRUE(buffer->Init(1, -1));
    const std::int32_t blocker = BlockSecondTarget();
    EXPECT_FALSE(buffer->SetQuality(3, -1));
    // A failed change keeps the last level that was built as the reported quality, 1 here,
    // although 3 was asked for.
    EXPECT_EQ(buffer->GetQuality(), 1u);
    // The same level again must rebuild, not report the missing targets as fine.
    EXPECT_FALSE(buffer->SetQuality(3, -1));
    EXPECT_EQ(buffer->GetQuality(), 1u);
    textures->Release(blocker);
    EXPECT_TRUE(buffer->SetQuality(3, -1));
    EXPECT_EQ(buffer->GetQuality(), 3u);
    EXPECT_NE(buffer->GetDualFrameBuffer(), nullptr);
}

TEST_F(LightPrePassBufferTest, TheOldLevelIsRebuiltAfterAFailedChange)
{
    ASSERT_TRUE(buffer->Init(1, -1));
    const std::int32_t blocker = BlockSecondTarget();
    EXPECT_FALSE(buffer->SetQuality(3, -1));
    textures->Release(blocker);
    // The failed change released the level-1 target and left one of level 3:
    // going back builds level 1 again.
    EXPECT_TRUE(buffer->SetQuality(1, -1));
    // GetQuality still reads 1 after the failure, so comparing level numbers alone would return
    // true without building anything. The 8-bit format proves that the level 3 leftover was
    // replaced.
    ASSERT_NE(buffer->GetSingleFrameBuffer(), nullptr);
    EXPECT_EQ(Format(buffer->GetFirstTarget()), static_cast<std::uint32_t>(TEXFMT_A8R8G8B8));
    EXPECT_EQ(buffer->GetSecondTarget(), -1);
}

TEST_F(LightPrePassBufferTest, BindClearsColourOnlyAndUnbindGivesTheTargetBack)
{
    CFrameBuffer* outer = FrameBuffer(Target("Outer", kWidth, kHeight));
    for (std::uint32_t quality : {1u, 3u}) {
        SCOPED_TRACE(quality);
        ASSERT_TRUE(buffer->Init(quality, -1));
        CFrameBuffer* expected = quality == 3 ? buffer->GetDualFrameBuffer() : buffer->GetSingleFrameBuffer();
        // Unbind must put back a null render target as well as a real one. The cast gives both
        // list entries the same type, which the range-for needs to deduce it.
        for (CFrameBuffer* before : {outer, static_cast<CFrameBuffer*>(nullptr)}) {
            rasterizer->SetRenderTarget(before);
            Recording().ClearCalls();
            buffer->Bind();
            EXPECT_EQ(rasterizer->GetRenderTarget(), expected);
            const auto calls = Recording().GetCalls();
            std::size_t clears = 0;
            for (const Gfx::SRecordedCall& call : calls) {
                if (call.name != "Clear")
                    continue;
                ++clears;
                // Compared for equality, not tested as a bit, so a depth or stencil flag added to
                // the clear would fail.
                EXPECT_EQ(call.args[0], static_cast<std::uint64_t>(Gfx::kClearTarget));
                EXPECT_EQ(call.args[1], 0u);
            }
            EXPECT_EQ(clears, 1u);
            buffer->BeginLights();
            buffer->EndLights();
            buffer->Unbind();
            EXPECT_EQ(rasterizer->GetRenderTarget(), before);
        }
    }
}

TEST_F(LightPrePassBufferTest, WithoutTargetsNothingIsBoundOrCleared)
{
    CFrameBuffer* outer = FrameBuffer(Target("Outer", kWidth, kHeight));
    const std::int32_t blocker = BlockSecondTarget();
    EXPECT_FALSE(buffer->Init(3, -1));
    rasterizer->SetRenderTarget(outer);
    Recording().ClearCalls();
    buffer->Bind();
    buffer->Unbind();
    EXPECT_EQ(Recording().Count("Clear"), 0u);
    // Bind had no frame buffer to set, so Unbind must not put back a target that was never saved.
    EXPECT_EQ(rasterizer->GetRenderTarget(), outer);
    textures->Release(blocker);
}
