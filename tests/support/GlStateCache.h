#pragma once
// A state cache of the render test's own over a GL device: the test's shaders
// and textures are bound through a stand-in table, and geometry is given in
// clip space (identity projection, view and world).

#include "core/math/Color.h"
#include "engine/device/RasterizerStateCache.h"
#include "tests/support/StateCacheTable.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TestSupport {

// Vertex shaders for the cache (each goes after kTransformPrelude): position
// and colour, and position, colour and one texture coordinate.
inline constexpr const char* kColorVertexShader =
    "in vec3 a_POSITION0;\n"
    "in vec4 a_COLOR0;\n"
    "out vec4 v_color;\n"
    "void main() { gl_Position = fjtTransform(a_POSITION0); v_color = a_COLOR0; }\n";
inline constexpr const char* kColorUvVertexShader =
    "in vec3 a_POSITION0;\n"
    "in vec4 a_COLOR0;\n"
    "in vec2 a_TEXCOORD0;\n"
    "out vec4 v_color;\n"
    "out vec2 v_uv;\n"
    "void main() { gl_Position = fjtTransform(a_POSITION0); v_color = a_COLOR0; v_uv = a_TEXCOORD0; }\n";
inline constexpr const char* kColorPixelShader =
    "in vec4 v_color;\n"
    "void main() { o_COLOR0 = v_color; }\n";

class CGlStateCache {
public:
    CGlStateCache() = default;
    CGlStateCache(const CGlStateCache&) = delete;
    CGlStateCache& operator=(const CGlStateCache&) = delete;
    ~CGlStateCache() { Stop(); }

    // Binds a new cache to device for a width x height target, begins the
    // scene and clears it; false when the scene does not begin.
    bool Start(Platform::Gfx::IDevice* device, std::uint32_t width, std::uint32_t height, const CColor& clearColour);
    // Unbinds everything and releases the shaders; call it before the device goes.
    void Stop();

    // Compiles the pair (the vertex shader after kTransformPrelude, failures
    // are test failures) and gives the handle both are known by.
    std::int32_t MakeShaders(const char* vertexSource, const char* pixelSource);
    void UseShaders(std::int32_t handle);

    Engine::CRasterizerStateCache* Get() const { return cache.get(); }
    Engine::CRasterizerStateCache* operator->() const { return cache.get(); }

    TestSupport::CStateCacheTable resources;

private:
    Platform::Gfx::IDevice* device = nullptr;
    std::unique_ptr<Engine::CRasterizerStateCache> cache;
    std::vector<Platform::Gfx::ShaderId> shaders;
};

} // namespace TestSupport
