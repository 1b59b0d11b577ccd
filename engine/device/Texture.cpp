#include "engine/device/Texture.h"

#include "core/StringUtils.h"
#include "core/defs/DefNode.h"
#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/math/Color.h"
#include "core/math/Random.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/TextureFile.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Engine {

using namespace Platform::Gfx;

const char* const kCubeFaceSuffixes[kCubeFaceCount] = {"_POS_X", "_NEG_X", "_POS_Y", "_NEG_Y", "_POS_Z", "_NEG_Z"};

namespace {

bool IsPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// The name with its last three characters replaced; empty when too short.
std::string WithExtension(const char* name, const char* extension)
{
    const std::size_t length = name ? std::strlen(name) : 0;
    if (length < 3)
        return std::string();
    return std::string(name, length - 3) + extension;
}

bool HasPacked(const std::string& path)
{
    CFileSystem* fileSystem = GetFileSystem();
    return fileSystem && !path.empty() && fileSystem->HasPackedFile(path.c_str());
}

IFile* OpenPackedFile(const std::string& path)
{
    CFileSystem* fileSystem = GetFileSystem();
    return fileSystem && !path.empty() ? fileSystem->OpenPacked(path.c_str()) : nullptr;
}

std::uint32_t RoundRatio(float ratio, std::uint32_t size)
{
    const float scaled = std::floor(ratio * static_cast<float>(size) + 0.5f);
    return scaled <= 0.0f ? 0u : static_cast<std::uint32_t>(scaled);
}

float RandomUnit(CRandom& random)
{
    constexpr float kScale = 2.0f * (1.0f / 32767.0f);
    return -1.0f + static_cast<float>(random.Next()) * kScale;
}

struct SDirection {
    float x, y, z;
};

SDirection Normalised(SDirection d)
{
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length <= 0.0f)
        return d;
    return SDirection{d.x / length, d.y / length, d.z / length};
}

SDirection FaceDirection(std::uint32_t face, float s, float t)
{
    switch (face) {
    case 0: return SDirection{1.0f, -t, -s};
    case 1: return SDirection{-1.0f, -t, s};
    case 2: return SDirection{s, 1.0f, t};
    case 3: return SDirection{s, -1.0f, -t};
    case 4: return SDirection{s, -t, 1.0f};
    default: return SDirection{-s, -t, -1.0f};
    }
}

// The face and its (u, v) for a direction, the inverse of FaceDirection.
void DirectionToFace(const SDirection& d, std::uint32_t& face, float& u, float& v)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az) {
        face = d.x >= 0.0f ? 0 : 1;
        u = d.x >= 0.0f ? (1.0f - d.z / ax) * 0.5f : (1.0f + d.z / ax) * 0.5f;
        v = (1.0f - d.y / ax) * 0.5f;
    } else if (ay >= az) {
        face = d.y >= 0.0f ? 2 : 3;
        u = (1.0f + d.x / ay) * 0.5f;
        v = d.y >= 0.0f ? (1.0f + d.z / ay) * 0.5f : (1.0f - d.z / ay) * 0.5f;
    } else {
        face = d.z >= 0.0f ? 4 : 5;
        u = d.z >= 0.0f ? (1.0f + d.x / az) * 0.5f : (1.0f - d.x / az) * 0.5f;
        v = (1.0f - d.y / az) * 0.5f;
    }
}

std::uint32_t TexelIndex(float coordinate, std::uint32_t size)
{
    const float scaled = std::floor(coordinate * static_cast<float>(size) + 0.5f);
    if (!(scaled > 0.0f))
        return 0;
    return std::min(static_cast<std::uint32_t>(scaled), size - 1);
}

std::uint32_t AmbientCubeSeed(const char* name)
{
    return name ? Crc32(name, std::strlen(name), kCrc32Start) : 0u;
}

} // namespace

bool BuildAmbientCubeFaces(const void* const faces[kCubeFaceCount], std::uint32_t size,
                           std::uint32_t output[kCubeFaceCount][kAmbientCubeSize * kAmbientCubeSize],
                           CRandom& random)
{
    if (size == 0)
        return false;
    for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
        if (!faces[face])
            return false;
    const float step = 1.0f / static_cast<float>(kAmbientCubeSize - 1);
    for (std::uint32_t face = 0; face < kCubeFaceCount; ++face) {
        for (std::uint32_t y = 0; y < kAmbientCubeSize; ++y) {
            for (std::uint32_t x = 0; x < kAmbientCubeSize; ++x) {
                const float s = 2.0f * (static_cast<float>(x) * step) - 1.0f;
                const float t = 2.0f * (static_cast<float>(y) * step) - 1.0f;
                const SDirection texel = Normalised(FaceDirection(face, s, t));
                float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // r, g, b, a
                float total = 0.0f;
                for (std::uint32_t i = 0; i < kAmbientCubeSamples; ++i) {
                    SDirection sample;
                    sample.x = RandomUnit(random);
                    sample.y = RandomUnit(random);
                    sample.z = RandomUnit(random);
                    sample = Normalised(sample);
                    float dot = sample.x * texel.x + sample.y * texel.y + sample.z * texel.z;
                    if (dot < 0.0f) {
                        sample = SDirection{-sample.x, -sample.y, -sample.z};
                        dot = -dot;
                    }
                    const float weight = dot * dot;
                    std::uint32_t sourceFace = 0;
                    float u = 0.0f, v = 0.0f;
                    DirectionToFace(sample, sourceFace, u, v);
                    const std::size_t index =
                        std::size_t(TexelIndex(v, size)) * size + TexelIndex(u, size);
                    const auto* pixel = static_cast<const unsigned char*>(faces[sourceFace]) + index * 4;
                    sum[0] += static_cast<float>(pixel[2]) / 255.0f * weight;
                    sum[1] += static_cast<float>(pixel[1]) / 255.0f * weight;
                    sum[2] += static_cast<float>(pixel[0]) / 255.0f * weight;
                    sum[3] += static_cast<float>(pixel[3]) / 255.0f * weight;
                    total += weight;
                }
                float c[4];
                for (int k = 0; k < 4; ++k) {
                    const float m = total > 0.0f ? sum[k] / total : 0.0f;
                    c[k] = 1.5f * (m * m + 0.5f * m);
                }
                const float luminance = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
                for (int k = 0; k < 3; ++k)
                    c[k] += (luminance - c[k]) * 0.33f;
                c[3] += (1.0f - c[3]) * 0.33f;
                const CColor colour(std::clamp(c[0], 0.0f, 1.0f), std::clamp(c[1], 0.0f, 1.0f),
                                    std::clamp(c[2], 0.0f, 1.0f), std::clamp(c[3], 0.0f, 1.0f));
                output[face][y * kAmbientCubeSize + x] = colour.ToARGB();
            }
        }
    }
    return true;
}

// CTexture ---------------------------------------------------------------------------

CTexture::CTexture(CRasterizer* rasterizer, CTextureManager* manager, std::int32_t param)
    : IManagedEngineResource(rasterizer, manager, param), textureManager(manager)
{
}

IDevice* CTexture::GetDevice() const { return rasterizer ? rasterizer->GetDevice() : nullptr; }

bool CTexture::IsFinalTextures() const { return textureManager && textureManager->IsFinalTextures(); }

void CTexture::ReleaseData()
{
    ReleaseDevice();
    width = height = format = usage = 0;
    addressU = addressV = addressW = kAddressWrap;
    IManagedEngineResource::ReleaseData();
}

void CTexture::Charge(std::int32_t category, std::uint64_t bytes)
{
    chargedCategory = category;
    chargedBytes = bytes;
    if (CMemoryManager* memory = GetMemoryManager())
        memory->AddUsage(category, static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu)));
}

void CTexture::ReleaseDevice()
{
    IDevice* device = GetDevice();
    if (device) {
        for (SurfaceId& surface : colorSurfaces)
            if (surface != SurfaceId::None)
                device->ReleaseSurface(surface);
        if (depthSurface != SurfaceId::None)
            device->ReleaseSurface(depthSurface);
        if (colorTexture != TextureId::None)
            device->ReleaseTexture(colorTexture);
        if (texture != TextureId::None)
            device->ReleaseTexture(texture);
    }
    std::fill(std::begin(colorSurfaces), std::end(colorSurfaces), SurfaceId::None);
    depthSurface = SurfaceId::None;
    colorTexture = TextureId::None;
    texture = TextureId::None;
    deviceLevels = 0;
    if (chargedBytes != 0) {
        if (CMemoryManager* memory = GetMemoryManager())
            memory->SubUsage(chargedCategory, static_cast<std::uint32_t>(std::min<std::uint64_t>(chargedBytes, 0xFFFFFFFFu)));
        if (chargedColorBytes != 0)
            if (CMemoryManager* memory = GetMemoryManager())
                memory->SubUsage(MEMCAT_RENDER_TARGETS, static_cast<std::uint32_t>(chargedColorBytes));
    }
    chargedCategory = 2;
    chargedBytes = 0;
    chargedColorBytes = 0;
}

bool CTexture::CreateDeviceTexture(bool autoMipmaps, bool keepRatio, bool& restricted)
{
    restricted = false;
    if (texture != TextureId::None)
        return true;
    IDevice* device = GetDevice();
    if (!device)
        return false;
    const bool cube = IsCube();
    if (cube && width != height)
        return false;
    if (usage & kTextureBackBufferRatio) {
        const std::uint32_t backWidth = rasterizer->GetBackBufferWidth();
        const std::uint32_t backHeight = rasterizer->GetBackBufferHeight();
        if (keepRatio) {
            width = RoundRatio(ratioX, backWidth);
            height = RoundRatio(ratioY, backHeight);
        } else {
            ratioX = backWidth ? static_cast<float>(width) / static_cast<float>(backWidth) : 1.0f;
            ratioY = backHeight ? static_cast<float>(height) / static_cast<float>(backHeight) : 1.0f;
        }
    }
    restricted = (width == 0 || height == 0 || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) &&
                 rasterizer->SupportsNonPow2Conditional();

    deviceUsage = 0;
    if (usage & kTextureRenderTarget)
        deviceUsage |= kUsageRenderTarget;
    if (usage & kTextureDynamic)
        deviceUsage |= kUsageDynamic;
    pool = (usage & (kTextureRenderTarget | kTextureDynamic)) ? 0 : 1;
    const bool mipmaps = (usage & kTextureMipmaps) != 0;
    if (mipmaps && (autoMipmaps || restricted))
        deviceUsage |= kUsageAutoMipmap;

    const std::uint64_t levelBytes = GetTextureLevelBytes(format, width, height);
    const std::uint64_t withMips = mipmaps ? levelBytes + levelBytes / 2 : levelBytes;
    STextureDesc desc;
    desc.type = cube ? ETextureType::Cube : ETextureType::Texture2D;
    desc.width = width;
    desc.height = height;
    desc.levels = mipmaps ? 0 : 1;
    desc.format = ToDeviceFormat(format);
    if (desc.format == EFormat::Unknown || width == 0 || height == 0)
        return false;

    if (IsDepthFormat(format)) {
        if (cube)
            return false;
        if (usage & kTextureDepthColorSurface) {
            bool nullTarget = rasterizer->SupportsNullRenderTarget();
            STextureDesc colorDesc;
            colorDesc.width = width;
            colorDesc.height = height;
            colorDesc.format = nullTarget ? EFormat::NullTarget : EFormat::A8R8G8B8;
            colorDesc.usage = kUsageRenderTarget;
            colorTexture = device->CreateTexture(colorDesc);
            // The layer makes colour targets as textures only; one that accepts the
            // null format for targets may still refuse it for a texture.
            if (colorTexture == TextureId::None && nullTarget) {
                nullTarget = false;
                colorDesc.format = EFormat::A8R8G8B8;
                colorTexture = device->CreateTexture(colorDesc);
            }
            if (colorTexture == TextureId::None)
                return false;
            colorSurfaces[0] = device->GetTextureSurface(colorTexture, ECubeFace::PositiveX, 0);
            if (colorSurfaces[0] == SurfaceId::None)
                return false;
            if (!nullTarget) {
                const std::uint64_t colorBytes = std::uint64_t(width) * height * 4;
                chargedColorBytes = mipmaps ? colorBytes + colorBytes / 2 : colorBytes;
            }
        }
        desc.usage = kUsageDepthStencil;
        deviceUsage = kUsageDepthStencil;
        texture = device->CreateTexture(desc);
        if (texture == TextureId::None)
            return false;
        depthSurface = device->GetTextureSurface(texture, ECubeFace::PositiveX, 0);
        Charge(MEMCAT_RENDER_TARGETS, withMips);
        if (chargedColorBytes != 0)
            if (CMemoryManager* memory = GetMemoryManager())
                memory->AddUsage(MEMCAT_RENDER_TARGETS, static_cast<std::uint32_t>(chargedColorBytes));
        if (depthSurface == SurfaceId::None)
            return false;
    } else {
        desc.usage = deviceUsage;
        texture = device->CreateTexture(desc);
        if (texture == TextureId::None)
            return false;
        const std::uint64_t faces = cube ? kCubeFaceCount : 1;
        Charge((usage & kTextureRenderTarget) ? MEMCAT_RENDER_TARGETS : static_cast<std::int32_t>(memoryCategory),
               withMips * faces);
        if (usage & kTextureRenderTarget) {
            for (std::uint32_t face = 0; face < faces; ++face) {
                colorSurfaces[face] = device->GetTextureSurface(texture, static_cast<ECubeFace>(face), 0);
                if (colorSurfaces[face] == SurfaceId::None)
                    return false;
            }
        }
    }
    STextureDesc created;
    deviceLevels = device->GetTextureDesc(texture, created) ? created.levels : 1;
    return true;
}

bool CTexture::UploadLevel(std::uint32_t face, std::uint32_t level, const unsigned char* source)
{
    IDevice* device = GetDevice();
    if (!device || texture == TextureId::None || !source)
        return false;
    const std::uint32_t levelWidth = std::max(1u, width >> level);
    const std::uint32_t levelHeight = std::max(1u, height >> level);
    const std::uint64_t rowBytes = GetTextureRowBytes(format, levelWidth);
    const std::uint32_t rows = GetTextureLevelRows(format, levelHeight);
    SLockedRect locked;
    if (!device->LockTexture(texture, static_cast<ECubeFace>(face), level, kLockDiscard, locked) || !locked.bits)
        return false;
    if (locked.pitch < rowBytes) {
        device->UnlockTexture(texture, static_cast<ECubeFace>(face), level);
        return false;
    }
    auto* dest = static_cast<unsigned char*>(locked.bits);
    for (std::uint32_t row = 0; row < rows; ++row)
        std::memcpy(dest + std::size_t(row) * locked.pitch, source + std::size_t(row) * rowBytes,
                    static_cast<std::size_t>(rowBytes));
    return device->UnlockTexture(texture, static_cast<ECubeFace>(face), level);
}

bool CTexture::CreateDevice(const void* const* pixels, std::uint64_t bytes, bool keepRatio)
{
    const bool cube = IsCube();
    const std::uint32_t faces = cube ? kCubeFaceCount : 1;
    if (pixels && bytes < GetTextureLevelBytes(format, width, height))
        return false;
    bool restricted = false;
    if (!CreateDeviceTexture(true, keepRatio, restricted))
        return false;
    if (!pixels || (usage & (kTextureRenderTarget | kTextureDynamic)))
        return true;
    for (std::uint32_t face = 0; face < faces; ++face)
        if (!pixels[face])
            return false;
    // Unlocking level 0 regenerates the chain of an automatically mipmapped texture.
    for (std::uint32_t face = 0; face < faces; ++face)
        if (!UploadLevel(face, 0, static_cast<const unsigned char*>(pixels[face])))
            return false;
    return true;
}

void CTexture::OnDeviceLost()
{
    if (pool == 0)
        ReleaseDevice();
}

void CTexture::OnDeviceReset()
{
    if (pool != 0)
        return;
    ReleaseDevice();
    CreateDevice(nullptr, 0, true);
}

void CTexture::ApplyOptionFile(const char* optionPath, bool& mipmaps, bool& hasOptionFile)
{
    hasOptionFile = false;
    IFile* file = OpenPackedFile(optionPath ? optionPath : "");
    if (!file)
        return;
    DefinitionBlock::CDefNodeRef options;
    hasOptionFile = options.LoadDefFromStream(optionPath, file, -1);
    CloseFile(file);
    if (!hasOptionFile)
        return;
    const bool cube = IsCube();
    if (cube)
        mipmaps = options.GetInt("GENERATE_MIPMAPS", 1) != 0;
    else
        mipmaps = options.GetInt("NO_MIPMAPS", 0) == 0;
    if (options.GetInt("CLAMP", 0) != 0) {
        addressU = addressV = kAddressClamp;
        if (cube)
            addressW = kAddressClamp;
    }
    if (options.GetInt("CLAMP_U", 0) != 0)
        addressU = kAddressClamp;
    if (options.GetInt("CLAMP_V", 0) != 0)
        addressV = kAddressClamp;
    if (cube && options.GetInt("CLAMP_W", 0) != 0)
        addressW = kAddressClamp;
}

bool CTexture::LoadCompiledData(const char* name, IFile* file)
{
    ReleaseData();
    SetName(name);
    if (!file)
        return false;
    unsigned char header[kResourceHeaderBytes];
    if (file->Read(header, kResourceHeaderBytes) != kResourceHeaderBytes ||
        !IsResourceHeaderValid(header, kResourceTexture2D))
        return false;
    const std::uint32_t size = ReadLittleEndian32(header + 12);
    const std::uint32_t fileSize = file->GetSize();
    const std::uint32_t available = file->Tell() <= fileSize ? fileSize - file->Tell() : 0;
    if (size > available || size < kTextureFileWords * 4)
        return false;
    auto* payload = static_cast<unsigned char*>(FileAlloc(size, MEMCAT_TEXTURES));
    if (!payload)
        return false;
    STextureFileInfo info;
    bool ok = file->Read(payload, size) == size && ParseTextureFile(payload, size, IsCube(), info);
    if (ok) {
        format = info.format;
        width = info.width;
        height = info.height;
        usage = info.usage;
        addressU = addressV = addressW = info.addressMode;
        minFilter = info.minFilter;
        magFilter = info.magFilter;
        bool restricted = false;
        ok = CreateDeviceTexture(false, false, restricted);
        if (ok && !(usage & kTextureRenderTarget) && info.levelCount > 0) {
            // Restricted sizes fill level 0 and let the device rebuild the rest.
            const std::uint32_t levels = restricted ? 1 : std::min(info.levelCount, deviceLevels);
            for (std::uint32_t face = 0; ok && face < info.faceCount; ++face)
                for (std::uint32_t level = 0; ok && level < levels; ++level)
                    ok = UploadLevel(face, level, payload + info.GetLevelOffset(face, level));
            if (ok && restricted && (deviceUsage & kUsageAutoMipmap))
                GetDevice()->GenerateMipmaps(texture);
        }
    }
    FileFree(payload);
    return ok;
}

void CTexture::BeginCreate(const char* name, std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t newFormat,
                           std::uint32_t newUsage)
{
    ReleaseData();
    width = newWidth;
    height = newHeight;
    format = newFormat;
    usage = newUsage;
    minFilter = magFilter = kFilterLinear;
    SetName(name);
}

bool CTexture::CreateEmpty(const char* name, std::uint32_t newWidth, std::uint32_t newHeight,
                           std::uint32_t newFormat, std::uint32_t newUsage)
{
    BeginCreate(name, newWidth, newHeight, newFormat, newUsage);
    if (newUsage & kTextureStaged)
        return CreateStagedCopy();
    return CreateDevice(nullptr, 0, false);
}

// CTexture2D -------------------------------------------------------------------------

bool CTexture2D::Load(const char* name)
{
    ReleaseData();
    if (!name)
        return false;
    if (!IsFinalTextures()) {
        const std::string source = WithExtension(name, "tga");
        if (HasPacked(source)) {
            bool mipmaps = true;
            bool hasOptions = false;
            ApplyOptionFile(WithExtension(name, "def").c_str(), mipmaps, hasOptions);
            SImageInfo info;
            void* pixels = nullptr;
            bool ok = LoadImageFile(source.c_str(), info, pixels, 1, 0);
            if (ok) {
                width = info.width;
                height = info.height;
                format = 6;
                usage = mipmaps ? kTextureMipmaps : 0;
                minFilter = mipmaps ? kFilterAnisotropicMipLinear : kFilterAnisotropic;
                magFilter = kFilterLinear;
                const void* faces[1] = {pixels};
                ok = CreateDevice(faces, std::uint64_t(info.width) * info.height * 4, false);
            }
            SetName(name);
            FreeImagePixels(pixels);
            return ok;
        }
    }
    IFile* file = OpenPackedFile(WithExtension(name, "tex"));
    const bool ok = file && LoadCompiled(name, file);
    CloseFile(file);
    SetName(name);
    return ok;
}

bool CTexture2D::CreateFromData(const char* name, const void* pixels, std::uint32_t newWidth,
                                std::uint32_t newHeight, std::uint32_t newFormat)
{
    BeginCreate(name, newWidth, newHeight, newFormat, 0);
    const void* faces[1] = {pixels};
    return pixels && CreateDevice(faces, GetTextureLevelBytes(newFormat, newWidth, newHeight), false);
}

CTexture2D::~CTexture2D()
{
    CTexture2D::ReleaseData();
    FreeCopy();
}

void CTexture2D::FreeCopy()
{
    FileFree(staging);
    staging = nullptr;
    stagingBytes = 0;
    uploadPending = false;
}

std::uint64_t CTexture2D::GetCopyBytes() const
{
    if (GetTextureRowBytes(format, width) > 0xFFFFFFFFu)
        return 0;
    return GetTextureLevelBytes(format, width, height);
}

void CTexture2D::ReleaseData()
{
    std::lock_guard<std::recursive_mutex> guard(copyMutex);
    // New contents follow; bytes still waiting for the old device object go.
    uploadPending = false;
    if (IsStaged() && !locked)
        FreeCopy();
    CTexture::ReleaseData();
}

void CTexture2D::ReleaseDevice()
{
    std::lock_guard<std::recursive_mutex> guard(copyMutex);
    // A locked copy may be in use on another thread, and a pending one holds
    // bytes for the next device object: both outlive the device object. A
    // staged texture's copy is its contents: it stays, and goes up again.
    if (IsStaged())
        uploadPending = staging != nullptr;
    else if (!locked && !uploadPending)
        FreeCopy();
    CTexture::ReleaseDevice();
}

bool CTexture2D::CreateStagedCopy()
{
    std::lock_guard<std::recursive_mutex> guard(copyMutex);
    FreeCopy();
    pool = 0;
    const std::uint64_t bytes = GetCopyBytes();
    if (bytes == 0 || ToDeviceFormat(format) == EFormat::Unknown)
        return false;
    staging = FileAlloc(bytes, static_cast<std::int32_t>(memoryCategory));
    if (!staging)
        return false;
    std::memset(staging, 0, static_cast<std::size_t>(bytes));
    stagingBytes = bytes;
    uploadPending = true;
    return true;
}

bool CTexture2D::PrepareStaged()
{
    std::lock_guard<std::recursive_mutex> guard(copyMutex);
    if (!IsStaged())
        return texture != TextureId::None;
    if (texture == TextureId::None) {
        bool restricted = false;
        if (!CreateDeviceTexture(false, false, restricted))
            return false;
        uploadPending = staging != nullptr;
    }
    // A copy still being written is not sent; the last upload stands.
    if (uploadPending && !locked && stagingBytes == GetCopyBytes()) {
        uploadPending = false;
        UploadLevel(0, 0, static_cast<const unsigned char*>(staging));
    }
    return true;
}

void CTexture2D::OnDeviceReset()
{
    std::lock_guard<std::recursive_mutex> guard(copyMutex);
    if (IsStaged()) {
        // The device object comes back when the texture is next prepared.
        ReleaseDevice();
        return;
    }
    CTexture::OnDeviceReset();
    if (!uploadPending || locked)
        return;
    uploadPending = false;
    // A target that follows the back buffer may have a new size: its old bytes do not fit.
    const bool fits = texture != TextureId::None && stagingBytes == GetCopyBytes();
    if (!fits || !UploadLevel(0, 0, static_cast<const unsigned char*>(staging)))
        FreeCopy();
}

bool CTexture2D::ReadBack()
{
    IDevice* device = GetDevice();
    if (!device || texture == TextureId::None || !staging)
        return false;
    const std::uint64_t rowBytes = GetTextureRowBytes(format, width);
    const std::uint32_t rows = GetTextureLevelRows(format, height);
    SLockedRect level;
    if (!device->LockTexture(texture, ECubeFace::PositiveX, 0, kLockReadOnly, level) || !level.bits)
        return false;
    const bool fits = level.pitch >= rowBytes;
    if (fits) {
        const auto* source = static_cast<const unsigned char*>(level.bits);
        auto* dest = static_cast<unsigned char*>(staging);
        for (std::uint32_t row = 0; row < rows; ++row)
            std::memcpy(dest + std::size_t(row) * rowBytes, source + std::size_t(row) * level.pitch,
                        static_cast<std::size_t>(rowBytes));
    }
    device->UnlockTexture(texture, ECubeFace::PositiveX, 0);
    return fits;
}

void* CTexture2D::Lock(std::uint32_t& pitch)
{
    std::lock_guard<std::recursive_mutex> guard(copyMutex);
    if (locked)
        Unlock();
    if (IsStaged()) {
        // No device call: the copy is the texture until it is prepared.
        if (!staging || stagingBytes != GetCopyBytes())
            return nullptr;
        locked = true;
        pitch = static_cast<std::uint32_t>(GetTextureRowBytes(format, width));
        return staging;
    }
    if (texture == TextureId::None)
        return nullptr;
    const std::uint64_t bytes = GetCopyBytes();
    if (bytes == 0)
        return nullptr;
    // The copy stays between locks and mirrors level 0, which only Unlock
    // writes; a render target is drawn into, so its level is read each time.
    const bool fresh = !staging || stagingBytes != bytes;
    if (fresh) {
        FreeCopy();
        staging = FileAlloc(bytes, static_cast<std::int32_t>(memoryCategory));
        if (!staging)
            return nullptr;
        stagingBytes = bytes;
    }
    if ((fresh || (usage & kTextureRenderTarget)) && !ReadBack()) {
        FreeCopy();
        return nullptr;
    }
    locked = true;
    pitch = static_cast<std::uint32_t>(GetTextureRowBytes(format, width));
    return staging;
}

void CTexture2D::Unlock()
{
    std::lock_guard<std::recursive_mutex> guard(copyMutex);
    if (!locked)
        return;
    locked = false;
    if (IsStaged()) {
        uploadPending = true;
        return;
    }
    if (texture == TextureId::None) {
        // The device is lost: the bytes reach the level when it is made again.
        uploadPending = stagingBytes != 0;
        return;
    }
    if (stagingBytes == GetCopyBytes())
        UploadLevel(0, 0, static_cast<const unsigned char*>(staging));
    else
        FreeCopy();
}

bool CTexture2D::IsLocked() const
{
    std::lock_guard<std::recursive_mutex> guard(copyMutex);
    return locked;
}

// CTextureCube -----------------------------------------------------------------------

bool CTextureCube::Load(const char* name)
{
    ReleaseData();
    const std::size_t length = name ? std::strlen(name) : 0;
    if (length < 4)
        return false;
    const std::string base(name, length - 4);
    const std::int32_t param = GetParam();
    if (!IsFinalTextures() && HasPacked(base + kCubeFaceSuffixes[0] + ".tga")) {
        SImageInfo infos[kCubeFaceCount];
        void* faces[kCubeFaceCount] = {};
        bool ok = true;
        for (std::uint32_t face = 0; ok && face < kCubeFaceCount; ++face)
            ok = LoadImageFile((base + kCubeFaceSuffixes[face] + ".tga").c_str(), infos[face], faces[face], 1,
                               (param & kCubeEnv) ? -8 : 0);
        ok = ok && infos[0].width == infos[0].height;
        for (std::uint32_t face = 1; ok && face < kCubeFaceCount; ++face)
            ok = infos[face].width == infos[0].width && infos[face].height == infos[0].height &&
                 infos[face].format == infos[0].format && infos[face].bitsPerPixel == infos[0].bitsPerPixel;
        if (ok) {
            bool mipmaps = false;
            bool hasOptions = false;
            ApplyOptionFile(WithExtension(name, "def").c_str(), mipmaps, hasOptions);
            width = infos[0].width;
            height = infos[0].height;
            format = infos[0].format;
            usage = mipmaps ? kTextureMipmaps : 0;
            magFilter = kFilterLinear;
            minFilter = mipmaps ? kFilterAnisotropicMipLinear : kFilterAnisotropic;
            const std::uint64_t faceBytes = std::uint64_t(width) * height * (infos[0].bitsPerPixel / 8);
            if ((param & kCubeAmbient) && (format == 6 || format == 11)) {
                std::uint32_t ambient[kCubeFaceCount][kAmbientCubeSize * kAmbientCubeSize];
                // Its own generator, seeded from the name: the same sky gives the same
                // ambient light whatever drew numbers before it.
                CRandom random(AmbientCubeSeed(name));
                ok = BuildAmbientCubeFaces(faces, width, ambient, random);
                width = height = kAmbientCubeSize;
                usage = 0;
                minFilter = kFilterAnisotropic;
                magFilter = kFilterLinear;
                addressU = addressV = addressW = kAddressClamp;
                const void* ambientFaces[kCubeFaceCount];
                for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
                    ambientFaces[face] = ambient[face];
                ok = ok && CreateDevice(ambientFaces, sizeof(ambient[0]), false);
            } else {
                ok = CreateDevice(faces, faceBytes, false);
            }
        }
        SetName(name);
        for (void* face : faces)
            FreeImagePixels(face);
        return ok;
    }
    IFile* file = nullptr;
    if (param & kCubeAmbient)
        file = OpenPackedFile(base + "_AMBIENT.tex");
    else if (param & kCubeEnv)
        file = OpenPackedFile(base + "_ENV.tex");
    if (!file)
        file = OpenPackedFile(base + ".tex");
    const bool ok = file && LoadCompiled(name, file);
    CloseFile(file);
    SetName(name);
    return ok;
}

bool CTextureCube::CreateFromData(const char* name, const void* const faces[kCubeFaceCount], std::uint32_t newWidth,
                                  std::uint32_t newHeight, std::uint32_t newFormat)
{
    BeginCreate(name, newWidth, newHeight, newFormat, 0);
    return faces && CreateDevice(faces, GetTextureLevelBytes(newFormat, newWidth, newHeight), false);
}

} // namespace Engine
