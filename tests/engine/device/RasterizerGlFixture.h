/*
 * Starts a rasterizer before a test and destroys it afterwards, in an order where the window, the
 * system factory and the content outlive it, and reads its back buffer for pixel checks.
 */
#pragma once
// The rasterizer on a surfaceless GL device with a 64x32 back buffer and the
// built content mounted.

#include "engine/device/Rasterizer.h"
#include "platform/MessageBox.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MaterialShaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace EngineTest {

using namespace Engine;
namespace Gfx = Platform::Gfx;

inline Gfx::ISystem* MakeSurfacelessSystem()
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
        // Must come before CreateRasterizer, which makes its graphics system through this factory.
        Gfx::SetSystemFactory(MakeSurfacelessSystem);
        ASSERT_TRUE(CreateRasterizer());
        SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = SDisplayMode(64, 32, 11);
        ASSERT_TRUE(GetRasterizer()->Init(settings));
    }
    void TearDown() override
    {
        // The rasterizer goes first, while everything it was started with still stands.
        DestroyRasterizer();
        Gfx::SetSystemFactory(nullptr);
        TestSupport::UnmountBuiltContent();
    }

    std::vector<std::uint32_t> ReadBack()
    {
        CRasterizer& raster = *GetRasterizer();
        std::vector<std::uint32_t> pixels(64 * 32);
        // The rectangle stays 64x32 even after a change of display mode; a row is 64 * 4 = 256
        // bytes.
        EXPECT_TRUE(raster.GetDevice()->ReadSurface(raster.GetDefaultColorSurface(), Gfx::SRect{0, 0, 64, 32},
                                                    pixels.data(), 64 * 4));
        return pixels;
    }

    TestSupport::CHeadlessWindow window;
};

} // namespace EngineTest
