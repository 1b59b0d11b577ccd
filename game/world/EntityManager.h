#pragma once
// Owns every server entity of one world: hands out their ids, serials and
// spawn groups, builds them from archetypes and destroys them, at once or at
// the end of the tick, chooses the entities simulated each tick and runs the
// per-tick passes over them, rewinds and replays them for late inputs,
// answers the queries of the game code, keeps the live enemies of each zone
// and parks the entities of a stage while the players are elsewhere.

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
class CPlayer;
class CSnapshot;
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

    // Lag compensation: every active updated entity back by up to 8 ticks
    // (the update list is built again first), then forward one tick at a
    // time for ticks = n down to 1.
    void RewindEntities(std::uint32_t ticks);
    void ReplayTick(std::uint32_t ticks, float dt);
    // True while ReplayTick runs the entities' re-simulation.
    bool IsResimulating() const { return resimulating; }

    // The queries look through the update list: an entity made earlier in
    // the tick is not found. Where several pass, list order decides. The group mask meets the filter bits of the entity's
    // collision group, the team mask the entity's team mask.
    // Never an entity exactly at the centre; the first at a distance wins.
    // The distance is 3.4028235e38 when nothing is found.
    CHandle<CEntity> FindNearestEntity(const CVector3& centre, std::uint16_t groupMask, std::uint32_t teamMask,
                                       float* distance, const CHandle<CEntity>& excluded,
                                       float maxHealthPercent) const;
    // Appends; true when any was added.
    bool FindEntitiesInRadius(const CVector3& centre, std::uint16_t groupMask, std::uint32_t teamMask, float radius,
                              std::vector<CHandle<CEntity>>& found, const CHandle<CEntity>& excluded,
                              float minHealthPercent, float maxHealthPercent) const;
    bool IsAnyEntityNear(const CVector3& centre, std::uint16_t groupMask, std::uint32_t teamMask,
                         float radius) const;
    // The first in list order, not the nearest.
    bool FindEntityByName(const CVector3& centre, const std::string& name, float radius,
                          CHandle<CEntity>& found) const;
    // The nearest active one of the archetype name within the radius whose
    // take-damage component (if any) is not dead; found is left alone when
    // there is none.
    bool FindNearestByName(const CVector3& centre, const std::string& name, float radius,
                           CHandle<CEntity>& found) const;
    // Clears the list first.
    void FindEntitiesByName(const CVector3& centre, const std::string& name, float radius,
                            std::vector<CHandle<CEntity>>& found, bool includeInactive) const;
    // The live damageable entity closest in angle to the aim, within the
    // radius and the angle; a team mask of 0 on the entity always passes.
    CHandle<CEntity> FindTargetInCone(const CVector3& origin, const CVector3& aim, std::uint32_t teamMask,
                                      float radius, float maxAngle) const;
    // Away from the threats around the entity, beyond its friends, when the
    // way there is open; false leaves the entity's position.
    bool FindFleePosition(const CHandle<CEntity>& fleeing, float radius, float fleeDistance,
                          CVector3& position) const;

    // What the player's client receives of the entities this tick: its own
    // entity as the local player block, the others its views see (at their
    // refresh rates, stamped with the sequence when they changed), those that
    // went out of the near view or inactive once more as inactive, and the
    // ids of those out of every view in the removed list.
    void WriteSnapshot(std::uint32_t tick, std::uint32_t sequence, CPlayer& player, CSnapshot& snapshot,
                       const CSnapshot* previous);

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
    // Wakes the zone's live enemies after a second.
    void ActivateZone(std::int32_t zone);
    // Drops the handles of deleted enemies; 0 for a zone out of range.
    std::size_t CountZoneEnemies(std::int32_t zone);
    // Every list emptied; the number of zones stays.
    void ClearZones();

    // Parks the entities that do not persist under the key: out of the map
    // and inactive, their ids kept. Persistent entities stay, and so do those
    // waiting for the flush.
    void StoreLevelEntities(std::int32_t key);
    // Registers them again under their ids; false for a key with none.
    bool RestoreLevelEntities(std::int32_t key);
    // Deletes what is parked under the key; the clients never saw it.
    void DiscardLevelEntities(std::int32_t key);
    // Every registered entity that does not persist deleted.
    void DestroyAllEntities();
    void DiscardAllStages();
    // Parked and registered entities deleted, the ids given from 0 again.
    void DestroyEverything();
    bool HasStage(std::int32_t key) const { return stages.contains(key); }
    std::size_t GetParkedCount(std::int32_t key) const;

private:
    struct SPendingDestruction {
        std::uint16_t id;
        bool notify;
    };
    struct SFreeId {
        std::uint16_t id;
        bool reusable;
    };
    // Owned by its stage entry while parked.
    struct SParkedEntity {
        std::unique_ptr<CEntity> entity;
        bool wasActive;
    };

    // The next id to give, or false when none is free.
    bool TakeId(std::uint16_t& id);
    // Taken: registered, pending, queued as free, or the invalid id.
    bool IsIdTaken(std::uint16_t id) const;
    void PushFreeId(std::uint16_t id);
    // The zone's list when the index is in range, else null.
    std::vector<CHandle<CEntity>>* ZoneList(std::int32_t zone);
    void RemoveFromZone(CEntity& entity);
    // Deletes the parked entities of every stage, each with its key current.
    void DeleteAllParked();
    // Out of the update list, and so out of the queries' index.
    void DropFromUpdateList(CEntity* entity);

    // The update list split by the bits the queries filter on (the filter
    // bits of the collision group and the team mask), each part in list
    // order, so that a query walks only the entities whose group and team
    // can pass its masks. Built when a query first needs it after the list
    // or a team changed.
    struct SQueryEntry {
        CEntity* entity;
        std::uint32_t order; // the place in the update list
    };
    struct SQueryBucket {
        std::uint16_t groupBits;
        std::uint32_t teamMask;
        std::vector<SQueryEntry> members;
    };
    const std::vector<SQueryBucket>& QueryBuckets() const;
    // f(entry) for the members of every bucket that passes, bucket by bucket.
    template <class Passes, class F> void ForEachQueried(Passes&& passes, F&& f) const;
    // The entities of the buckets that pass, in list order.
    template <class Passes> const std::vector<SQueryEntry>& QueriedInOrder(Passes&& passes) const;

    // Deletes the registered entities with these ids that are still there,
    // then drops them from the update list and the pending destructions.
    void DeleteRegistered(const std::vector<std::uint16_t>& ids);

    CWorld* world;                  // not owned
    CArchetypeManager* archetypes;  // not owned
    bool initialised = false;
    bool debugDraw = false;
    std::map<std::uint16_t, std::unique_ptr<CEntity>> entities;
    std::map<std::uint16_t, SPendingDestruction> pending;
    std::deque<SFreeId> freeIds;
    std::vector<CEntity*> updateList; // not owned
    mutable std::vector<SQueryBucket> queryBuckets;
    mutable std::vector<SQueryEntry> queryScratch;
    mutable bool queryIndexValid = false;
    std::vector<std::vector<CHandle<CEntity>>> zoneEnemies;
    std::set<std::uint16_t> queuedIds; // the ids in freeIds
    std::map<std::int32_t, std::vector<SParkedEntity>> stages;
    std::set<std::uint16_t> parkedIds; // reserved while parked
    std::uint16_t nextId = 0;
    std::uint16_t nextSerial = 0;
    std::uint16_t spawnGroup = 0;
    bool holdSpawnGroup = false;
    EEntityManagerMode mode = ENTITY_MANAGER_NORMAL;
    std::int32_t currentStageKey = -1;
    float heartbeatTimer = kHeartbeatPeriod;
    std::uint32_t heartbeatCount = 0;
    bool focusPoint = false;
    bool resimulating = false;
};
