#pragma once
// Vertex and pixel shaders: one GLSL source under "Shaders/" serves many
// variants, each chosen by a permutation mask whose bits put "#define" lines
// in front of the source. A precompiled "%s.%x.cache" in the archives is used
// when present; otherwise the source is compiled.

#include "engine/device/ManagedEngineResource.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <string>

namespace Engine {

constexpr std::uint32_t kShaderPermutationCount = 31;
// Prepended to every compiled source when the packs hold it.
constexpr const char* kShaderCommonPath = "Shaders/Common.glsl";
extern const char* const kShaderPermutationDefines[kShaderPermutationCount];

std::uint32_t GetShaderDefinesLength(std::uint32_t mask);
// Writes the lines of the mask and a terminating zero; false (nothing
// written) when capacity is below the length plus 1.
bool WriteShaderDefines(char* buffer, std::uint32_t capacity, std::uint32_t mask);
// 1, 2, 3 give the _QUALITY 0, 1, 2 bits; anything else 0.
std::uint32_t QualityToShaderFlag(std::uint32_t quality);
// "%s.%x.cache"; empty when the name would pass 255 characters.
std::string GetShaderCacheName(const char* path, std::uint32_t mask);

class CShader : public IManagedEngineResource {
public:
    CShader(CRasterizer* rasterizer, IResourceManager* manager, std::int32_t param, Platform::Gfx::EShaderStage stage)
        : IManagedEngineResource(rasterizer, manager, param), stage(stage)
    {
    }
    ~CShader() override { CShader::ReleaseData(); }

    bool LoadFromPath(const char* path) override { return Load(path); }
    // Loads the shader of the path with the resource's own mask.
    bool Load(const char* path);
    bool Reload() { return Load(GetName().c_str()); }
    void ReleaseData() override;
    bool Parse() override { return true; }

    Platform::Gfx::ShaderId GetDeviceShader() const { return shader; }
    bool IsShaderLoaded() const { return shaderLoaded; }
    std::uint32_t GetMask() const { return static_cast<std::uint32_t>(GetParam()); }

private:
    bool LoadCache(Platform::Gfx::IDevice* device, const char* path);
    bool Compile(Platform::Gfx::IDevice* device, const char* path);

    Platform::Gfx::EShaderStage stage;
    Platform::Gfx::ShaderId shader = Platform::Gfx::ShaderId::None;
    bool shaderLoaded = false;
};

class CVertexShader : public CShader {
public:
    CVertexShader(CRasterizer* rasterizer, IResourceManager* manager, std::int32_t param)
        : CShader(rasterizer, manager, param, Platform::Gfx::EShaderStage::Vertex)
    {
    }
    std::int32_t GetKind() const override { return kResourceVertexShader; }
};

class CPixelShader : public CShader {
public:
    CPixelShader(CRasterizer* rasterizer, IResourceManager* manager, std::int32_t param)
        : CShader(rasterizer, manager, param, Platform::Gfx::EShaderStage::Pixel)
    {
    }
    std::int32_t GetKind() const override { return kResourcePixelShader; }
};

} // namespace Engine
