#pragma once
// Owns every server entity of one world: hands out their ids, serials and
// spawn groups, builds them from archetypes and destroys them, at once or at
// the end of the tick, and chooses the entities simulated each tick. Still to
// come: the per-tick passes, rebuilds, zones and stages.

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
class CEntity;
class CWorld;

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

    CWorld* world;                  // not owned
    CArchetypeManager* archetypes;  // not owned
    bool initialised = false;
    std::map<std::uint16_t, std::unique_ptr<CEntity>> entities;
    std::map<std::uint16_t, SPendingDestruction> pending;
    std::deque<SFreeId> freeIds;
    std::vector<CEntity*> updateList; // not owned
    std::set<std::uint16_t> queuedIds; // the ids in freeIds
    std::uint16_t nextId = 0;
    std::uint16_t nextSerial = 0;
    std::uint16_t spawnGroup = 0;
    bool holdSpawnGroup = false;
    EEntityManagerMode mode = ENTITY_MANAGER_NORMAL;
    bool focusPoint = false;
};
