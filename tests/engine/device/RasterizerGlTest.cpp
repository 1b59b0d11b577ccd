/*
 * Runs whole frames on a real GL device and reads the pixels back, first after plain clears, then
 * across a lost device and a change of display mode.
 */
#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerContext.h"
#include "platform/MessageBox.h"
#include "tests/engine/device/RasterizerGlFixture.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MaterialShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Engine;
namespace Gfx = Platform::Gfx;
using EngineTest::RasterizerGlTest;

namespace {

TEST_F(RasterizerGlTest, FramesClearToBlackThenToAColourAndPresent)
{
    CRasterizer& raster = *GetRasterizer();
    raster.AdvanceFrame();
    ASSERT_TRUE(raster.BeginScene());
    raster.EndScene();
    EXPECT_TRUE(raster.Present());
    // The test asked for no clear here: BeginScene itself clears to opaque black.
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
    // The results are not asserted, as the device is lost at this point; Present is the step that
    // resets it.
    raster.BeginScene();
    raster.EndScene();
    raster.Present();
    EXPECT_FALSE(raster.IsDeviceLost());
    // The reset makes the surface anew, so an id kept from before must be fetched again.
    EXPECT_NE(raster.GetDefaultColorSurface(), before);
    ASSERT_TRUE(raster.BeginScene());
    raster.GetDevice()->Clear(Gfx::kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    raster.EndScene();
    raster.Present();
    // The last pixel, index 2047, shows that the clear reached the far corner.
    EXPECT_EQ(ReadBack()[64 * 32 - 1], 0xFFFFFFFFu);

    EXPECT_TRUE(raster.SetDisplayMode(SDisplayMode(128, 64, 11), false, false, false));
    EXPECT_EQ(raster.GetBackBufferWidth(), 128u);
    EXPECT_EQ(raster.GetTargetWidth(), 128u);
}

} // namespace
