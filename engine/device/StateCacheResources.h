#pragma once
// What the state cache needs of the texture, shader and frame-buffer managers,
// which live in their own subsystem: resolving a handle to its device object
// and holding one reference per binding. The rasterizer answers it through its
// managers (EngineStateResources.h).

#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <map>

namespace Engine {

class CFrameBuffer;

// A texture as a sampler stage needs it.
struct SStateCacheTexture {
    Platform::Gfx::TextureId texture = Platform::Gfx::TextureId::None;
    std::uint32_t minKind = 8; // filter kinds and addressing codes of the rasterizer
    std::uint32_t magKind = 1;
    std::uint32_t addressU = 1;
    std::uint32_t addressV = 1;
    std::uint32_t addressW = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Platform::Gfx::SurfaceId colorSurface = Platform::Gfx::SurfaceId::None;
    Platform::Gfx::SurfaceId depthSurface = Platform::Gfx::SurfaceId::None;
};

// The texture handles a frame buffer names (-1 for none).
struct SStateCacheTargets {
    std::int32_t color[4] = {-1, -1, -1, -1};
    std::int32_t depth = -1;
};

class IStateCacheResources {
public:
    virtual bool ResolveTexture(std::int32_t handle, SStateCacheTexture& out) = 0;
    virtual void AddTextureRef(std::int32_t handle) = 0;
    virtual void ReleaseTexture(std::int32_t handle) = 0;
    virtual Platform::Gfx::ShaderId ResolveShader(Platform::Gfx::EShaderStage stage, std::int32_t handle) = 0;
    virtual void AddShaderRef(Platform::Gfx::EShaderStage stage, std::int32_t handle) = 0;
    virtual void ReleaseShader(Platform::Gfx::EShaderStage stage, std::int32_t handle) = 0;
    virtual bool GetFrameBufferTargets(const CFrameBuffer* frameBuffer, SStateCacheTargets& out) = 0;
    virtual void AddFrameBufferRef(CFrameBuffer* frameBuffer) = 0;
    virtual void ReleaseFrameBuffer(CFrameBuffer* frameBuffer) = 0;

protected:
    ~IStateCacheResources() = default;
};

} // namespace Engine
