#pragma once
// The debug passes of the application's render: the queued 3D debug lines
// after the frame, and the 2D pass with the statistics overlay and the debug
// drawer's shapes and text. Their shaders come from the packs through the
// rasterizer's shader managers, acquired on first use and released before
// the rasterizer goes.

#include <cstdint>

namespace Engine {
class CRasterizer;
}

class CDebugPasses {
public:
    static constexpr const char* kColorVS = "Shaders/VColor.vs";
    static constexpr const char* kColorPS = "Shaders/VColor.ps";
    static constexpr const char* kTextureVS = "Shaders/VColorTexture.vs";
    static constexpr const char* kTexturePS = "Shaders/VColorTexture.ps";

    CDebugPasses() = default;
    CDebugPasses(const CDebugPasses&) = delete;
    CDebugPasses& operator=(const CDebugPasses&) = delete;

    void FlushPrimitives3D(Engine::CRasterizer* rasterizer);
    // The statistics overlay (queued only while its switch is set), then the
    // 2D pass over the frame's 2D commands.
    void RenderPrimitives2D(Engine::CRasterizer* rasterizer);
    void Release(Engine::CRasterizer* rasterizer);

private:
    bool Acquire(Engine::CRasterizer& rasterizer);
    void Use(Engine::CRasterizer& rasterizer, std::int32_t vertexShader, std::int32_t pixelShader);

    bool tried = false;
    std::int32_t colorVS = -1;
    std::int32_t colorPS = -1;
    std::int32_t textureVS = -1;
    std::int32_t texturePS = -1;
};
