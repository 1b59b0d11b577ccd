#pragma once
// Owns every server entity of one world: hands out their ids, serials and
// spawn groups, builds them from archetypes and destroys them, at once or at
// the end of the tick, chooses the entities simulated each tick and runs the
// per-tick passes over them. The queries, the stages and the lag-compensation
// passes come with their own work.

#include "core/math/Vector3.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CArchetype;
class CArchetypeManager;
class CComponentParamsMap;
class CBitReader;
class CEntity;
class CWorld;
class IDbgDraw;

enum EEntityManagerMode : std::int32_t {
    ENTITY_MANAGER_NORMAL = 0,
    ENTITY_MANAGER_FLUSHING = 1,
    ENTITY_MANAGER_DISCARDING_STAGE = 2,
    ENTITY_MANAGER_CLEARING = 3,
    ENTITY_MANAGER_REBUILDING = 4,
    ENTITY_MANAGER_DESTROYING_LEVEL = 5,
};

class CEntityManager {
public:
    static constexpr std::size_t kMaxEntities = 0xFFFE;
    static constexpr std::uint16_t kInvalidId = 0xFFFF;
    static constexpr float kHeartbeatPeriod = 0.5f;

    // Neither is owned. The archetype manager is handed in until the world
    // holds its own.
    CEntityManager(CWorld* world, CArchetypeManager* archetypes);
    CEntityManager(const CEntityManager&) = delete;
    CEntityManager& operator=(const CEntityManager&) = delete;
    virtual ~CEntityManager();

    // The world that owns the manager.
    CWorld* GetWorld() const { return world; }
    CArchetypeManager* GetArchetypeManager() const { return archetypes; }

    void Init() { initialised = true; }
    bool IsInitialised() const { return initialised; }
    // Every entity deleted, the ids given out from 0 again; the serials and
    // groups keep counting.
    void Clear();

    // Empty on failure: no free id, no archetype, or an entity that does not
    // initialise (its id then waits in the free queue).
    CHandle<CEntity> CreateEntity(std::uint8_t team, CArchetype* archetype, const CVector3& position,
                                  const CVector3& velocity, const CHandle<CEntity>& parent, std::int32_t zone,
                                  const CComponentParamsMap& params, std::int32_t direction, bool attach,
                                  std::uint32_t linkValue, std::uint32_t physicsTag);
    CHandle<CEntity> CreateEntityWithDefaultTeam(CArchetype* archetype, const CVector3& position,
                                                 const CVector3& velocity, const CHandle<CEntity>& parent,
                                                 std::int32_t zone, const CComponentParamsMap& params,
                                                 std::int32_t direction, bool attach, std::uint32_t linkValue,
                                                 std::uint32_t physicsTag);
    // By name; empty for a name the archetype manager lacks.
    CHandle<CEntity> SpawnEntity(std::uint8_t team, const std::string& archetype, const CVector3& position,
                                 const CVector3& velocity, const CHandle<CEntity>& parent, std::int32_t zone,
                                 const CComponentParamsMap& params, std::int32_t direction, bool attach,
                                 std::uint32_t linkValue, std::uint32_t physicsTag);
    CHandle<CEntity> SpawnEntityWithDefaultTeam(const std::string& archetype, const CVector3& position,
                                                const CVector3& velocity, const CHandle<CEntity>& parent,
                                                std::int32_t zone, const CComponentParamsMap& params,
                                                std::int32_t direction, bool attach, std::uint32_t linkValue,
                                                std::uint32_t physicsTag);

    // Attached to a live parent at its offset, turned by the parent's yaw.
    // Empty without a live parent or a known archetype.
    CHandle<CEntity> SpawnEntityAt(const std::string& archetype, const CHandle<CEntity>& parent, bool rotate,
                                   const CVector3& offset, float yawOffset, const CComponentParamsMap& params,
                                   bool useDefaultTeam);
    // A new entity in place of a registered one, with its id and serial;
    // with keepHandles the old handles reach the new entity. Empty for an id
    // that is not registered or an entity that does not initialise again.
    CHandle<CEntity> RebuildEntity(std::uint16_t id, bool keepHandles);

    // Empty for an id that is not registered.
    CHandle<CEntity> GetEntityById(std::uint16_t id) const;
    std::size_t GetEntityCount() const { return entities.size(); }

    // Entities made between the two share one group number.
    void BeginSpawnGroup() { holdSpawnGroup = true; }
    void EndSpawnGroup() { holdSpawnGroup = false; }

    // Normally deferred to the flush; what happens depends on the mode.
    void DestroyEntity(CEntity* entity, bool notify, bool withEffects);
    void DestroyEntityByHandle(const CHandle<CEntity>& handle, bool notify, bool withEffects);
    // Deletes a registered entity and queues its id; the world hears of the
    // id either way.
    void DestroyEntityNow(std::uint16_t id, bool notify);
    void FlushPendingDestructions();
    bool IsPendingDestruction(std::uint16_t id) const { return pending.contains(id); }
    EEntityManagerMode GetMode() const { return mode; }

    // The active entities to simulate this tick, highest PRIORITY first.
    // Without a player list only ALLWAYS_UPDATE entities and those of an
    // updated parent are chosen.
    void BuildUpdateList();
    const std::vector<CEntity*>& GetUpdateList() const { return updateList; }
    // Whether an entity of the update list has a focus point.
    bool HasFocusPoint() const { return focusPoint; }

    // Asks the world again about every queued id that is not yet reusable.
    void RefreshFreeIds();
    std::size_t GetFreeIdCount() const { return freeIds.size(); }

    // The per-tick passes, in this order, then the flush.
    void Update(float dt);
    void PostUpdate();
    void RecordTick();
    std::uint32_t GetHeartbeatCount() const { return heartbeatCount; }

    // To every entity's components, active or not.
    void BroadcastMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader);
    void ReleaseChangedArchetypes();
    // Entities that cannot be built again are deleted; false when any was.
    bool ReacquireArchetypes();
    // Every live enemy's health back to its start.
    void ResetEnemyHealth();
    // Of the enemy team, with a take-damage component.
    static bool IsLiveEnemy(const CEntity& entity);
    void SetDebugDraw(bool on) { debugDraw = on; }
    void DebugDraw(IDbgDraw& drawer);

    // One list of live enemies per zone of the level.
    void SetZoneCount(std::size_t count);
    const std::vector<CHandle<CEntity>>* GetZoneEnemies(std::int32_t zone) const;
    void OnEntityTeamChanged(CEntity* entity, std::uint8_t oldTeam, std::uint8_t newTeam);

private:
    struct SPendingDestruction {
        std::uint16_t id;
        bool notify;
    };
    struct SFreeId {
        std::uint16_t id;
        bool reusable;
    };

    // The next id to give, or false when none is free.
    bool TakeId(std::uint16_t& id);
    // Taken: registered, pending, queued as free, or the invalid id.
    bool IsIdTaken(std::uint16_t id) const;
    void PushFreeId(std::uint16_t id);
    // The zone's list when the index is in range, else null.
    std::vector<CHandle<CEntity>>* ZoneList(std::int32_t zone);
    void RemoveFromZone(CEntity& entity);

    CWorld* world;                  // not owned
    CArchetypeManager* archetypes;  // not owned
    bool initialised = false;
    bool debugDraw = false;
    std::map<std::uint16_t, std::unique_ptr<CEntity>> entities;
    std::map<std::uint16_t, SPendingDestruction> pending;
    std::deque<SFreeId> freeIds;
    std::vector<CEntity*> updateList; // not owned
    std::vector<std::vector<CHandle<CEntity>>> zoneEnemies;
    std::set<std::uint16_t> queuedIds; // the ids in freeIds
    std::uint16_t nextId = 0;
    std::uint16_t nextSerial = 0;
    std::uint16_t spawnGroup = 0;
    bool holdSpawnGroup = false;
    EEntityManagerMode mode = ENTITY_MANAGER_NORMAL;
    std::int32_t currentStageKey = -1;
    float heartbeatTimer = kHeartbeatPeriod;
    std::uint32_t heartbeatCount = 0;
    bool focusPoint = false;
};
