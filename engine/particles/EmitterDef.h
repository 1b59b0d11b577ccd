#pragma once
// The emitter definitions of a particle system, read from the EMITTERS blocks
// of a ".ps" file: a tree of particle emitters, emitters whose particles
// carry emitters, and groups. The resource owns the root and every node owns
// what it lists. Definitions are read once; the instances, renderers and
// carriers read their fields directly and change nothing.

#include "core/defs/DefNode.h"
#include "core/math/Vector3.h"
#include "engine/particles/ParticleNames.h"
#include "engine/resources/EffectDefs.h"

#include <cstdint>
#include <vector>

namespace Engine {

// What a particle-system file can make the game allocate. An instance builds
// its whole emitter tree, and reserves every pool, when it is created.
//
// Particles one emitter keeps: its pool (108 bytes a record) and, when
// sorted, its sort array are this size. Over ten times the heaviest shipped
// emitter (heavy rain, 700), and under 1 MB of pool.
constexpr std::uint32_t kMaxParticlesPerEmitter = 8192;
// Particles started a second (or a unit of distance, emitting by space):
// enough to refill the largest pool ten times a second, against 600 for the
// heaviest shipped rain. A pool takes no more than it has room for, so a
// higher rate only spends the frame on particles that are thrown away.
constexpr float kMaxEmitRate = 10.0f * kMaxParticlesPerEmitter;
// Emitters one carrier emitter carries: each is a whole emitter instance
// with its own pools, built up front. The shipped sparks carry 12.
constexpr std::uint32_t kMaxCarriedEmitters = 256;
// The particles a whole system can hold at once, every carried and on-death
// emitter counted (7 MB of pools), and the emitter instances it builds.
// Carriers multiply: 256 carriers of 256 carriers would pre-build 65,536
// emitters, so the tree as a whole is bounded too.
constexpr std::uint64_t kMaxParticlesPerSystem = 65536;
constexpr std::uint64_t kMaxEmittersPerSystem = 1024;

class CParticleSystem;
class CParticleSystemManager;
class IParticleModifier;
class IParticleRenderer;

class CBaseEmitter {
public:
    explicit CBaseEmitter(CParticleSystem* owner) : owner(owner) {}
    CBaseEmitter(const CBaseEmitter&) = delete;
    CBaseEmitter& operator=(const CBaseEmitter&) = delete;
    // Runs the class's Clear.
    virtual ~CBaseEmitter() = default;

    // Every key at its default; loaded.
    virtual bool InitDefaults();
    // The keys of every emitter; true.
    virtual bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block);
    virtual bool IsLoaded() const { return loaded; }
    // Deletes everything the definition owns; unloaded.
    virtual void Clear() { loaded = false; }
    virtual EEmitterType GetType() const = 0;
    // A group's member (the index must be valid); itself otherwise.
    virtual CBaseEmitter* GetEmitter(std::uint32_t) { return this; }

    // Editing, for a tool; the list forwards need a valid index.
    virtual bool AddEmitter() { return false; }
    virtual bool AddInitializer(const char*) { return false; }
    virtual bool AddModifier(const char*) { return false; }
    virtual bool RemoveEmitter(std::uint32_t) { return false; }
    virtual bool RemoveInitializer(std::uint32_t) { return false; }
    virtual bool RemoveModifier(std::uint32_t) { return false; }
    // The base version takes the six positions and the time mode only.
    virtual void SetParams(std::uint32_t maxParticles, float emitRate, float life, float delay, float parentVelocityScale,
                           float relativeX, float relativeY, float relativeZ, float cameraX, float cameraY, float cameraZ,
                           const char* emitModeName, const char* timeModeName, bool waitParticles,
                           bool attachedParticles);
    virtual bool SetRenderParams(bool, const char*, const char*, bool, const char*, std::int32_t) { return true; }
    virtual void SetMappingInfo(const float*, const float*, const std::uint32_t*) {}
    virtual void SetSort(const char*) {}
    virtual bool SetRenderer(const char*) { return true; }
    virtual void SetInitializerText(std::uint32_t, const char*, const char*) {}
    virtual void SetInitializerValue(std::uint32_t, const char*, float) {}
    virtual void SetModifierText(std::uint32_t, const char*, const char*) {}
    virtual void SetModifierValue(std::uint32_t, const char*, float) {}
    virtual void AddInitializerKey(std::uint32_t, float) {}
    virtual void AddModifierKey(std::uint32_t, float) {}
    virtual void RemoveInitializerKey(std::uint32_t, float) {}
    virtual void RemoveModifierKey(std::uint32_t, float) {}
    virtual void SetInitializerKeyValue(std::uint32_t, float, const char*, float) {}
    virtual void SetModifierKeyValue(std::uint32_t, float, const char*, float) {}

    CParticleSystem* GetOwner() const { return owner; }
    // The owner's manager, or the engine's when the owner has none.
    CParticleSystemManager* GetManager() const;

    CParticleSystem* owner;
    bool loaded = false;
    CVector3 relativePosition;
    CVector3 cameraRelativePosition;
    ETimeMode timeMode = TIME_MODE_TIME;

protected:
    void ReadBaseKeys(const DefinitionBlock::CDefNodeRef& block);
};

// The particles and emitter instances an instance of the tree builds, each
// saturating at UINT64_MAX.
struct SEmitterTreeSize {
    std::uint64_t particles = 0;
    std::uint64_t emitters = 0;
};
SEmitterTreeSize MeasureEmitterTree(const CBaseEmitter* root);

// PARTICLES and EMITTERS: emission, and the initializers and modifiers that
// run on each particle.
class CSingleEmitter : public CBaseEmitter {
public:
    using CBaseEmitter::CBaseEmitter;
    ~CSingleEmitter() override { CSingleEmitter::Clear(); }

    // DELAY and EMIT_MODE keep their values.
    bool InitDefaults() override;
    bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    bool AddInitializer(const char* name) override;
    bool AddModifier(const char* name) override;
    bool RemoveInitializer(std::uint32_t index) override;
    bool RemoveModifier(std::uint32_t index) override;
    void SetParams(std::uint32_t maxParticles, float emitRate, float life, float delay, float parentVelocityScale,
                   float relativeX, float relativeY, float relativeZ, float cameraX, float cameraY, float cameraZ,
                   const char* emitModeName, const char* timeModeName, bool waitParticles, bool attachedParticles) override;
    void SetInitializerText(std::uint32_t index, const char* key, const char* text) override;
    void SetInitializerValue(std::uint32_t index, const char* key, float value) override;
    void SetModifierText(std::uint32_t index, const char* key, const char* text) override;
    void SetModifierValue(std::uint32_t index, const char* key, float value) override;
    void AddInitializerKey(std::uint32_t index, float position) override;
    void AddModifierKey(std::uint32_t index, float position) override;
    void RemoveInitializerKey(std::uint32_t index, float position) override;
    void RemoveModifierKey(std::uint32_t index, float position) override;
    void SetInitializerKeyValue(std::uint32_t index, float position, const char* component, float value) override;
    void SetModifierKeyValue(std::uint32_t index, float position, const char* component, float value) override;

    CBaseEmitter* onDeathEmitter = nullptr;
    std::vector<IParticleModifier*> modifiers;
    std::vector<IParticleModifier*> initializers;
    std::uint32_t maxParticles = 100;
    float emitRate = 0.25f;
    float life = -1.0f;
    float delay = 0.0f;
    bool waitParticles = true;
    bool attachedParticles = false;
    float parentVelocityScale = 0.0f;
    ETimeMode emitMode = TIME_MODE_TIME;

protected:
    // The single-emitter part of a read: true when it all read. MAX_PARTICLES
    // is cut to the bound, with a line on stderr.
    bool ReadSingle(const DefinitionBlock::CDefNodeRef& block, std::uint32_t particleBound = kMaxParticlesPerEmitter);
};

// PARTICLES: particles drawn by a renderer with a one-material set.
class CParticleEmitter : public CSingleEmitter {
public:
    using CSingleEmitter::CSingleEmitter;
    ~CParticleEmitter() override { CParticleEmitter::Clear(); }

    bool InitDefaults() override;
    bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EEmitterType GetType() const override { return EMITTER_TYPE_PARTICLES; }
    // Blend names from the blend-factor table (unlisted: ZERO); a null
    // texture gives a material without one.
    bool SetRenderParams(bool soft, const char* sourceBlend, const char* destBlend, bool noDepthTest, const char* texture,
                         std::int32_t sublayer) override;
    // cells = (rows, columns), each at least 1.
    void SetMappingInfo(const float* offset, const float* scale, const std::uint32_t* cells) override;
    void SetSort(const char* name) override;
    // False when the name gives no renderer.
    bool SetRenderer(const char* name) override;

    CMultiMaterial* GetMaterial() const { return renderParams.materialSet; }
    std::int32_t GetSublayer() const { return static_cast<std::int32_t>(renderParams.record.values[1]); }

    IParticleRenderer* renderer = nullptr;
    float gridOffset[2] = {0.0f, 0.0f};
    float cellSize[2] = {1.0f, 1.0f};
    std::uint32_t rows = 1;
    std::uint32_t columns = 1;
    // The material set points at the record and the slot held here.
    SEffectRenderParams renderParams;
    EParticleSort sort = PARTICLE_SORT_NONE;

private:
    // A new one-material set over the render parameters as they stand.
    bool BuildMaterial(std::uint32_t slotCount);
};

// EMITTERS: every particle carries an emitter of the archetype.
class CEmittersEmitter : public CSingleEmitter {
public:
    using CSingleEmitter::CSingleEmitter;
    ~CEmittersEmitter() override { CEmittersEmitter::Clear(); }

    bool InitDefaults() override;
    bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EEmitterType GetType() const override { return EMITTER_TYPE_EMITTERS; }

    CBaseEmitter* archetype = nullptr;
};

// GROUP: emitters side by side. Members come from an EMITTERS block with other
// than one child, or from AddEmitter; never from the group's own block.
class CEmittersGroup : public CBaseEmitter {
public:
    using CBaseEmitter::CBaseEmitter;
    ~CEmittersGroup() override { CEmittersGroup::Clear(); }

    bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;
    EEmitterType GetType() const override { return EMITTER_TYPE_GROUP; }
    // Null outside the members.
    CBaseEmitter* GetEmitter(std::uint32_t index) override { return index < members.size() ? members[index] : nullptr; }
    // A new PARTICLES emitter with its defaults.
    bool AddEmitter() override;
    bool RemoveEmitter(std::uint32_t index) override;

    std::vector<CBaseEmitter*> members;
};

} // namespace Engine
