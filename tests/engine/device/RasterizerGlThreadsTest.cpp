/*
 * Lets a second thread create and fill a texture through a shared GL context, then reads the
 * texels on the main thread.
 */
#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerContext.h"
#include "tests/engine/device/RasterizerGlFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace Engine;
namespace Gfx = Platform::Gfx;
using EngineTest::RasterizerGlTest;

namespace {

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
        // A GL context is current per thread, so this comes before the loader's first device call
        // and OnThreadEnd after its last.
        context->OnThreadStart();
        current = context->IsCurrent();
        Gfx::STextureDesc desc;
        desc.width = desc.height = 8;
        texture = device.CreateTexture(desc);
        Gfx::SLockedRect locked;
        if (texture != Gfx::TextureId::None && device.LockTexture(texture, Gfx::ECubeFace::PositiveX, 0, 0, locked)) {
            // 8 x 8 texels of 4 bytes are written as one run, which fits a row pitch of 32 bytes.
            for (std::uint32_t i = 0; i < 64; ++i)
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) + i * 4, &texel, 4);
            filled = device.UnlockTexture(texture, Gfx::ECubeFace::PositiveX, 0);
        }
        context->OnThreadEnd();
    });
    // The join puts the loader's writes to the plain flags and the id before the reads below. The
    // context is deleted after it, when the thread no longer uses it.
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
    // Binds the texture on the main thread too, and unbinds it before the release.
    device.SetTexture(0, texture);
    device.SetTexture(0, Gfx::TextureId::None);
    device.ReleaseTexture(texture);
}

} // namespace
