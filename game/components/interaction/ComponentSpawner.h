#pragma once
// SPAWNER: an entity that spawns others, at a list of offsets, either one
// archetype on a timer or a sequence of entries each with its own archetype,
// drop and delay.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"
#include "game/world/WorldEvent.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct SSpawnerSequenceEntry {
    std::string archetype;
    // 1 shifted left by the entry's drop type.
    std::uint32_t dropBit = 0;
    float next = 3.0f; // seconds to the next entry
    bool spawnIfAlive = false;
};

class CComponentSpawnerDef : public IComponentDef {
public:
    explicit CComponentSpawnerDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentSpawnerDef() override { CComponentSpawnerDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_SPAWNER; }
    // ARCH, SPAWN_FX_ARCH and every sequence entry's ARCH, then the
    // archetypes of the drop types in the mask must be ready.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::string& GetArchetype() const { return archetype; }
    const std::string& GetSpawnFxArchetype() const { return spawnFxArchetype; }
    float GetSpawnTime() const { return spawnTime; }
    float GetRadius() const { return radius; }
    bool IsPickupSpawner() const { return pickupSpawner; }
    bool GetStartIdle() const { return startIdle; }
    bool GetLoopSequence() const { return loopSequence; }
    std::uint32_t GetMaxSpawnedEntities() const { return maxSpawnedEntities; }
    bool IsUserControlled() const { return userControlled; }
    // The DROP_GROUP bits and every sequence entry's drop bit.
    std::uint32_t GetDropTypeMask() const { return dropTypeMask; }
    const std::vector<CVector3>& GetOffsets() const { return offsets; }
    const std::vector<SSpawnerSequenceEntry>& GetSequence() const { return sequence; }

private:
    std::string archetype;
    std::string spawnFxArchetype;
    float spawnTime = 0.0f;
    float radius = 0.0f;
    bool pickupSpawner = false;
    bool startIdle = false;
    bool loopSequence = false;
    std::uint32_t maxSpawnedEntities = 0;
    bool userControlled = false;
    std::uint32_t dropTypeMask = 0;
    std::vector<CVector3> offsets;
    std::vector<SSpawnerSequenceEntry> sequence;

    static std::span<const ComponentKeys::SKey<CComponentSpawnerDef>> Keys();
};

class CComponentSpawner : public IComponent, public IWorldEventListener {
public:
    CComponentSpawner(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentSpawner() override { CComponentSpawner::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_SPAWNER; }
    // Its own copy of the sequence and the spawn effect's archetype.
    bool Init() override;
    void Deinit() override;
    void OnWorldEvent(const SWorldEvent&) override {}

    const std::vector<SSpawnerSequenceEntry>& GetSequence() const { return sequence; }
    const std::string& GetSpawnFxArchetype() const { return spawnFxArchetype; }

private:
    std::vector<CHandle<CEntity>> spawned;
    std::vector<SSpawnerSequenceEntry> sequence;
    std::size_t nextEntry = 0;
    std::string spawnFxArchetype;
};
