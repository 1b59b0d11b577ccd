#pragma once
// Textures of the texture manager: a 2D texture or a cube, loaded from a
// compiled ".tex", from TGA sources with their ".def" options, from pixels
// handed over by code, or created empty (render targets, dynamic textures).
// Each keeps the sampler settings the rasterizer applies when binding it.

#include "engine/device/ManagedEngineResource.h"
#include "engine/device/Image.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <mutex>

class IFile;
class CRandom;

namespace Engine {

class CTextureManager;

// Usage flag bits.
constexpr std::uint32_t kTextureMipmaps = 0x1;
constexpr std::uint32_t kTextureDynamic = 0x2;
constexpr std::uint32_t kTextureRenderTarget = 0x4;
constexpr std::uint32_t kTextureBackBufferRatio = 0x8;
constexpr std::uint32_t kTextureDepthColorSurface = 0x10;
// A 2D texture made, locked and written on any thread through its CPU copy
// alone; the main thread makes the device object and uploads the copy when
// it is about to draw it (CTextureManager::PrepareTexture).
constexpr std::uint32_t kTextureStaged = 0x20;

// Address modes and the filter codes textures use.
constexpr std::uint32_t kAddressClamp = 0;
constexpr std::uint32_t kAddressWrap = 1;
constexpr std::uint32_t kAddressMirror = 2;
constexpr std::uint32_t kFilterPoint = 0;
constexpr std::uint32_t kFilterLinear = 1;
constexpr std::uint32_t kFilterLinearMipPoint = 3;
constexpr std::uint32_t kFilterAnisotropic = 6;
constexpr std::uint32_t kFilterAnisotropicMipLinear = 8;

// Cube params.
constexpr std::int32_t kCubeAmbient = 0x1;
constexpr std::int32_t kCubeEnv = 0x2;
constexpr std::uint32_t kCubeFaceCount = 6;
extern const char* const kCubeFaceSuffixes[kCubeFaceCount];

constexpr std::uint32_t kAmbientCubeSize = 16;
constexpr std::uint32_t kAmbientCubeSamples = 128;

class CTexture : public IManagedEngineResource {
public:
    CTexture(CRasterizer* rasterizer, CTextureManager* manager, std::int32_t param);

    std::int32_t GetKind() const override { return kResourceTexture2D; }
    void ReleaseData() override;
    bool Parse() override { return GetStream() != nullptr; }

    virtual bool IsCube() const = 0;
    Platform::Gfx::TextureId GetDeviceTexture() const { return texture; }
    virtual void ReleaseDevice();
    // pixels: one pointer for a 2D texture, six for a cube, or null; bytes
    // is the size of one image (one face).
    virtual bool CreateDevice(const void* const* pixels, std::uint64_t bytes, bool keepRatio);
    // A texture of either kind with nothing uploaded yet.
    bool CreateEmpty(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t format,
                     std::uint32_t usage);
    // Main thread: a staged texture gets its device object and its latest
    // bytes; true when there is a device object to draw.
    virtual bool PrepareStaged() { return texture != Platform::Gfx::TextureId::None; }
    bool IsStaged() const { return (usage & kTextureStaged) != 0; }

    void OnDeviceLost() override;
    void OnDeviceReset() override;

    void SetFilters(std::uint32_t minification, std::uint32_t magnification)
    {
        minFilter = minification;
        magFilter = magnification;
    }
    void SetAddressModes(std::uint32_t u, std::uint32_t v)
    {
        addressU = u;
        addressV = v;
    }
    void SetMemoryCategory(std::uint32_t category) { memoryCategory = category; }

    std::uint32_t GetWidth() const { return width; }
    std::uint32_t GetHeight() const { return height; }
    std::uint32_t GetFormat() const { return format; }
    std::uint32_t GetUsage() const { return usage; }
    std::uint32_t GetMinFilter() const { return minFilter; }
    std::uint32_t GetMagFilter() const { return magFilter; }
    std::uint32_t GetAddressU() const { return addressU; }
    std::uint32_t GetAddressV() const { return addressV; }
    std::uint32_t GetAddressW() const { return addressW; }
    std::uint32_t GetMemoryCategory() const { return memoryCategory; }
    std::uint32_t GetDeviceUsage() const { return deviceUsage; }
    std::uint32_t GetPool() const { return pool; }
    std::uint64_t GetChargedBytes() const { return chargedBytes; }
    // Level 0 of a render target (face 0 of a cube), or the colour surface of a depth texture.
    Platform::Gfx::SurfaceId GetColorSurface(std::uint32_t face = 0) const { return colorSurfaces[face]; }
    Platform::Gfx::SurfaceId GetDepthSurface() const { return depthSurface; }
    CTextureManager* GetTextureManager() const { return textureManager; }

protected:
    // Steps shared by every creation path; autoMipmaps asks the device to
    // regenerate the chain from level 0; keepRatio takes the size from the
    // stored back-buffer ratios. restricted: the non-power-of-two
    // case in which only level 0 is filled.
    bool CreateDeviceTexture(bool autoMipmaps, bool keepRatio, bool& restricted);
    // The CPU copy of a staged texture, cleared, with no device object yet.
    virtual bool CreateStagedCopy() { return false; }
    // Drops what the texture held and takes the new description, with linear filters.
    void BeginCreate(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t format,
                     std::uint32_t usage);
    // Copies one level of one face from tightly packed rows.
    bool UploadLevel(std::uint32_t face, std::uint32_t level, const unsigned char* source);
    // Reads a compiled texture at the file's position.
    bool LoadCompiledData(const char* name, IFile* file);
    void ApplyOptionFile(const char* optionPath, bool& mipmaps, bool& hasOptionFile);
    Platform::Gfx::IDevice* GetDevice() const;
    bool IsFinalTextures() const;
    void Charge(std::int32_t category, std::uint64_t bytes);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::uint32_t usage = 0;
    std::uint32_t minFilter = kFilterLinearMipPoint;
    std::uint32_t magFilter = kFilterLinear;
    std::uint32_t addressU = kAddressWrap;
    std::uint32_t addressV = kAddressWrap;
    std::uint32_t addressW = kAddressWrap;
    std::uint32_t memoryCategory = 2;
    float ratioX = 1.0f;
    float ratioY = 1.0f;
    std::uint32_t deviceUsage = 0;
    std::uint32_t pool = 1; // 1 managed, 0 default

    CTextureManager* textureManager;
    Platform::Gfx::TextureId texture = Platform::Gfx::TextureId::None;
    // The separate colour target of a depth texture.
    Platform::Gfx::TextureId colorTexture = Platform::Gfx::TextureId::None;
    Platform::Gfx::SurfaceId colorSurfaces[kCubeFaceCount] = {};
    Platform::Gfx::SurfaceId depthSurface = Platform::Gfx::SurfaceId::None;
    std::uint32_t deviceLevels = 0;
    std::int32_t chargedCategory = 2;
    std::uint64_t chargedBytes = 0;
    std::uint64_t chargedColorBytes = 0;
};

class CTexture2D : public CTexture {
public:
    CTexture2D(CRasterizer* rasterizer, CTextureManager* manager, std::int32_t param)
        : CTexture(rasterizer, manager, param)
    {
    }
    ~CTexture2D() override;

    bool LoadFromPath(const char* path) override { return Load(path); }
    bool Load(const char* name);
    bool LoadCompiled(const char* name, IFile* file) { return LoadCompiledData(name, file); }
    bool CreateFromData(const char* name, const void* pixels, std::uint32_t width, std::uint32_t height,
                        std::uint32_t format);
    bool IsCube() const override { return false; }
    void ReleaseData() override;
    void ReleaseDevice() override;
    void OnDeviceReset() override;
    bool PrepareStaged() override;

    // Level 0 through a CPU copy that starts as the level's contents: the
    // bytes can be filled on any thread, and Unlock uploads them. Null on
    // failure, and while the device object is gone (a lost device).
    void* Lock(std::uint32_t& pitch);
    void Unlock();
    bool IsLocked() const;

private:
    // The copy's size for the current description; 0 when it has none.
    std::uint64_t GetCopyBytes() const;
    // Reads level 0 into the copy, row by row.
    bool ReadBack();
    void FreeCopy();
    bool CreateStagedCopy() override;

    // Guards the copy and the lock against a device reset on the main thread:
    // a thread may be writing into the copy while the device object goes.
    mutable std::recursive_mutex copyMutex;
    void* staging = nullptr;
    std::uint64_t stagingBytes = 0;
    bool locked = false;
    // Unlocked while the device object was gone, or a staged copy written
    // since its last upload: the bytes wait for the device object.
    bool uploadPending = false;
};

class CTextureCube : public CTexture {
public:
    CTextureCube(CRasterizer* rasterizer, CTextureManager* manager, std::int32_t param)
        : CTexture(rasterizer, manager, param)
    {
    }
    ~CTextureCube() override { CTextureCube::ReleaseData(); }

    bool LoadFromPath(const char* path) override { return Load(path); }
    bool Load(const char* name);
    bool LoadCompiled(const char* name, IFile* file) { return LoadCompiledData(name, file); }
    bool CreateFromData(const char* name, const void* const faces[kCubeFaceCount], std::uint32_t width,
                        std::uint32_t height, std::uint32_t format);
    bool IsCube() const override { return true; }
};

// Six blurred 16 x 16 A8R8G8B8 faces from six n x n faces of format 6 or 11;
// the sample directions come from the generator.
bool BuildAmbientCubeFaces(const void* const faces[kCubeFaceCount], std::uint32_t size,
                           std::uint32_t output[kCubeFaceCount][kAmbientCubeSize * kAmbientCubeSize],
                           CRandom& random);

} // namespace Engine
