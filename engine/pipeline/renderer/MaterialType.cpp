/*
 * Builds the permutation mask tables of the material shaders, loads single variants on demand and
 * records which material type, flags and texture mask are current. Register stores masks alone;
 * Bind goes through Load, which asks the stage's shader manager for a handle once and keeps the
 * answer, good or bad, until Release. The position of a mask in its table is its variant index, so
 * the order of the keys given to the builders must match the bits that binding code composes. The
 * current-material record is shared by the whole program and does not own the type it points to.
 */
#include "engine/pipeline/renderer/MaterialType.h"

#include "core/files/FileSystem.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/ShaderManager.h"

#include <cstdio>

namespace Engine {

namespace {

CMaterialType* currentType = nullptr;
std::uint32_t currentFlags = 0;
std::uint32_t currentTextureMask = 0;

constexpr std::uint32_t kFogKeys[5] = {0, KEY_LINEAR_FOG, KEY_EXP_FOG, KEY_EXP2_FOG, KEY_HEIGHT_FOG};

} // namespace

// A type past 4 gives 0, the same key as no fog.
std::uint32_t FogKey(std::uint32_t fogType) { return fogType < 5 ? kFogKeys[fogType] : 0; }

std::vector<std::uint32_t> MakeBitVariants(std::initializer_list<std::uint32_t> keys)
{
    // Three keys give 8 entries; entry 5 (binary 101) is keys[0] | keys[2], and entry 0 has no
    // key.
    std::vector<std::uint32_t> masks(std::size_t(1) << keys.size(), 0);
    for (std::size_t i = 0; i < masks.size(); ++i) {
        std::size_t bit = 0;
        for (std::uint32_t key : keys) {
            if (i & (std::size_t(1) << bit))
                masks[i] |= key;
            ++bit;
        }
    }
    return masks;
}

std::vector<std::uint32_t> MakeFogBlockVariants(std::initializer_list<std::uint32_t> keys)
{
    const std::vector<std::uint32_t> bits = MakeBitVariants(keys);
    std::vector<std::uint32_t> masks;
    masks.reserve(bits.size() * 5);
    // Fog is the outer loop, so each fog type owns one contiguous block: with three keys, bit
    // index 2 under fog type 3 is entry 2 + 3 * 8 = 26.
    for (std::uint32_t fog = 0; fog < 5; ++fog)
        for (std::uint32_t mask : bits)
            masks.push_back(mask | kFogKeys[fog]);
    return masks;
}

// CShaderVariants -------------------------------------------------------------------

CShaderVariants::~CShaderVariants() { Release(); }

bool CShaderVariants::Register(CRasterizer* owner, Platform::Gfx::EShaderStage shaderStage, const char* sourcePath,
                               std::vector<std::uint32_t> masks)
{
    // Releasing before the checks means a failed Register leaves an empty table, where Bind does
    // nothing and Load gives -1.
    Release();
    CFileSystem* fileSystem = GetFileSystem();
    if (!owner || !sourcePath || !fileSystem || !fileSystem->HasPackedFile(sourcePath)) {
        std::fprintf(stderr, "Material shader source missing: %s\n", sourcePath ? sourcePath : "(none)");
        return false;
    }
    rasterizer = owner;
    stage = shaderStage;
    path = sourcePath;
    variants.resize(masks.size());
    for (std::size_t i = 0; i < masks.size(); ++i)
        variants[i].mask = masks[i];
    return true;
}

void CShaderVariants::Release()
{
    if (rasterizer) {
        const bool vertex = stage == Platform::Gfx::EShaderStage::Vertex;
        for (SVariant& variant : variants) {
            // Variants never tried, and those that failed, hold no handle to give back.
            if (variant.handle == -1)
                continue;
            if (vertex && rasterizer->GetVertexShaderManager())
                rasterizer->GetVertexShaderManager()->Release(variant.handle);
            else if (!vertex && rasterizer->GetPixelShaderManager())
                rasterizer->GetPixelShaderManager()->Release(variant.handle);
        }
    }
    variants.clear();
    path.clear();
    rasterizer = nullptr;
}

std::int32_t CShaderVariants::Load(std::uint32_t index)
{
    if (index >= variants.size())
        return -1;
    SVariant& variant = variants[index];
    if (!variant.tried) {
        // Marked before the attempt, so a variant that fails is reported once and not compiled
        // again at every bind.
        variant.tried = true;
        const std::int32_t mask = static_cast<std::int32_t>(variant.mask);
        if (stage == Platform::Gfx::EShaderStage::Vertex) {
            if (CVertexShaderManager* manager = rasterizer->GetVertexShaderManager())
                variant.handle = manager->Acquire(path.c_str(), mask);
        } else if (CPixelShaderManager* manager = rasterizer->GetPixelShaderManager()) {
            variant.handle = manager->Acquire(path.c_str(), mask);
        }
        if (variant.handle == -1)
            std::fprintf(stderr, "Material shader variant failed: %s (mask 0x%x)\n", path.c_str(), variant.mask);
    }
    return variant.handle;
}

void CShaderVariants::Bind(std::uint32_t index)
{
    // Load also rejects a bad index, but its -1 would then be set as the shader; returning here
    // keeps the bound one.
    if (index >= variants.size())
        return;
    const std::int32_t handle = Load(index);
    if (stage == Platform::Gfx::EShaderStage::Vertex)
        rasterizer->SetVertexShader(handle);
    else
        rasterizer->SetPixelShader(handle);
}

std::uint32_t CShaderVariants::GetLoadedCount() const
{
    std::uint32_t count = 0;
    for (const SVariant& variant : variants)
        count += variant.tried ? 1 : 0;
    return count;
}

// CMaterialType ---------------------------------------------------------------------

CMaterialType::~CMaterialType()
{
    // The record must not outlive the object it points to. Subclass parts are already destroyed
    // here, so this is the base Unbind and no subclass state is restored.
    if (currentType == this)
        CMaterialType::Unbind();
}

void CMaterialType::Bind(std::uint32_t flags, std::uint32_t textureMask, bool)
{
    bound = true;
    currentType = this;
    currentFlags = flags;
    currentTextureMask = textureMask;
}

void CMaterialType::Unbind()
{
    currentType = nullptr;
    currentFlags = 0;
    currentTextureMask = 0;
    bound = false;
}

bool CMaterialType::LoadVariants(const char* vertexPath, std::vector<std::uint32_t> vertexMasks,
                                 const char* pixelPath, std::vector<std::uint32_t> pixelMasks)
{
    vertexVariants.Release();
    pixelVariants.Release();
    // The && stops at a missing vertex source before the pixel table is touched. If the pixel
    // source is the missing one, the vertex table stays registered.
    return vertexVariants.Register(rasterizer, Platform::Gfx::EShaderStage::Vertex, vertexPath,
                                   std::move(vertexMasks)) &&
           pixelVariants.Register(rasterizer, Platform::Gfx::EShaderStage::Pixel, pixelPath, std::move(pixelMasks));
}

CMaterialType* GetCurrentMaterialType() { return currentType; }
std::uint32_t GetCurrentMaterialFlags() { return currentFlags; }
std::uint32_t GetCurrentTextureMask() { return currentTextureMask; }

} // namespace Engine
