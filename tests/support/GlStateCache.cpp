/*
 * Wraps an engine state cache for one render test at a time. Start must come first, since
 * MakeShaders compiles on its device and UseShaders goes through its cache; Stop takes both apart
 * and may be called repeatedly.
 */
#include "tests/support/GlStateCache.h"

#include "core/math/Matrix44.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace TestSupport {

namespace Gfx = Platform::Gfx;

bool CGlStateCache::Start(Gfx::IDevice* target, std::uint32_t width, std::uint32_t height, const CColor& clearColour)
{
    Stop();
    device = target;
    cache = std::make_unique<Engine::CRasterizerStateCache>();
    cache->SetDevice(device);
    cache->SetResources(&resources);
    cache->SetScreenSize(width, height);
    cache->SetTargetViewport(width, height);
    // The cache stays in place after a failure here, so Stop still cleans up.
    if (!device->BeginScene())
        return false;
    cache->SetDefaultStates(4);
    cache->Clear(clearColour, true, true, true);
    const CMatrix44 identity;
    cache->SetProjection(identity, 1, 1.0f, 10.0f);
    cache->SetViewMatrix(identity);
    cache->SetWorldMatrix(identity);
    return true;
}

void CGlStateCache::Stop()
{
    if (!cache)
        return;
    // Bindings and declarations go first, so that no shader is released while the cache still has
    // it bound.
    cache->UnbindAll();
    cache->DeleteDeclarations();
    for (Gfx::ShaderId shader : shaders)
        device->ReleaseShader(shader);
    shaders.clear();
    cache.reset();
}

std::int32_t CGlStateCache::MakeShaders(const char* vertexSource, const char* pixelSource)
{
    const auto compile = [this](Gfx::EShaderStage stage, const char* source) {
        std::string log;
        // A failed compile is recorded too, so each MakeShaders call adds exactly two entries.
        const Gfx::ShaderId shader = device->CompileShader(stage, source, std::strlen(source), "", &log);
        EXPECT_NE(shader, Gfx::ShaderId::None) << log;
        shaders.push_back(shader);
        return shader;
    };
    const std::string vertex = std::string(kTransformPrelude) + vertexSource;
    // Taken before either compile adds to shaders: the first pair gets 0, the second 2. Both
    // stages are registered under this one number, which is why UseShaders needs a single handle.
    const std::int32_t handle = static_cast<std::int32_t>(shaders.size());
    resources.AddShader(Gfx::EShaderStage::Vertex, handle, compile(Gfx::EShaderStage::Vertex, vertex.c_str()));
    resources.AddShader(Gfx::EShaderStage::Pixel, handle, compile(Gfx::EShaderStage::Pixel, pixelSource));
    return handle;
}

void CGlStateCache::UseShaders(std::int32_t handle)
{
    cache->SetVertexShader(handle);
    cache->SetPixelShader(handle);
}

} // namespace TestSupport
