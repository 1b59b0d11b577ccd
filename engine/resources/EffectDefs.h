#pragma once
// The effect definitions read from text files and shared by name: particle
// systems ("ParticleSystems/"), decals ("Decals/") and rays, the beams drawn
// between two points. Each keeps the path it was asked for as its name,
// whether the load succeeded or not.

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "engine/device/ManagedEngineResource.h"
#include "engine/resources/EngineResourceManager.h"
#include "engine/resources/MaterialRecord.h"
#include "engine/particles/ParticleNames.h"

#include <cstdint>
#include <vector>

namespace DefinitionBlock {
class CDefNodeRef;
}

namespace Engine {

class CBaseEmitter;
class CBaseEmitterInst;
class CParticleSysInst;
class CMultiMaterial;
class IParticleModifier;
class IParticleRenderer;
class CPrimitiveBuffer;
class CRasterizerStateCache;

// The material of an effect: a one-material set that points at the record
// and the slot held here, so the structure stays where it was made.
struct SEffectRenderParams {
    SEffectRenderParams() = default;
    SEffectRenderParams(const SEffectRenderParams&) = delete;
    SEffectRenderParams& operator=(const SEffectRenderParams&) = delete;
    ~SEffectRenderParams() { Reset(); }

    // Releases the material set and resets the record and the slot.
    void Reset();
    // Builds the material from the render keys of a ray block; false when
    // the material set cannot be made.
    bool Read(const DefinitionBlock::CDefNodeRef& block, CRasterizerStateCache* cache);

    CMultiMaterial* materialSet = nullptr;
    SMaterialRecord record;
    STextureSlot slot;
};

class CParticleSystem : public IManagedEngineResource {
public:
    CParticleSystem(CRasterizer* rasterizer, IResourceManager* manager, std::int32_t param);
    ~CParticleSystem() override;

    bool LoadFromPath(const char* path) override;
    std::int32_t GetKind() const override { return kResourceParticleSystem; }
    void ReleaseData() override;
    bool Parse() override { return true; }

    // Takes PARTICLE_SYSTEM and in it EMITTERS from a parsed file and keeps
    // the emitter tree built from them; false when either is missing or the
    // tree cannot be built.
    bool LoadDefinition(const DefinitionBlock::CDefNodeRef& root);

    // Null when not loaded.
    const CBaseEmitter* GetRootEmitter() const { return rootEmitter; }
    bool IsDefinitionLoaded() const { return definitionLoaded; }

private:
    CBaseEmitter* rootEmitter = nullptr;
    bool definitionLoaded = false;
};

class CDecalDef : public IManagedEngineResource {
public:
    CDecalDef(CRasterizer* rasterizer, IResourceManager* manager, std::int32_t param);
    ~CDecalDef() override;

    bool LoadFromPath(const char* path) override;
    std::int32_t GetKind() const override { return kResourceDecal; }
    void ReleaseData() override;
    bool Parse() override { return true; }

    std::int32_t GetDiffuseTexture() const { return diffuseTexture; }
    std::int32_t GetSpecularTexture() const { return specularTexture; }
    std::int32_t GetNormalTexture() const { return normalTexture; }
    std::uint32_t GetSourceBlend() const { return sourceBlend; }
    std::uint32_t GetDestBlend() const { return destBlend; }
    std::int32_t GetPriority() const { return priority; }

private:
    std::int32_t diffuseTexture = -1;
    std::int32_t specularTexture = -1;
    std::int32_t normalTexture = -1;
    std::uint32_t sourceBlend = 4; // SRC_ALPHA
    std::uint32_t destBlend = 5;   // INV_SRC_ALPHA
    std::int32_t priority = 0;
};

// One beam of a ray.
class CSingleRay : public IEngineManaged {
public:
    CSingleRay(CRasterizer* rasterizer, CRasterizerStateCache* cache) : IEngineManaged(rasterizer), cache(cache) {}

    bool Read(const DefinitionBlock::CDefNodeRef& block);

    bool loaded = false;
    SEffectRenderParams renderParams;
    bool cameraAligned = false;
    float subdivisionsPerMetre = 2.0f;
    CColor startColor{1.0f, 1.0f, 1.0f, 1.0f};
    CColor endColor{1.0f, 1.0f, 1.0f, 1.0f};
    float noiseScaleX = 0.2f;
    float noiseScaleY = 0.2f;
    float width = 0.25f;
    float textureScale = 1.0f;
    float textureAnimScale = 1.0f;

private:
    CRasterizerStateCache* cache;
};

class CRay : public IManagedEngineResource {
public:
    CRay(CRasterizer* rasterizer, CRasterizerStateCache* cache, IResourceManager* manager, std::int32_t param);
    ~CRay() override;

    bool LoadFromPath(const char* path) override;
    std::int32_t GetKind() const override { return kResourceRay; }
    void ReleaseData() override;
    bool Parse() override { return true; }

    std::uint32_t GetSingleRayCount() const { return static_cast<std::uint32_t>(singleRays.size()); }
    const CSingleRay* GetSingleRay(std::uint32_t index) const
    {
        return index < singleRays.size() ? singleRays[index] : nullptr;
    }

private:
    CRasterizerStateCache* cache;
    std::vector<CSingleRay*> singleRays;
};

class CEngineParticleWrapper;
class CParticleSysPool;

// Owns everything particle-related: the definitions by name, the placed
// systems made from them and the wrappers game code holds, the effects
// nobody holds any more (stepped and drawn here until their last particle
// has died) and the two renderers.
class CParticleSystemManager : public CEngineResourceManager<CParticleSystem, kResourceParticleSystem> {
public:
    explicit CParticleSystemManager(CRasterizer* rasterizer) : CEngineResourceManager(rasterizer) {}
    ~CParticleSystemManager() override;
    CParticleSystem* CreateResource(int param) override;
    // Unloads first; the resource table, then the two renderers with their
    // rings when there is a device to make them on; false when either cannot
    // be made.
    bool Init() override;
    // The free-running effects, the renderers, then the resource table.
    void Unload();
    void Shutdown() override { Unload(); }

    // The factories of the definitions (engine/particles/). Each gives a new
    // object owned by the caller, or null for an unlisted type or name, a
    // failed read, or exhausted memory.
    // An unread emitter definition of the type, for the resource.
    CBaseEmitter* NewEmitterDef(CParticleSystem* owner, std::uint32_t type);
    CBaseEmitter* NewEmitterDefByName(CParticleSystem* owner, const char* name);
    // The emitter of a block by its EMITTER_TYPE, read.
    CBaseEmitter* ReadEmitterDef(CParticleSystem* owner, const DefinitionBlock::CDefNodeRef& block);
    // The emitter of an EMITTERS block: its only child, else a group of the
    // children that read (also none).
    CBaseEmitter* CreateEmitterDef(CParticleSystem* owner, const DefinitionBlock::CDefNodeRef& emitters);
    IParticleModifier* CreateParticleModifier(std::uint32_t type);
    IParticleModifier* CreateParticleModifierByName(const char* name);
    // By NAME, then its PARAMS block.
    IParticleModifier* ReadParticleModifier(const DefinitionBlock::CDefNodeRef& block);
    IParticleModifier* CreateParticleInitializer(std::uint32_t type);
    IParticleModifier* CreateParticleInitializerByName(const char* name);
    IParticleModifier* ReadParticleInitializer(const DefinitionBlock::CDefNodeRef& block);
    // The billboard or the trail renderer with a reference for the caller;
    // null for any other type.
    IParticleRenderer* GetRenderer(std::uint32_t type);
    IParticleRenderer* GetRendererByName(const char* name);
    // An emitter instance of the type (1, 2 or 3) for the placed system, and
    // one initialised from a definition; one reference, or null.
    CBaseEmitterInst* NewEmitterInstance(CParticleSysInst* system, std::uint32_t type);
    CBaseEmitterInst* CreateEmitterInstance(CParticleSysInst* system, const CBaseEmitter* definition);
    // The resource of a handle, or null.
    CParticleSystem* GetParticleSystem(std::int32_t handle) { return GetResource(handle); }

    // A placed system of the resource with one reference for the caller,
    // listed here; null for -1 or when its tree cannot be built.
    CParticleSysInst* CreateInstance(std::int32_t resource, std::uint32_t nodeFlags);
    // By file name, loaded when it is not yet; the system holds its own
    // reference on the resource.
    CParticleSysInst* CreateInstanceByName(const char* name, std::uint32_t nodeFlags);
    // A wrapper holding the only reference on a new system, or null.
    CEngineParticleWrapper* CreateParticleWrapper(std::int32_t resource, std::uint32_t nodeFlags);
    CEngineParticleWrapper* CreateParticleWrapperByName(const char* name, std::uint32_t nodeFlags);
    // A fire-and-forget effect, placed, tinted, filed in the quad tree and
    // run here to its end; a life of 0 or more replaces the definitions'.
    bool SpawnParticleSystem(std::int32_t resource, std::uint32_t nodeFlags, const CVector3& position,
                             const CVector3& scale, const CQuaternion& rotation, const CColor& color, float life);
    bool SpawnParticleSystemByName(const char* name, std::uint32_t nodeFlags, const CVector3& position,
                                   const CVector3& scale, const CQuaternion& rotation, const CColor& color,
                                   float life);
    // Takes over the caller's reference: the effect stops emitting at once
    // (STOPPED first, so no on-death emitter starts), drifts with the
    // velocity and goes with its last particle.
    void ReleaseInstance(CParticleSysInst* system, const CVector3& velocity);
    // The same for the wrapper's system; the wrapper is deleted.
    void ReleaseParticleWrapper(CEngineParticleWrapper* wrapper, const CVector3& velocity);
    // Steps the free-running effects and lets go of those no longer alive.
    void Update(float dt);
    void SubmitAll();
    // Lets go of every free-running effect; wrapped ones play on.
    void DestroyAll();
    // At the end of a frame: both renderers move to their next ring.
    void ResetRenderers();
    // From the system's destructor: the last system takes its place.
    void RemoveInstance(CParticleSysInst* system);
    // Every definition read again, every system's tree rebuilt in the state
    // it had.
    void ReloadAll();
    bool IsDebugDrawOn() const { return debugDraw; }
    void SetDebugDraw(bool on) { debugDraw = on; }
    // A pool of count pre-built systems, or null when one cannot be made.
    CParticleSysPool* CreateSystemPool(std::int32_t resource, std::uint32_t nodeFlags, std::uint32_t count);
    CParticleSysPool* CreateSystemPoolByName(const char* name, std::uint32_t nodeFlags, std::uint32_t count);

    std::size_t GetInstanceCount() const { return instances.size(); }
    CParticleSysInst* GetInstance(std::size_t index) const
    {
        return index < instances.size() ? instances[index] : nullptr;
    }
    std::size_t GetFreeRunningCount() const { return freeRunning.size(); }
    CParticleSysInst* GetFreeRunning(std::size_t index) const
    {
        return index < freeRunning.size() ? freeRunning[index].system : nullptr;
    }

private:
    struct SFreeRunning {
        CParticleSysInst* system; // one reference
        CVector3 position;
        CVector3 velocity;
    };

    void ReleaseRenderers();

    IParticleRenderer* billboardRenderer = nullptr;
    IParticleRenderer* trailRenderer = nullptr;
    std::vector<CParticleSysInst*> instances;
    std::vector<SFreeRunning> freeRunning;
    bool debugDraw = false;
};

// The engine's particle-system manager (the rasterizer's), or null.
CParticleSystemManager* GetParticleSystemManager();

// The decal and ray managers: engine/scene/effects/.
class CDecalManager;
class CRayManager;

} // namespace Engine
