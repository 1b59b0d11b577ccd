#pragma once
// What the state cache needs of the texture, shader and frame-buffer managers,
// which live in their own subsystem: resolving a handle to its device object
// and holding one reference per binding. The rasterizer answers it through its
// managers; the table here stands in for them until they are wired up, and is
// what the unit tests bind.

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

// Handles registered by the caller, with reference counts it can read.
class CStandinStateCacheResources final : public IStateCacheResources {
public:
    void AddTexture(std::int32_t handle, const SStateCacheTexture& texture) { textures[handle] = {texture, 0}; }
    void AddShader(Platform::Gfx::EShaderStage stage, std::int32_t handle, Platform::Gfx::ShaderId shader)
    {
        shaders[Key(stage, handle)] = {shader, 0};
    }
    // frameBuffer is only an address to the cache; it is never dereferenced.
    void AddFrameBuffer(const CFrameBuffer* frameBuffer, const SStateCacheTargets& targets)
    {
        frameBuffers[frameBuffer] = {targets, 0};
    }
    void RemoveTexture(std::int32_t handle) { textures.erase(handle); }

    std::int32_t GetTextureRefs(std::int32_t handle) const;
    std::int32_t GetShaderRefs(Platform::Gfx::EShaderStage stage, std::int32_t handle) const;
    std::int32_t GetFrameBufferRefs(const CFrameBuffer* frameBuffer) const;
    std::uint32_t GetResolveCount() const { return resolveCount; }

    bool ResolveTexture(std::int32_t handle, SStateCacheTexture& out) override;
    void AddTextureRef(std::int32_t handle) override;
    void ReleaseTexture(std::int32_t handle) override;
    Platform::Gfx::ShaderId ResolveShader(Platform::Gfx::EShaderStage stage, std::int32_t handle) override;
    void AddShaderRef(Platform::Gfx::EShaderStage stage, std::int32_t handle) override;
    void ReleaseShader(Platform::Gfx::EShaderStage stage, std::int32_t handle) override;
    bool GetFrameBufferTargets(const CFrameBuffer* frameBuffer, SStateCacheTargets& out) override;
    void AddFrameBufferRef(CFrameBuffer* frameBuffer) override;
    void ReleaseFrameBuffer(CFrameBuffer* frameBuffer) override;

private:
    static std::int64_t Key(Platform::Gfx::EShaderStage stage, std::int32_t handle)
    {
        return (static_cast<std::int64_t>(stage) << 32) | static_cast<std::uint32_t>(handle);
    }
    template <class T>
    struct SEntry {
        T value;
        std::int32_t refs;
    };
    std::map<std::int32_t, SEntry<SStateCacheTexture>> textures;
    std::map<std::int64_t, SEntry<Platform::Gfx::ShaderId>> shaders;
    std::map<const CFrameBuffer*, SEntry<SStateCacheTargets>> frameBuffers;
    std::uint32_t resolveCount = 0;
};

} // namespace Engine
