#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerContext.h"
#include "platform/MessageBox.h"
#include "tests/support/HeadlessWindow.h"

#include "tests/support/MaterialShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

Gfx::ISystem* MakeSurfacelessSystem()
{
    return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless);
}

class RasterizerGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        // The material types find their sources in the built content.
        ASSERT_TRUE(TestSupport::MountBuiltContent());
        Gfx::SetSystemFactory(MakeSurfacelessSystem);
        ASSERT_TRUE(CreateRasterizer());
        SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = SDisplayMode(64, 32, 11);
        ASSERT_TRUE(GetRasterizer()->Init(settings));
    }
    void TearDown() override
    {
        DestroyRasterizer();
        Gfx::SetSystemFactory(nullptr);
        TestSupport::UnmountBuiltContent();
    }

    std::vector<std::uint32_t> ReadBack()
    {
        CRasterizer& raster = *GetRasterizer();
        std::vector<std::uint32_t> pixels(64 * 32);
        EXPECT_TRUE(raster.GetDevice()->ReadSurface(raster.GetDefaultColorSurface(), Gfx::SRect{0, 0, 64, 32},
                                                    pixels.data(), 64 * 4));
        return pixels;
    }

    TestSupport::CHeadlessWindow window;
};

TEST_F(RasterizerGlTest, FramesClearToBlackThenToAColourAndPresent)
{
    CRasterizer& raster = *GetRasterizer();
    raster.AdvanceFrame();
    ASSERT_TRUE(raster.BeginScene());
    raster.EndScene();
    EXPECT_TRUE(raster.Present());
    for (std::uint32_t pixel : ReadBack())
        ASSERT_EQ(pixel, 0xFF000000u);

    ASSERT_TRUE(raster.BeginScene());
    raster.BeginFrame();
    raster.GetDevice()->Clear(Gfx::kClearTarget, 0xFF20C040, 1.0f, 0);
    raster.EndFrame();
    raster.EndScene();
    EXPECT_TRUE(raster.Present());
    for (std::uint32_t pixel : ReadBack())
        ASSERT_EQ(pixel, 0xFF20C040u);
}

TEST_F(RasterizerGlTest, AForcedLossIsRecoveredByTheNextPresent)
{
    CRasterizer& raster = *GetRasterizer();
    const Gfx::SurfaceId before = raster.GetDefaultColorSurface();
    raster.GetDevice()->ForceLost();
    raster.BeginScene();
    raster.EndScene();
    raster.Present();
    EXPECT_FALSE(raster.IsDeviceLost());
    EXPECT_NE(raster.GetDefaultColorSurface(), before);
    ASSERT_TRUE(raster.BeginScene());
    raster.GetDevice()->Clear(Gfx::kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    raster.EndScene();
    raster.Present();
    EXPECT_EQ(ReadBack()[64 * 32 - 1], 0xFFFFFFFFu);

    EXPECT_TRUE(raster.SetDisplayMode(SDisplayMode(128, 64, 11), false, false, false));
    EXPECT_EQ(raster.GetBackBufferWidth(), 128u);
    EXPECT_EQ(raster.GetTargetWidth(), 128u);
}

TEST_F(RasterizerGlTest, ALoaderThreadMakesTexturesThroughItsContext)
{
    CRasterizer& raster = *GetRasterizer();
    CRasterizerContext* context = raster.CreateContext();
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->IsShared());
    Gfx::IDevice& device = *raster.GetDevice();
    const std::uint32_t texel = 0xFF2060A0;
    Gfx::TextureId texture = Gfx::TextureId::None;
    bool current = false;
    bool filled = false;
    std::thread loader([&] {
        context->OnThreadStart();
        current = context->IsCurrent();
        Gfx::STextureDesc desc;
        desc.width = desc.height = 8;
        texture = device.CreateTexture(desc);
        Gfx::SLockedRect locked;
        if (texture != Gfx::TextureId::None && device.LockTexture(texture, Gfx::ECubeFace::PositiveX, 0, 0, locked)) {
            for (std::uint32_t i = 0; i < 64; ++i)
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) + i * 4, &texel, 4);
            filled = device.UnlockTexture(texture, Gfx::ECubeFace::PositiveX, 0);
        }
        context->OnThreadEnd();
    });
    loader.join();
    delete context;
    EXPECT_TRUE(current);
    ASSERT_NE(texture, Gfx::TextureId::None);
    EXPECT_TRUE(filled);
    // The pixels the loader wrote are in the texture the main thread sees.
    Gfx::SLockedRect locked;
    ASSERT_TRUE(device.LockTexture(texture, Gfx::ECubeFace::PositiveX, 0, Gfx::kLockReadOnly, locked));
    std::uint32_t last = 0;
    std::memcpy(&last, static_cast<const std::uint8_t*>(locked.bits) + 63 * 4, 4);
    EXPECT_EQ(last, texel);
    device.UnlockTexture(texture, Gfx::ECubeFace::PositiveX, 0);
    device.SetTexture(0, texture);
    device.SetTexture(0, Gfx::TextureId::None);
    device.ReleaseTexture(texture);
}

} // namespace
