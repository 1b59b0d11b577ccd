#pragma once
// A material type: the shader family a kind of surface is drawn with, its
// fixed textures and the constants that do not depend on one material. Bind
// picks the variants the flags ask for and binds them; the multi-material
// then binds the material's own textures from GetFirstTextureStage and its
// constants from GetFirstPixelConstant.

#include "engine/device/EngineManaged.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CMatrix44;

namespace Engine {

// Permutation keys of the material sources (bit number = shader flag).
enum EMaterialKey : std::uint32_t {
    KEY_DIFFUSE_MAP = 1u << 5,
    KEY_DETAIL_MAP = 1u << 6,
    KEY_NORMAL_MAP = 1u << 7,
    KEY_SPECULAR_MAP = 1u << 8,
    KEY_TWO_SIDED = 1u << 9,
    KEY_EMISSIVE = 1u << 10,
    KEY_EMISSIVE_MAP = 1u << 11,
    KEY_REFLECTION = 1u << 12,
    KEY_RIM = 1u << 13,
    KEY_SKINNED = 1u << 14,
    KEY_LINEAR_FOG = 1u << 15,
    KEY_EXP_FOG = 1u << 16,
    KEY_EXP2_FOG = 1u << 17,
    KEY_HEIGHT_FOG = 1u << 18,
    KEY_SOFT_ALPHA = 1u << 19,
    KEY_MOTION_BLUR = 1u << 20,
    KEY_USE_VERTEX_ANIM = 1u << 24,
    KEY_DISSOLVE = 1u << 25,
    KEY_HIGHLIGHT = 1u << 26,
    KEY_ADDITIVE_FOG = 1u << 27,
    KEY_INSTANCING = 1u << 28,
    KEY_NEEDS_TANGENT_SPACE = 1u << 30,
};

// Element flag bits the material types read.
enum EMaterialFlag : std::uint32_t {
    MATERIAL_REFLECTION = 0x1,
    MATERIAL_EMISSIVE = 0x2,
    MATERIAL_RIM = 0x4,
    MATERIAL_TWO_SIDED = 0x8,
    MATERIAL_ALPHA_TEST = 0x10,
    MATERIAL_BLEND = 0x20,
    MATERIAL_NO_DEPTH_WRITE = 0x40,
    MATERIAL_DEPTH_ALWAYS = 0x80,
    MATERIAL_DISSOLVE = 0x100,
    MATERIAL_SKINNED = 0x200,
    MATERIAL_SOFT_ALPHA = 0x400,
    MATERIAL_VERTEX_ANIM = 0x800,
    MATERIAL_HIGHLIGHT = 0x1000,
    MATERIAL_INSTANCING = 0x2000,
    MATERIAL_SILHOUETTE = 0x4000,
};

// Texture mask bits.
enum EMaterialTexture : std::uint32_t {
    TEXTURE_DIFFUSE = 0x1,
    TEXTURE_NORMAL = 0x2,
    TEXTURE_SPECULAR = 0x4,
    TEXTURE_EMISSIVE = 0x10,
    TEXTURE_DETAIL = 0x20,
};

// The fog define of fog type 0 (none) to 4 (height).
std::uint32_t FogKey(std::uint32_t fogType);
// Entry i = the union of keys[b] over the set bits b of i (2^count entries).
std::vector<std::uint32_t> MakeBitVariants(std::initializer_list<std::uint32_t> keys);
// One block of the bit variants per fog type 0-4: entry bits + fog * 2^count.
std::vector<std::uint32_t> MakeFogBlockVariants(std::initializer_list<std::uint32_t> keys);

// The variants of one stage of one source file: (path, mask) pairs that
// compile the first time they are bound, so start-up costs only a check
// that the source exists.
class CShaderVariants {
public:
    CShaderVariants() = default;
    CShaderVariants(const CShaderVariants&) = delete;
    CShaderVariants& operator=(const CShaderVariants&) = delete;
    ~CShaderVariants();

    // Releases what is held, then registers the masks; false (nothing
    // registered) when the source is not in the packs.
    bool Register(CRasterizer* rasterizer, Platform::Gfx::EShaderStage stage, const char* path,
                  std::vector<std::uint32_t> masks);
    void Release();

    // Binds variant index, loading it first when it has not been tried; an
    // index outside the table leaves the bound shader of the stage as it is.
    // A variant that fails to compile binds none.
    void Bind(std::uint32_t index);
    // The handle of a variant, loading it when needed; -1 when it fails.
    std::int32_t Load(std::uint32_t index);

    const std::string& GetPath() const { return path; }
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(variants.size()); }
    std::uint32_t GetMask(std::uint32_t index) const { return index < variants.size() ? variants[index].mask : 0; }
    // Variants that have been loaded (or tried) so far.
    std::uint32_t GetLoadedCount() const;

private:
    struct SVariant {
        std::uint32_t mask = 0;
        std::int32_t handle = -1;
        bool tried = false;
    };

    CRasterizer* rasterizer = nullptr;
    Platform::Gfx::EShaderStage stage = Platform::Gfx::EShaderStage::Vertex;
    std::string path;
    std::vector<SVariant> variants;
};

class CMaterialType : public IEngineManaged {
public:
    explicit CMaterialType(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CMaterialType() override;
    CMaterialType(const CMaterialType&) = delete;
    CMaterialType& operator=(const CMaterialType&) = delete;

    // The base records this type, the flags and the texture mask as the
    // program's current material; subclasses then bind their shaders,
    // textures and constants.
    virtual void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput);
    virtual void Unbind();
    // The first sampler stage and pixel constant the material's own values may use.
    virtual std::int32_t GetFirstTextureStage() const { return 0; }
    virtual std::int32_t GetFirstPixelConstant() const { return 0; }

    bool IsBound() const { return bound; }
    const CShaderVariants& GetVertexVariants() const { return vertexVariants; }
    const CShaderVariants& GetPixelVariants() const { return pixelVariants; }
    CShaderVariants& GetVertexVariants() { return vertexVariants; }
    CShaderVariants& GetPixelVariants() { return pixelVariants; }

    // Releases what the type holds, then registers both tables; false at the
    // first source that is missing.
    bool LoadVariants(const char* vertexPath, std::vector<std::uint32_t> vertexMasks, const char* pixelPath,
                      std::vector<std::uint32_t> pixelMasks);

protected:
    CShaderVariants vertexVariants;
    CShaderVariants pixelVariants;
    bool bound = false;
};

// The program-wide current material, valid between a Bind and the next Unbind.
CMaterialType* GetCurrentMaterialType();
std::uint32_t GetCurrentMaterialFlags();
std::uint32_t GetCurrentTextureMask();

} // namespace Engine
