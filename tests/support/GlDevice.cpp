/*
 * Opens a device without a window and compares what it drew with stored images. The test owns both
 * the system and the device, and the comparison goes through ReadBackBuffer, which reads render
 * target 0 as four-byte pixels.
 */
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

namespace TestSupport {

namespace Gfx = Platform::Gfx;

bool OpenSurfacelessDevice(std::uint32_t width, std::uint32_t height, std::unique_ptr<Gfx::ISystem>& system,
                           std::unique_ptr<Gfx::IDevice>& device, Gfx::GlProcFilter filter)
{
    // The old device goes before the system that created it is replaced.
    device.reset();
    system.reset(filter ? Gfx::CreateGlSystem(true, filter) : Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless));
    if (!system)
        return false;
    Gfx::SPresentParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    device.reset(system->CreateDevice(params));
    return device != nullptr;
}

bool ReadBackBuffer(Gfx::IDevice& device, std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t>& pixels)
{
    // Widened before multiplying, so that the product is not computed in 32 bits.
    pixels.assign(std::size_t(width) * height, 0);
    const Gfx::SurfaceId surface = device.GetRenderTarget(0);
    if (surface == Gfx::SurfaceId::None)
        return false;
    const Gfx::SRect rect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    // The last argument is the length of a row in bytes: 640 pixels give 2560.
    const bool read = device.ReadSurface(surface, rect, pixels.data(), width * 4);
    // Released whether or not the read worked; GetRenderTarget's surface is this function's to
    // give back.
    device.ReleaseSurface(surface);
    return read;
}

bool ReadBackBuffer(Gfx::IDevice& device, std::uint32_t width, std::uint32_t height, SImage& image)
{
    image.width = width;
    image.height = height;
    return ReadBackBuffer(device, width, height, image.pixels);
}

void ExpectBackBufferMatchesGolden(Gfx::IDevice& device, std::uint32_t width, std::uint32_t height,
                                   const std::string& goldenPath, int tolerance, const char* name)
{
    SImage image;
    // A failed ASSERT leaves this helper only; the calling test runs on.
    ASSERT_TRUE(ReadBackBuffer(device, width, height, image)) << name;
    std::string report;
    EXPECT_TRUE(MatchesGolden(image, goldenPath, tolerance, &report)) << name << ": " << report;
}

} // namespace TestSupport
