#include "engine/device/StateCacheStandins.h"

namespace Engine {

namespace Gfx = Platform::Gfx;

std::int32_t CStandinStateCacheResources::GetTextureRefs(std::int32_t handle) const
{
    const auto it = textures.find(handle);
    return it == textures.end() ? 0 : it->second.refs;
}

std::int32_t CStandinStateCacheResources::GetShaderRefs(Gfx::EShaderStage stage, std::int32_t handle) const
{
    const auto it = shaders.find(Key(stage, handle));
    return it == shaders.end() ? 0 : it->second.refs;
}

std::int32_t CStandinStateCacheResources::GetFrameBufferRefs(const CFrameBuffer* frameBuffer) const
{
    const auto it = frameBuffers.find(frameBuffer);
    return it == frameBuffers.end() ? 0 : it->second.refs;
}

bool CStandinStateCacheResources::ResolveTexture(std::int32_t handle, SStateCacheTexture& out)
{
    ++resolveCount;
    const auto it = textures.find(handle);
    if (it == textures.end())
        return false;
    out = it->second.value;
    return true;
}

void CStandinStateCacheResources::AddTextureRef(std::int32_t handle)
{
    if (auto it = textures.find(handle); it != textures.end())
        ++it->second.refs;
}

void CStandinStateCacheResources::ReleaseTexture(std::int32_t handle)
{
    if (auto it = textures.find(handle); it != textures.end())
        --it->second.refs;
}

Gfx::ShaderId CStandinStateCacheResources::ResolveShader(Gfx::EShaderStage stage, std::int32_t handle)
{
    const auto it = shaders.find(Key(stage, handle));
    return it == shaders.end() ? Gfx::ShaderId::None : it->second.value;
}

void CStandinStateCacheResources::AddShaderRef(Gfx::EShaderStage stage, std::int32_t handle)
{
    if (auto it = shaders.find(Key(stage, handle)); it != shaders.end())
        ++it->second.refs;
}

void CStandinStateCacheResources::ReleaseShader(Gfx::EShaderStage stage, std::int32_t handle)
{
    if (auto it = shaders.find(Key(stage, handle)); it != shaders.end())
        --it->second.refs;
}

bool CStandinStateCacheResources::GetFrameBufferTargets(const CFrameBuffer* frameBuffer, SStateCacheTargets& out)
{
    const auto it = frameBuffers.find(frameBuffer);
    if (it == frameBuffers.end())
        return false;
    out = it->second.value;
    return true;
}

void CStandinStateCacheResources::AddFrameBufferRef(CFrameBuffer* frameBuffer)
{
    if (auto it = frameBuffers.find(frameBuffer); it != frameBuffers.end())
        ++it->second.refs;
}

void CStandinStateCacheResources::ReleaseFrameBuffer(CFrameBuffer* frameBuffer)
{
    if (auto it = frameBuffers.find(frameBuffer); it != frameBuffers.end())
        --it->second.refs;
}

} // namespace Engine
