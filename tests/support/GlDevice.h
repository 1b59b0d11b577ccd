#pragma once
// The GL device as render tests use it: on EGL without any surface, with the
// back buffer read back for comparison.

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GlDevice.h"
#include "tests/support/Png.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// Vertex shaders of the render tests start with this: registers c0-c3 carry
// the world-view-projection rows.
inline constexpr const char* kTransformPrelude =
    "vec4 fjtTransform(vec3 position) {\n"
    "    vec4 p = vec4(position, 1.0);\n"
    "    return vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));\n"
    "}\n";

// A GL 3.3 device with a width x height back buffer; false (and nulls) when
// EGL surfaceless gives no such context.
// filter, when given, wraps the GL entry points the device loads.
bool OpenSurfacelessDevice(std::uint32_t width, std::uint32_t height, std::unique_ptr<Platform::Gfx::ISystem>& system,
                           std::unique_ptr<Platform::Gfx::IDevice>& device,
                           Platform::Gfx::GlProcFilter filter = nullptr);

// The top-left width x height pixels of render target 0, top row first.
// pixels has that size even when the read fails.
bool ReadBackBuffer(Platform::Gfx::IDevice& device, std::uint32_t width, std::uint32_t height,
                    std::vector<std::uint32_t>& pixels);
bool ReadBackBuffer(Platform::Gfx::IDevice& device, std::uint32_t width, std::uint32_t height, SImage& image);

// Reads the back buffer and expects it to match the golden PNG (see MatchesGolden).
void ExpectBackBufferMatchesGolden(Platform::Gfx::IDevice& device, std::uint32_t width, std::uint32_t height,
                                   const std::string& goldenPath, int tolerance, const char* name);

} // namespace TestSupport
