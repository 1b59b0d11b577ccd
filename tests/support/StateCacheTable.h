/*
 * Answers texture, shader and frame buffer lookups from three maps that the test fills, and keeps
 * a reference count beside each value. Registering an entry starts its count at zero; the
 * interface overrides then read the value or move the count, and the test reads the count back. A
 * key that was never registered makes a lookup fail and leaves reference calls without effect.
 * Counts control no lifetime here: an entry stays in its map whatever its count becomes.
 */
#pragma once
// A test double of the state cache's managers: handles registered by the
// test, resolved from a table, with reference counts it can read.

#include "engine/device/StateCacheResources.h"

#include <cstdint>
#include <map>

namespace TestSupport {

class CStateCacheTable final : public Engine::IStateCacheResources {
public:
    // Registering a handle again replaces its value and puts its count back to zero, so references
    // taken earlier are forgotten.
    void AddTexture(std::int32_t handle, const Engine::SStateCacheTexture& texture) { textures[handle] = {texture, 0}; }
    void AddShader(Platform::Gfx::EShaderStage stage, std::int32_t handle, Platform::Gfx::ShaderId shader)
    {
        shaders[Key(stage, handle)] = {shader, 0};
    }
    // frameBuffer is only an address to the cache; it is never dereferenced.
    void AddFrameBuffer(const Engine::CFrameBuffer* frameBuffer, const Engine::SStateCacheTargets& targets)
    {
        frameBuffers[frameBuffer] = {targets, 0};
    }
    // The count goes with the entry: later lookups of the handle fail, its count reads as 0, and a
    // late release is ignored.
    void RemoveTexture(std::int32_t handle) { textures.erase(handle); }

    // Gives 0 both for an unknown handle and for a registered one without references.
    std::int32_t GetTextureRefs(std::int32_t handle) const;
    std::int32_t GetShaderRefs(Platform::Gfx::EShaderStage stage, std::int32_t handle) const;
    std::int32_t GetFrameBufferRefs(const Engine::CFrameBuffer* frameBuffer) const;
    // Counts ResolveTexture calls alone; shader and frame buffer lookups leave it unchanged.
    std::uint32_t GetResolveCount() const { return resolveCount; }

    bool ResolveTexture(std::int32_t handle, Engine::SStateCacheTexture& out) override;
    void AddTextureRef(std::int32_t handle) override;
    void ReleaseTexture(std::int32_t handle) override;
    Platform::Gfx::ShaderId ResolveShader(Platform::Gfx::EShaderStage stage, std::int32_t handle) override;
    void AddShaderRef(Platform::Gfx::EShaderStage stage, std::int32_t handle) override;
    void ReleaseShader(Platform::Gfx::EShaderStage stage, std::int32_t handle) override;
    bool GetFrameBufferTargets(const Engine::CFrameBuffer* frameBuffer, Engine::SStateCacheTargets& out) override;
    void AddFrameBufferRef(Engine::CFrameBuffer* frameBuffer) override;
    void ReleaseFrameBuffer(Engine::CFrameBuffer* frameBuffer) override;

private:
    static std::int64_t Key(Platform::Gfx::EShaderStage stage, std::int32_t handle)
    {
        // The stage fills the high 32 bits and the handle the low 32, so one handle can be
        // registered per stage. The unsigned cast stops a negative handle from spreading its sign
        // over the stage: with stage value 1, handle -1 gives 0x1FFFFFFFF, where sign extension
        // would give -1 for every stage.
        return (static_cast<std::int64_t>(stage) << 32) | static_cast<std::uint32_t>(handle);
    }
    template <class T>
    struct SEntry {
        T value;
        // Signed, so one reference followed by two releases shows as -1 instead of wrapping.
        std::int32_t refs;
    };
    std::map<std::int32_t, SEntry<Engine::SStateCacheTexture>> textures;
    std::map<std::int64_t, SEntry<Platform::Gfx::ShaderId>> shaders;
    std::map<const Engine::CFrameBuffer*, SEntry<Engine::SStateCacheTargets>> frameBuffers;
    std::uint32_t resolveCount = 0;
};

inline std::int32_t CStateCacheTable::GetTextureRefs(std::int32_t handle) const
{
    const auto it = textures.find(handle);
    return it == textures.end() ? 0 : it->second.refs;
}

inline std::int32_t CStateCacheTable::GetShaderRefs(Platform::Gfx::EShaderStage stage, std::int32_t handle) const
{
    const auto it = shaders.find(Key(stage, handle));
    return it == shaders.end() ? 0 : it->second.refs;
}

inline std::int32_t CStateCacheTable::GetFrameBufferRefs(const Engine::CFrameBuffer* frameBuffer) const
{
    const auto it = frameBuffers.find(frameBuffer);
    return it == frameBuffers.end() ? 0 : it->second.refs;
}

inline bool CStateCacheTable::ResolveTexture(std::int32_t handle, Engine::SStateCacheTexture& out)
{
    // Counted before the search, so a failed lookup counts too.
    ++resolveCount;
    const auto it = textures.find(handle);
    if (it == textures.end())
        return false;
    // Written on success only; after a miss the caller's structure keeps its old contents.
    out = it->second.value;
    return true;
}

inline void CStateCacheTable::AddTextureRef(std::int32_t handle)
{
    // Uses find because operator[] would create an entry for an unknown handle.
    if (auto it = textures.find(handle); it != textures.end())
        ++it->second.refs;
}

inline void CStateCacheTable::ReleaseTexture(std::int32_t handle)
{
    if (auto it = textures.find(handle); it != textures.end())
        --it->second.refs;
}

inline Platform::Gfx::ShaderId CStateCacheTable::ResolveShader(Platform::Gfx::EShaderStage stage, std::int32_t handle)
{
    const auto it = shaders.find(Key(stage, handle));
    // None also comes back when the test registered None itself, so the result alone does not tell
    // a miss apart.
    return it == shaders.end() ? Platform::Gfx::ShaderId::None : it->second.value;
}

inline void CStateCacheTable::AddShaderRef(Platform::Gfx::EShaderStage stage, std::int32_t handle)
{
    if (auto it = shaders.find(Key(stage, handle)); it != shaders.end())
        ++it->second.refs;
}

inline void CStateCacheTable::ReleaseShader(Platform::Gfx::EShaderStage stage, std::int32_t handle)
{
    if (auto it = shaders.find(Key(stage, handle)); it != shaders.end())
        --it->second.refs;
}

inline bool CStateCacheTable::GetFrameBufferTargets(const Engine::CFrameBuffer* frameBuffer, Engine::SStateCacheTargets& out)
{
    const auto it = frameBuffers.find(frameBuffer);
    if (it == frameBuffers.end())
        return false;
    out = it->second.value;
    return true;
}

inline void CStateCacheTable::AddFrameBufferRef(Engine::CFrameBuffer* frameBuffer)
{
    if (auto it = frameBuffers.find(frameBuffer); it != frameBuffers.end())
        ++it->second.refs;
}

inline void CStateCacheTable::ReleaseFrameBuffer(Engine::CFrameBuffer* frameBuffer)
{
    if (auto it = frameBuffers.find(frameBuffer); it != frameBuffers.end())
        --it->second.refs;
}

} // namespace TestSupport
