// The player's frames on llvmpipe: a staged texture written through its copy
// alone is made and uploaded by Render on the main thread, and the 2D pass
// draws the picture's part of it fitted to the screen.

#include "core/ByteRingBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/resources/TextureManager.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/support/GlDevice.h"
#include "video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 128;
constexpr std::uint32_t kHeight = 64;

class VideoPlayerGl : public Draw2DTest::CDraw2DFixture {
protected:
    void SetUp() override
    {
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        CDraw2DFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
    }

    // Fills the staged texture through its copy: each row's pixels from the colour of (x, y).
    template <typename Colour>
    void Write(std::int32_t texture, std::uint32_t width, std::uint32_t height, Colour colour)
    {
        std::uint32_t pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(textures->LockTexture(texture, pitch));
        ASSERT_NE(bits, nullptr);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t argb = colour(x, y);
                std::uint8_t* p = bits + y * pitch + x * 4;
                p[0] = static_cast<std::uint8_t>(argb);
                p[1] = static_cast<std::uint8_t>(argb >> 8);
                p[2] = static_cast<std::uint8_t>(argb >> 16);
                p[3] = static_cast<std::uint8_t>(argb >> 24);
            }
        textures->UnlockTexture(texture);
    }

    std::vector<std::uint32_t> DrawFrame(Video::CVideoPlayer& player)
    {
        rasterizer->SetClearColor(CColor(0.2f, 0.6f, 0.2f, 1.0f));
        EXPECT_TRUE(rasterizer->BeginScene());
        rasterizer->BeginFrame();
        player.Update(0.016f);
        player.Render(1.0f);
        primitives->Render();
        rasterizer->EndFrame();
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(TestSupport::ReadBackBuffer(*device, kWidth, kHeight, pixels));
        rasterizer->EndScene();
        primitives->EndFrame();
        return pixels;
    }
};

TEST_F(VideoPlayerGl, AStagedFrameIsUploadedOnTheMainThreadAndDrawnFittedWithItsPictureOffset)
{
    // 16 x 16 frame; the picture is its middle 16 x 8 rows (4..11): red left, blue right.
    const std::int32_t texture =
        textures->CreateTexture("Film_0", 16, 16, 6, Engine::kTextureDynamic | Engine::kTextureStaged, 2);
    ASSERT_NE(texture, -1);
    textures->SetFilter(texture, 0, 0);
    Write(texture, 16, 16, [](std::uint32_t x, std::uint32_t y) {
        if (y < 4 || y >= 12)
            return 0xFFFFFFFFu; // the border: never shown
        return x < 8 ? 0xFFFF0000u : 0xFF0000FFu;
    });
    EXPECT_EQ(textures->GetResource(texture)->GetDeviceTexture(), Gfx::TextureId::None);

    Video::CVideoPlayer player;
    ASSERT_TRUE(player.OpenRingsOnly());
    SVideoPicture picture;
    picture.offsetU = 0.0f;
    picture.offsetV = 4.0f / 16.0f;
    picture.scaleU = 1.0f;
    picture.scaleV = 8.0f / 16.0f;
    picture.width = 16;
    picture.height = 8;
    std::uint8_t bytes[SVideoPicture::kBytes];
    picture.Write(bytes);
    ASSERT_TRUE(player.GetEventRing()->Write(VIDEO_EVENT_PICTURE, bytes, sizeof(bytes)));
    ASSERT_TRUE(Video::WriteInt(*player.GetEventRing(), VIDEO_EVENT_FRAME, texture));
    player.Play(false);

    // 2:1 on a 2:1 screen: the whole screen.
    std::vector<std::uint32_t> pixels = DrawFrame(player);
    auto at = [&pixels](std::uint32_t x, std::uint32_t y) { return pixels[y * kWidth + x] & 0x00FFFFFFu; };
    EXPECT_EQ(at(16, 4), 0xFF0000u);
    EXPECT_EQ(at(16, 60), 0xFF0000u);
    EXPECT_EQ(at(112, 32), 0x0000FFu);
    EXPECT_NE(textures->GetResource(texture)->GetDeviceTexture(), Gfx::TextureId::None);

    // New bytes through the copy reach the screen with the next frame.
    Write(texture, 16, 16, [](std::uint32_t, std::uint32_t) { return 0xFF00FF00u; });
    pixels = DrawFrame(player);
    EXPECT_EQ(at(16, 32), 0x00FF00u);
    EXPECT_EQ(at(112, 32), 0x00FF00u);

    // Stopped: nothing is drawn, the clear colour shows.
    player.Stop();
    pixels = DrawFrame(player);
    EXPECT_EQ(at(64, 32), 0x339933u);
    textures->Release(texture);
}

} // namespace
