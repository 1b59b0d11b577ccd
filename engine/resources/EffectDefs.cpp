/*
 * Fills particle systems, decals and rays from parsed definition files. Each LoadFromPath first
 * drops what the object held, then sets the name, then parses, so a reload never mixes old and new
 * resources. Particle systems hand the parsed root on to LoadDefinition, decals turn their map
 * keys into texture handles, and rays build one CSingleRay per child block, each with its own
 * material. The ReleaseData methods undo this and can run repeatedly, as they serve the reload,
 * failure and destructor paths alike.
 */
#include "engine/resources/EffectDefs.h"

#include "core/Threads.h"
#include "core/defs/DefNode.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/particles/EmitterDef.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/resources/TextureManager.h"

#include <cstdio>
#include <new>

namespace Engine {

namespace {

constexpr std::uint32_t kForwardMaterialType = 2;
constexpr std::uint32_t kBlendOne = 1;
constexpr std::uint32_t kBlendZero = 0;

bool ParseDefinitionFile(const char* path, DefinitionBlock::CDefNodeRef& root)
{
    return path && root.LoadDefFile(path, -1, false);
}

// Setting the handle to -1 makes a second release do nothing. It is also cleared when the texture
// manager no longer exists.
void ReleaseTexture(std::int32_t& handle)
{
    if (handle != -1)
        if (CTextureManager* textures = GetTextureManager())
            textures->Release(handle);
    handle = -1;
}

// Gives -1 for an absent key or without a texture manager, the same value ReleaseTexture skips.
std::int32_t LoadTexture(const DefinitionBlock::CDefNodeRef& block, const char* key)
{
    CTextureManager* textures = GetTextureManager();
    if (!block.HasParam(key) || !textures)
        return -1;
    return textures->Load(block.GetString(key, ""), 2);
}

} // namespace

void SEffectRenderParams::Reset()
{
    // The set goes first because it points at the record and the slot reset below.
    if (materialSet)
        materialSet->Release();
    materialSet = nullptr;
    ResetMaterialRecord(record);
    ResetTextureSlot(slot);
}

bool SEffectRenderParams::Read(const DefinitionBlock::CDefNodeRef& block, CRasterizerStateCache* cache)
{
    // The flags and the texture mask are only ORed in below, so they need a fresh record on every
    // read.
    Reset();
    materialSet = new (std::nothrow) CMultiMaterial(cache);
    if (!materialSet)
        return false;
    record.materialType = kForwardMaterialType;
    record.flags |= kMaterialFlagEffect;
    if (block.GetBool("SOFT_ALPHA", false))
        record.flags |= kMaterialFlagSoftAlpha;
    record.sourceBlend = BlendFactorFromName(block.GetString("SRC_BLEND", "SRC_ALPHA"));
    record.destBlend = BlendFactorFromName(block.GetString("DST_BLEND", "INV_SRC_ALPHA"));
    // ONE with ZERO simply overwrites the target, so only that pair stays opaque. The defaults,
    // SRC_ALPHA and INV_SRC_ALPHA, set both flags.
    if (record.sourceBlend != kBlendOne || record.destBlend != kBlendZero)
        record.flags |= kMaterialFlagTranslucent | kMaterialFlagBlend;
    if (block.GetBool("NO_Z_TEST", false))
        record.flags |= kMaterialFlagNoDepthTest;
    std::uint32_t slotCount = 0;
    if (block.HasParam("TEXTURE")) {
        // A name longer than the slot's array is cut short, but still terminated.
        std::snprintf(slot.name, sizeof slot.name, "%s", block.GetString("TEXTURE", ""));
        slot.usage = 1;
        record.textureMask |= 1;
        record.textureSlotCount = 1;
        slotCount = 1;
    }
    // The set receives addresses inside this object. An effect without a texture passes a null
    // slot and a count of 0.
    return materialSet->SetMaterials(&record, 1, slotCount ? &slot : nullptr, slotCount);
}

CParticleSystem::CParticleSystem(CRasterizer* rasterizer, IResourceManager* manager, std::int32_t param)
    : IManagedEngineResource(rasterizer, manager, param)
{
}

CParticleSystem::~CParticleSystem() { CParticleSystem::ReleaseData(); }

bool CParticleSystem::LoadFromPath(const char* path)
{
    ReleaseData();
    SetName(path);
    DefinitionBlock::CDefNodeRef root;
    return ParseDefinitionFile(path, root) && LoadDefinition(root);
}

// Can be called without LoadFromPath, since it deletes the old tree itself. On failure the system
// ends up released and not loaded.
bool CParticleSystem::LoadDefinition(const DefinitionBlock::CDefNodeRef& root)
{
    delete rootEmitter;
    rootEmitter = nullptr;
    // The cast gives null when the resource has no manager or one of another type; the engine's
    // own manager then builds the tree.
    auto* manager = dynamic_cast<CParticleSystemManager*>(GetManager());
    if (!manager)
        manager = GetParticleSystemManager();
    const DefinitionBlock::CDefNodeRef emitters = root.GetChild("PARTICLE_SYSTEM").GetChild("EMITTERS");
    if (!emitters.IsEmpty() && manager)
        rootEmitter = manager->CreateEmitterDef(this, emitters);
    if (rootEmitter) {
        const SEmitterTreeSize size = MeasureEmitterTree(rootEmitter);
        // The tree is measured after it is built. Exceeding either limit alone refuses it, while a
        // tree exactly at both is kept.
        if (size.particles > kMaxParticlesPerSystem || size.emitters > kMaxEmittersPerSystem) {
            std::fprintf(stderr,
                         "Particle system \"%s\": would hold %llu particles in %llu emitters, more than %llu "
                         "particles or %llu emitters; refused\n",
                         GetName().c_str(), static_cast<unsigned long long>(size.particles),
                         static_cast<unsigned long long>(size.emitters),
                         static_cast<unsigned long long>(kMaxParticlesPerSystem),
                         static_cast<unsigned long long>(kMaxEmittersPerSystem));
            delete rootEmitter;
            rootEmitter = nullptr;
        }
    }
    definitionLoaded = rootEmitter != nullptr;
    if (!definitionLoaded)
        ReleaseData();
    return definitionLoaded;
}

void CParticleSystem::ReleaseData()
{
    delete rootEmitter;
    rootEmitter = nullptr;
    definitionLoaded = false;
    IResource::ReleaseData();
}

CDecalDef::CDecalDef(CRasterizer* rasterizer, IResourceManager* manager, std::int32_t param)
    : IManagedEngineResource(rasterizer, manager, param)
{
}

CDecalDef::~CDecalDef() { CDecalDef::ReleaseData(); }

// Fails only when the file cannot be parsed: a map that gives no texture leaves its handle at -1
// and the decal still loads.
bool CDecalDef::LoadFromPath(const char* path)
{
    ReleaseData();
    SetName(path);
    DefinitionBlock::CDefNodeRef root;
    if (!ParseDefinitionFile(path, root))
        return false;
    priority = root.GetInt("PRIORITY", 0);
    sourceBlend = BlendFactorFromName(root.GetString("SRC_BLEND", "SRC_ALPHA"));
    destBlend = BlendFactorFromName(root.GetString("DST_BLEND", "INV_SRC_ALPHA"));
    diffuseTexture = LoadTexture(root, "DIFFUSE_MAP");
    specularTexture = LoadTexture(root, "SPECULAR_MAP");
    normalTexture = LoadTexture(root, "NORMAL_MAP");
    return true;
}

// Blend factors and priority keep their values here; the next successful load overwrites them.
void CDecalDef::ReleaseData()
{
    ReleaseTexture(normalTexture);
    ReleaseTexture(specularTexture);
    ReleaseTexture(diffuseTexture);
    IResource::ReleaseData();
}

// Missing keys fall back to the same values as the member defaults. The result depends on the
// material alone, so a block without beam keys can still succeed.
bool CSingleRay::Read(const DefinitionBlock::CDefNodeRef& block)
{
    startColor = CColor(block.GetFloat("START_COLOR_R", 1.0f), block.GetFloat("START_COLOR_G", 1.0f),
                        block.GetFloat("START_COLOR_B", 1.0f), block.GetFloat("START_COLOR_A", 1.0f));
    endColor = CColor(block.GetFloat("END_COLOR_R", 1.0f), block.GetFloat("END_COLOR_G", 1.0f),
                      block.GetFloat("END_COLOR_B", 1.0f), block.GetFloat("END_COLOR_A", 1.0f));
    noiseScaleX = block.GetFloat("NOISE_SCALE_X", 0.2f);
    noiseScaleY = block.GetFloat("NOISE_SCALE_Y", 0.2f);
    cameraAligned = block.GetBool("CAMERA_ALLIGNED", false);
    subdivisionsPerMetre = block.GetFloat("SUBS_PER_METER", 2.0f);
    width = block.GetFloat("WIDTH", 0.25f);
    textureScale = block.GetFloat("TEXTURE_SCALE", 1.0f);
    textureAnimScale = block.GetFloat("TEXTURE_ANIM_SCALE", 1.0f);
    loaded = renderParams.Read(block, cache);
    return loaded;
}

CRay::CRay(CRasterizer* rasterizer, CRasterizerStateCache* cache, IResourceManager* manager, std::int32_t param)
    : IManagedEngineResource(rasterizer, manager, param), cache(cache)
{
}

CRay::~CRay() { CRay::ReleaseData(); }

// All or nothing: one beam that cannot be read empties the whole ray.
bool CRay::LoadFromPath(const char* path)
{
    ReleaseData();
    SetName(path);
    DefinitionBlock::CDefNodeRef root;
    if (!ParseDefinitionFile(path, root))
        return false;
    const DefinitionBlock::CDefNodeRef rays = root.GetChild("RAYS");
    if (rays.IsEmpty())
        return false;
    const std::uint32_t count = rays.GetChildCount();
    singleRays.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* ray = new (std::nothrow) CSingleRay(rasterizer, cache);
        if (!ray || !ray->Read(rays.GetChildAt(i))) {
            // This beam is not in the list yet, so ReleaseData would miss it. If the third of four
            // fails, it is deleted here, ReleaseData deletes the first two, and the fourth is
            // never made.
            delete ray;
            ReleaseData();
            return false;
        }
        singleRays.push_back(ray);
    }
    return true;
}

// The ray owns its beams; deleting one also releases its material set through the destructor of
// its render parameters.
void CRay::ReleaseData()
{
    for (CSingleRay* ray : singleRays)
        delete ray;
    singleRays.clear();
    IResource::ReleaseData();
}

// Passes itself as the manager, the one LoadDefinition tries first. Gives null when memory runs
// out.
CParticleSystem* CParticleSystemManager::CreateResource(int param)
{
    return new (std::nothrow) CParticleSystem(rasterizer, this, param);
}

} // namespace Engine
