#pragma once
// The state cache's view of the engine managers: texture, shader and frame-
// buffer bindings resolved through the rasterizer's texture and shader
// managers, one manager reference per binding.

#include "engine/device/StateCacheResources.h"

class IResourceManager;

namespace Engine {

class CRasterizer;

class CEngineStateResources final : public IStateCacheResources {
public:
    explicit CEngineStateResources(CRasterizer* rasterizer) : rasterizer(rasterizer) {}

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
    IResourceManager* GetShaderManager(Platform::Gfx::EShaderStage stage) const;

    CRasterizer* rasterizer;
};

} // namespace Engine
