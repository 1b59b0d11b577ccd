/*
 * Hands out textures as integer handles, with -1 for failure. Loading and creating calls all go
 * through FindOrMake, which either adds a reference to a texture already in the table or makes an
 * object, lets the caller's lambda fill it and adds it. The other calls turn a handle back into a
 * texture and fall back to a neutral result when there is none. Init must succeed before the noise
 * texture exists, and Shutdown gives that texture back before the table itself is shut down.
 */
#include "engine/resources/TextureManager.h"

#include "core/math/Color.h"
#include "core/math/Random.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"

#include <cmath>
#include <new>

namespace Engine {

// Null while there is no rasterizer, since the rasterizer holds the manager.
CTextureManager* GetTextureManager()
{
    CRasterizer* rasterizer = GetRasterizer();
    return rasterizer ? rasterizer->GetTextureManager() : nullptr;
}

void BuildNoiseTexels(std::uint32_t texels[16])
{
    // The fixed seed gives the same sixteen texels on every run.
    CRandom random(0);
    for (int i = 0; i < 16; ++i) {
        // Maps 0 to -1 and 32767 to 1.
        const float x = static_cast<float>(random.Next()) * 2.0f / 32767.0f - 1.0f;
        const float y = static_cast<float>(random.Next()) * 2.0f / 32767.0f - 1.0f;
        const float length = std::sqrt(x * x + y * y);
        // A zero vector has no direction; scale 0 then leaves all four channels at 0.5 instead of
        // dividing by zero.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        const float ux = x * scale;
        const float uy = y * scale;
        // The unit vector (ux, uy) is stored as uy, ux, -ux, uy, each moved from [-1, 1] to [0,
        // 1]. For (1, 0) the channels are 0.5, 1, 0, 0.5; a reader undoes this with value * 2 - 1.
        texels[i] = CColor(uy * 0.5f + 0.5f, ux * 0.5f + 0.5f, -ux * 0.5f + 0.5f, uy * 0.5f + 0.5f).ToARGB();
    }
}

CTexture* CTextureManager::CreateResource(int param)
{
    // Only the cube bit is tested, so 0x9 makes a cube texture and 0x7 a 2D one; the whole param
    // still goes to the constructor.
    if (param & kCubeParamBit)
        return new (std::nothrow) CTextureCube(rasterizer, this, param);
    return new (std::nothrow) CTexture2D(rasterizer, this, param);
}

// Takes the kind apart from the param because a cube may carry param 0, as LoadCubeMap asks for;
// CreateResource would make a 2D texture from that.
CTexture* CTextureManager::NewTexture(std::int32_t kind, std::int32_t param)
{
    if (kind == 0)
        return new (std::nothrow) CTexture2D(rasterizer, this, param);
    if (kind == 1)
        return new (std::nothrow) CTextureCube(rasterizer, this, param);
    return nullptr;
}

bool CTextureManager::Init(bool finalTexturesFlag)
{
    finalTextures = finalTexturesFlag;
    if (!CEngineResourceManager::Init())
        return false;
    std::uint32_t texels[16];
    BuildNoiseTexels(texels);
    // The table must be running by now, as this call searches it and adds to it.
    noiseTexture = CreateTextureFromData("Noise Texture", texels, 4, 4, 6, 2);
    // Point filtering keeps neighbouring texels from being blended, so each sample returns one
    // stored rotation.
    if (noiseTexture != -1)
        SetFilter(noiseTexture, kFilterPoint, kFilterPoint);
    return noiseTexture != -1;
}

void CTextureManager::Shutdown()
{
    // The manager's own reference goes back while the table still stands. The handle is then set
    // to -1, so the Shutdown call in the destructor does not release it again.
    if (noiseTexture != -1)
        Release(noiseTexture);
    noiseTexture = -1;
    CEngineResourceManager::Shutdown();
}

// TTexture must fit the kind, because the new object is cast to it unchecked: CTexture2D for 0,
// CTextureCube for 1, or their base for either.
template <typename TTexture, typename Build>
std::int32_t CTextureManager::FindOrMake(const char* name, std::int32_t kind, std::int32_t param, Build&& build)
{
    if (!name)
        return -1;
    // Held until return, so the search, the build and the insertion are one step and two callers
    // cannot both build the same name.
    CScopedLock guard(LockForCall());
    const std::int32_t found = FindHandle(name, param);
    // On a hit build is not run: the size, format, pixels and memory category of this call are
    // ignored. The kind is not part of the key either. Each successful call adds a reference the
    // caller has to release.
    if (found >= 0) {
        GetSlotResource(static_cast<std::size_t>(found))->AddRef();
        return found;
    }
    auto* texture = static_cast<TTexture*>(NewTexture(kind, param));
    if (!texture)
        return -1;
    // A texture that fails to build, or builds but is not ready, is dropped before it gets into
    // the table, so a later call with the same name tries again.
    if (!build(*texture) || !texture->IsReady()) {
        texture->Release();
        return -1;
    }
    return AddResource(texture);
}

std::int32_t CTextureManager::Load(const char* name, std::uint32_t memoryCategory)
{
    return FindOrMake<CTexture>(name, 0, 0, [&](CTexture& texture) {
        // The category is set before loading, here and in the other build lambdas, so it is
        // already in place when the texture's storage is made.
        texture.SetMemoryCategory(memoryCategory);
        return texture.LoadFromPath(name);
    });
}

std::int32_t CTextureManager::LoadFromStream(const char* name, IFile* file, std::uint32_t memoryCategory)
{
    return FindOrMake<CTexture2D>(name, 0, 0, [&](CTexture2D& texture) {
        texture.SetMemoryCategory(memoryCategory);
        return texture.LoadCompiled(name, file);
    });
}

std::int32_t CTextureManager::CreateTexture(const char* name, std::uint32_t width, std::uint32_t height,
                                            std::uint32_t format, std::uint32_t usage, std::uint32_t memoryCategory)
{
    return FindOrMake<CTexture2D>(name, 0, 0, [&](CTexture2D& texture) {
        texture.SetMemoryCategory(memoryCategory);
        return texture.CreateEmpty(name, width, height, format, usage);
    });
}

std::int32_t CTextureManager::CreateTextureFromData(const char* name, const void* pixels, std::uint32_t width,
                                                    std::uint32_t height, std::uint32_t format,
                                                    std::uint32_t memoryCategory)
{
    return FindOrMake<CTexture2D>(name, 0, 0, [&](CTexture2D& texture) {
        texture.SetMemoryCategory(memoryCategory);
        return texture.CreateFromData(name, pixels, width, height, format);
    });
}

std::int32_t CTextureManager::CreateCubeTexture(const char* name, const void* const faces[kCubeFaceCount],
                                                std::uint32_t width, std::uint32_t height, std::uint32_t format,
                                                std::uint32_t memoryCategory)
{
    return FindOrMake<CTextureCube>(name, 1, 0, [&](CTextureCube& texture) {
        texture.SetMemoryCategory(memoryCategory);
        return texture.CreateFromData(name, faces, width, height, format);
    });
}

std::int32_t CTextureManager::CreateEmptyCubeTexture(const char* name, std::uint32_t width, std::uint32_t height,
                                                     std::uint32_t format, std::uint32_t usage,
                                                     std::uint32_t memoryCategory)
{
    return FindOrMake<CTextureCube>(name, 1, 0, [&](CTextureCube& texture) {
        texture.SetMemoryCategory(memoryCategory);
        return texture.CreateEmpty(name, width, height, format, usage);
    });
}

std::int32_t CTextureManager::LoadCube(const char* name, std::int32_t param)
{
    // The param is part of the key, so the plain, ambient and environment versions of one cube
    // file get separate entries.
    return FindOrMake<CTexture>(name, 1, param, [&](CTexture& texture) { return texture.LoadFromPath(name); });
}

std::uint32_t CTextureManager::GetTextureFlags(std::int32_t handle)
{
    const CTexture* texture = GetResource(handle);
    // Zero also stands for a handle without a texture.
    return texture ? texture->GetUsage() : 0;
}

std::pair<std::uint32_t, std::uint32_t> CTextureManager::GetTextureSize(std::int32_t handle)
{
    const CTexture* texture = GetResource(handle);
    return texture ? std::make_pair(texture->GetWidth(), texture->GetHeight()) : std::make_pair(0u, 0u);
}

void CTextureManager::SetAddressMode(std::int32_t handle, std::uint32_t u, std::uint32_t v)
{
    CTexture* texture = GetResource(handle);
    // Cube textures are skipped silently and keep their address modes.
    if (texture && !texture->IsCube())
        texture->SetAddressModes(u, v);
}

void CTextureManager::GetFilter(std::int32_t handle, std::uint32_t& minification, std::uint32_t& magnification)
{
    const CTexture* texture = GetResource(handle);
    // Both outputs are written even without a texture, so callers need not preset them.
    minification = texture ? texture->GetMinFilter() : 1;
    magnification = texture ? texture->GetMagFilter() : 1;
}

void CTextureManager::SetFilter(std::int32_t handle, std::uint32_t minification, std::uint32_t magnification)
{
    if (CTexture* texture = GetResource(handle))
        texture->SetFilters(minification, magnification);
}

void* CTextureManager::LockTexture(std::int32_t handle, std::uint32_t& pitch)
{
    CTexture* texture = GetResource(handle);
    // The cast below is valid only for a 2D texture. On this path pitch is left unwritten, so the
    // pointer has to be tested before pitch is used.
    if (!texture || texture->IsCube())
        return nullptr;
    return static_cast<CTexture2D*>(texture)->Lock(pitch);
}

void CTextureManager::UnlockTexture(std::int32_t handle)
{
    CTexture* texture = GetResource(handle);
    if (texture && !texture->IsCube())
        static_cast<CTexture2D*>(texture)->Unlock();
}

bool CTextureManager::PrepareTexture(std::int32_t handle)
{
    CTexture* texture = GetResource(handle);
    return texture && texture->PrepareStaged();
}

} // namespace Engine
