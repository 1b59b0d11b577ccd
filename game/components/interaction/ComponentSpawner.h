#pragma once
// SPAWNER: an entity that spawns others, at a list of offsets, either one
// archetype on a timer or a sequence of entries each with its own archetype,
// drop and delay. A pickup spawner refills when its item is taken; a
// user-controlled one spawns only when game code asks (the shop), and the
// survival hordes fill and step spawners from outside.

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

class CWorld;

struct SSpawnerEntry {
    std::string archetype;
    // 1 shifted left by the entry's drop type; 0 for entries added at run time.
    std::uint32_t dropBit = 0;
    float next = 3.0f; // seconds before this entry is spawned
    // The entry after this one may come while this one lives.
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
    const std::vector<SSpawnerEntry>& GetSequence() const { return sequence; }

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
    bool dropsAcquired = false;
    std::vector<CVector3> offsets;
    std::vector<SSpawnerEntry> sequence;

    static std::span<const ComponentKeys::SKey<CComponentSpawnerDef>> Keys();
};

class CComponentSpawner : public IComponent, public IWorldEventListener {
public:
    enum EState : std::int32_t {
        STATE_START = 0,    // spawns at the next update
        STATE_WAITING = 1,  // spawns only after an event
        STATE_TIMED = 2,    // spawns when the timer reaches the delay
        STATE_USER = 3,     // spawns only through SpawnFromUser
        STATE_FINISHED = 4, // the sequence has run out
    };
    static constexpr float kEnemyActivationDelay = 1.0f;
    // First flag word, while a pickup spawner is not holding its item.
    static constexpr std::uint32_t kSnapshotRefilling = 0x20000u | 0x80000u;
    static constexpr std::uint8_t kPickupTeam = 0;
    static constexpr std::uint8_t kUserSpawnTeam = 2;

    CComponentSpawner(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentSpawner() override { CComponentSpawner::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_SPAWNER; }
    // Its own copy of the sequence and the spawn effect's archetype; listens
    // to the world for the deaths and pickups of what it spawned.
    bool Init() override;
    void Deinit() override;
    void Update(float dt) override;
    void WriteSnapshot(SNetEntityState& state) override;
    // ENTITY_DEAD and ENTITY_PICKED of a tracked id.
    void OnWorldEvent(const SWorldEvent& event) override;

    // Back to the first entry and the starting state, nothing tracked.
    void Reset();
    // Destroys every tracked entity that is still there, then Reset.
    void DestroySpawnedAndReset();
    void AddSpawnEntry(const std::string& archetype, float next, bool spawnIfAlive);
    // Drops the runtime sequence, so that a driver that refills it between
    // rounds spawns only what it added last.
    void ClearSpawnEntries() { sequence.clear(); }
    // One spawn: the effect, then the next entry (or ARCH) or its drops.
    void SpawnNext();
    // Only in the user-controlled state and with a name; empty otherwise.
    CHandle<CEntity> SpawnFromUser(const std::string& archetype);

    std::int32_t GetState() const { return state; }
    float GetTimer() const { return timer; }
    std::size_t GetSequenceIndex() const { return sequenceIndex; }
    const std::vector<std::uint16_t>& GetSpawned() const { return spawned; }
    const std::vector<SSpawnerEntry>& GetSequence() const { return sequence; }
    const std::string& GetSpawnFxArchetype() const { return spawnFxArchetype; }

private:
    const CComponentSpawnerDef* SpawnerDef() const;
    std::int32_t StartState() const;
    // Timed when the entry about to come may come while its predecessor lives.
    std::int32_t StateAfterSpawn() const;
    void Spawn();
    // The offset to spawn at; false when every candidate cell is blocked.
    bool ChooseOffset(CVector3& offset);

    float timer = 0.0f;
    std::int32_t state = STATE_START;
    std::vector<std::uint16_t> spawned;
    std::size_t sequenceIndex = 0;
    std::vector<SSpawnerEntry> sequence;
    std::string spawnFxArchetype;
    CWorld* listeningTo = nullptr; // not owned
};
