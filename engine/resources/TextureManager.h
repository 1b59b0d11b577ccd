#pragma once
// The texture manager: named textures loaded from files or made by code,
// their sampler settings and locks, and the 4 x 4 noise texture.

#include "engine/device/Texture.h"
#include "engine/resources/EngineResourceManager.h"
#include "engine/resources/EngineStateResources.h"

#include <cstdint>
#include <utility>

class IFile;

namespace Engine {

class CTextureManager : public CEngineResourceManager<CTexture, kResourceTexture2D> {
public:
    static constexpr std::int32_t kCubeParamBit = 0x8;

    explicit CTextureManager(CRasterizer* rasterizer) : CEngineResourceManager(rasterizer), stateResources(rasterizer)
    {
    }
    ~CTextureManager() override { CTextureManager::Shutdown(); }

    CTexture* CreateResource(int param) override;
    bool Init(bool finalTextures);
    void Shutdown() override;

    // kind 0: 2D, 1: cube; null for another kind.
    CTexture* NewTexture(std::int32_t kind, std::int32_t param);

    std::int32_t Load(const char* name, std::uint32_t memoryCategory = 2);
    std::int32_t LoadFromStream(const char* name, IFile* file, std::uint32_t memoryCategory = 2);
    std::int32_t CreateTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t format,
                               std::uint32_t usage, std::uint32_t memoryCategory = 2);
    std::int32_t CreateTextureFromData(const char* name, const void* pixels, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t format, std::uint32_t memoryCategory = 2);
    std::int32_t CreateCubeTexture(const char* name, const void* const faces[kCubeFaceCount], std::uint32_t width,
                                   std::uint32_t height, std::uint32_t format, std::uint32_t memoryCategory = 2);
    std::int32_t CreateEmptyCubeTexture(const char* name, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t format, std::uint32_t usage, std::uint32_t memoryCategory = 2);
    std::int32_t LoadCubeMap(const char* name) { return LoadCube(name, 0); }
    std::int32_t LoadCubeMapAmbient(const char* name) { return LoadCube(name, kCubeAmbient); }
    std::int32_t LoadCubeMapEnv(const char* name) { return LoadCube(name, kCubeEnv); }

    std::uint32_t GetTextureFlags(std::int32_t handle);
    std::pair<std::uint32_t, std::uint32_t> GetTextureSize(std::int32_t handle);
    void SetAddressMode(std::int32_t handle, std::uint32_t u, std::uint32_t v);
    void GetFilter(std::int32_t handle, std::uint32_t& minification, std::uint32_t& magnification);
    void SetFilter(std::int32_t handle, std::uint32_t minification, std::uint32_t magnification);
    void* LockTexture(std::int32_t handle, std::uint32_t& pitch);
    void UnlockTexture(std::int32_t handle);
    // Main thread, before a staged texture is drawn: its device object is
    // made when missing and its copy uploaded when written since. True when
    // the texture can be drawn.
    bool PrepareTexture(std::int32_t handle);

    std::int32_t GetNoiseTexture() const { return noiseTexture; }
    // What the rasterizer's state cache binds through; it lives as long as
    // this manager, the first made and the last deleted.
    IStateCacheResources* GetStateResources() { return &stateResources; }
    bool IsFinalTextures() const { return finalTextures; }

private:
    // The table's own start runs inside Init (flag).
    using CEngineResourceManager::Init;
    // The texture already under (name, param) with one more reference, or a new
    // one of the kind that build fills; -1 when building fails.
    template <typename TTexture, typename Build>
    std::int32_t FindOrMake(const char* name, std::int32_t kind, std::int32_t param, Build&& build);
    std::int32_t LoadCube(const char* name, std::int32_t param);

    CEngineStateResources stateResources;
    std::int32_t noiseTexture = -1;
    bool finalTextures = false;
};

CTextureManager* GetTextureManager();

// The 16 texels of the noise texture: random unit rotations biased into [0, 1].
void BuildNoiseTexels(std::uint32_t texels[16]);

} // namespace Engine
