#pragma once
// SPAWN_ON_CREATE: what an entity brings with it when it is made: up to two
// archetypes at their offsets, a particle system and drops.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <span>
#include <string>

class CComponentSpawnOnCreateDef : public IComponentDef {
public:
    explicit CComponentSpawnOnCreateDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentSpawnOnCreateDef() override { CComponentSpawnOnCreateDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_CREATE; }
    bool HasClientPart() const override { return true; }
    // The particle system, the two archetypes, then the archetypes of the
    // mask's drop types through the drop tables; the first failure fails.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::string& GetArchetype() const { return archetype; }
    const std::string& GetArchetype2() const { return archetype2; }
    const CVector3& GetOffset() const { return offset; }
    const CVector3& GetOffset2() const { return offset2; }
    const std::string& GetParticleSystem() const { return particleSystem; }
    // -1 until AcquireResources, and for an empty name.
    std::int32_t GetParticleSystemHandle() const { return particleSystemHandle; }
    std::uint32_t GetDropTypeMask() const { return dropTypeMask; }
    const std::string& GetSpawnOnBone() const { return spawnOnBone; }
    bool GetAttachToOwner() const { return attachToOwner; }
    bool GetInheritOwner() const { return inheritOwner; }
    bool GetAmbushBehaviour() const { return ambushBehaviour; }

private:
    std::string archetype;
    std::string archetype2;
    CVector3 offset;
    CVector3 offset2;
    std::string particleSystem;
    std::int32_t particleSystemHandle = -1;
    std::uint32_t dropTypeMask = 0;
    std::string spawnOnBone;
    bool attachToOwner = false;
    bool inheritOwner = true;
    bool ambushBehaviour = false;
    // What AcquireResources holds, for a balanced release.
    int acquiredArchetypes = 0;
    bool dropsAcquired = false;

    static std::span<const ComponentKeys::SKey<CComponentSpawnOnCreateDef>> Keys();
};

class CComponentSpawnOnCreate : public IComponent {
public:
    CComponentSpawnOnCreate(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentSpawnOnCreate() override { CComponentSpawnOnCreate::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_CREATE; }

    // ARCHETYPE, ARCHETYPE2, then the drops, once.
    bool Init() override;
    // With AMBUSH_BEHAVIOUR, the entity's physics goes off while the tracked
    // entity is gone.
    void Update(float dt) override;
    void Deinit() override;

    const CHandle<CEntity>& GetTracked() const { return tracked; }

private:
    void SpawnOne(const std::string& name, const CVector3& offset);
    void SpawnDrops();

    CHandle<CEntity> tracked;
};
