#include "engine/device/Shader.h"

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Engine {

using namespace Platform::Gfx;

const char* const kShaderPermutationDefines[kShaderPermutationCount] = {
    "#define _POINT_LIGHT\n",      "#define _SPOT_LIGHT\n",        "#define _DIRECTIONAL_LIGHT\n",
    "#define _TEXTURE_PROJ\n",     "#define _SHADOW\n",            "#define _DIFFUSE_MAP\n",
    "#define _DETAIL_MAP\n",       "#define _NORMAL_MAP\n",         "#define _SPECULAR_MAP\n",
    "#define _TWO_SIDED\n",        "#define _EMISSIVE\n",           "#define _EMISSIVE_MAP\n",
    "#define _REFLECTION\n",       "#define _RIM\n",                "#define _SKINNED\n",
    "#define _LINEAR_FOG\n",       "#define _EXP_FOG\n",            "#define _EXP2_FOG\n",
    "#define _HEIGHT_FOG\n",       "#define _SOFT_ALPHA\n",         "#define _MOTION_BLUR\n",
    "#define _QUALITY 0\n",        "#define _QUALITY 1\n",          "#define _QUALITY 2\n",
    "#define _USE_VERTEX_ANIM\n",  "#define _DISSOLVE\n",           "#define _HIGHLIGHT\n",
    "#define _ADDITIVE_FOG\n",     "#define _INSTANCING\n",         "#define _SHADOW_MASK_EDGE\n",
    "#define _NEEDS_TANGENT_SPACE\n",
};

namespace {

constexpr std::size_t kMaxCacheName = 255;

const char* CacheMagic(EShaderStage stage) { return stage == EShaderStage::Vertex ? "VSCH" : "PSCH"; }

} // namespace

std::uint32_t GetShaderDefinesLength(std::uint32_t mask)
{
    std::uint32_t length = 0;
    for (std::uint32_t bit = 0; bit < kShaderPermutationCount; ++bit)
        if (mask & (1u << bit))
            length += static_cast<std::uint32_t>(std::strlen(kShaderPermutationDefines[bit]));
    return length;
}

bool WriteShaderDefines(char* buffer, std::uint32_t capacity, std::uint32_t mask)
{
    const std::uint32_t length = GetShaderDefinesLength(mask);
    if (!buffer || capacity < length + 1)
        return false;
    char* at = buffer;
    for (std::uint32_t bit = 0; bit < kShaderPermutationCount; ++bit) {
        if (mask & (1u << bit)) {
            const std::size_t lineLength = std::strlen(kShaderPermutationDefines[bit]);
            std::memcpy(at, kShaderPermutationDefines[bit], lineLength);
            at += lineLength;
        }
    }
    *at = '\0';
    return true;
}

std::uint32_t QualityToShaderFlag(std::uint32_t quality)
{
    switch (quality) {
    case 1: return 0x200000;
    case 2: return 0x400000;
    case 3: return 0x800000;
    default: return 0;
    }
}

std::string GetShaderCacheName(const char* path, std::uint32_t mask)
{
    char name[kMaxCacheName + 1];
    const int written = std::snprintf(name, sizeof(name), "%s.%x.cache", path ? path : "", mask);
    if (written < 0 || static_cast<std::size_t>(written) > kMaxCacheName)
        return std::string();
    return name;
}

void CShader::ReleaseData()
{
    if (shader != ShaderId::None) {
        IDevice* device = rasterizer ? rasterizer->GetDevice() : nullptr;
        if (device)
            device->ReleaseShader(shader);
        shader = ShaderId::None;
    }
    shaderLoaded = false;
    IManagedEngineResource::ReleaseData();
}

bool CShader::LoadCache(IDevice* device, const char* path)
{
    const std::string cacheName = GetShaderCacheName(path, GetMask());
    CFileSystem* fileSystem = GetFileSystem();
    IFile* file = fileSystem && !cacheName.empty() ? fileSystem->OpenPacked(cacheName.c_str()) : nullptr;
    if (!file)
        return false;
    unsigned char header[8];
    if (file->Read(header, 8) == 8 && std::memcmp(header, CacheMagic(stage), 4) == 0) {
        const std::uint32_t length = ReadLittleEndian32(header + 4);
        const std::uint32_t remaining = file->GetSize() - std::min(file->GetSize(), file->Tell());
        void* code = length <= remaining ? FileAlloc(length, MEMCAT_DEFAULT) : nullptr;
        if (code && file->Read(code, length) == length)
            shader = device->CreateShaderFromCode(stage, code, length);
        FileFree(code);
    }
    CloseFile(file);
    return shader != ShaderId::None;
}

bool CShader::Compile(IDevice* device, const char* path)
{
    CFileSystem* fileSystem = GetFileSystem();
    IFile* file = fileSystem ? fileSystem->OpenPacked(path) : nullptr;
    if (!file)
        return false;
    const std::uint32_t mask = GetMask();
    // The pipeline's shared helpers go after the defines, so they see them,
    // and before the "#line 1" of the source.
    std::uint32_t commonLength = 0;
    void* common = fileSystem->LoadFile(kShaderCommonPath, MEMCAT_FILE_SYSTEM, &commonLength, false);
    const std::uint32_t definesLength = GetShaderDefinesLength(mask) + commonLength;
    const std::uint64_t sourceLength = file->GetSize();
    // The defines and the source each end with a zero of their own.
    const std::uint64_t bytes = (std::uint64_t(definesLength) + 1 + sourceLength + 1 + 31) & ~std::uint64_t(31);
    auto* text = static_cast<char*>(FileAlloc(bytes, MEMCAT_FILE_SYSTEM));
    bool ok = false;
    if (text && WriteShaderDefines(text, definesLength - commonLength + 1, mask)) {
        if (common)
            std::memcpy(text + definesLength - commonLength, common, commonLength);
        text[definesLength] = '\0';
        char* source = text + definesLength + 1;
        if (file->Read(source, static_cast<std::uint32_t>(sourceLength)) == sourceLength) {
            source[sourceLength] = '\0';
            std::string log;
            shader = device->CompileShader(stage, source, static_cast<std::size_t>(sourceLength), text, &log);
            ok = shader != ShaderId::None;
            if (!ok)
                std::fprintf(stderr, "Shader compile failed: %s (mask 0x%x)\n%s\n", path, mask, log.c_str());
        }
    }
    FileFree(text);
    FreeFileBuffer(common);
    CloseFile(file);
    return ok;
}

bool CShader::Load(const char* path)
{
    // The path may be this resource's own name, which ReleaseData keeps.
    const std::string name = path ? path : "";
    ReleaseData();
    IDevice* device = rasterizer ? rasterizer->GetDevice() : nullptr;
    bool ok = false;
    if (device && !name.empty())
        ok = LoadCache(device, name.c_str()) || Compile(device, name.c_str());
    SetName(name.c_str());
    shaderLoaded = ok;
    return ok;
}

} // namespace Engine
