#pragma once
// SPAWN step: spawns NUM entities of an archetype next to the script's source,
// one per INTERVAL, then waits until none of them is alive.

#include "game/world/GameDefs.h"
#include "game/world/Handle.h"
#include "game/world/Process.h"

#include <cstdint>
#include <string>
#include <vector>

class CEntity;
class CWorldEventScript;

class CSpawnAction : public CProcess {
public:
    explicit CSpawnAction(CWorldEventScript* manager) : manager(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& node) override;
    void Update(float dt) override;
    // One entity at the source plus the offsets; nothing (retried on the next
    // update) without a random dungeon, a live source or a spawned entity.
    // The source is held from the first try on, so that an entity that takes
    // over a gone source's id is never taken for it.
    void SpawnOne();

    std::int32_t GetTeam() const { return team; }
    std::uint32_t GetNum() const { return num; }
    float GetInterval() const { return interval; }
    const std::string& GetArchetype() const { return archetype; }
    bool GetWaitForKill() const { return waitForKill; }
    bool GetPlaceRandom() const { return placeRandom; }
    float GetOffsetX() const { return offsetX; }
    float GetOffsetZ() const { return offsetZ; }
    std::uint32_t GetSpawnedCount() const { return spawnedCount; }
    const std::vector<CHandle<CEntity>>& GetSpawned() const { return spawned; }

private:
    CWorldEventScript* manager;
    std::vector<CHandle<CEntity>> spawned;
    // The EFaction of the spawned entities.
    std::int32_t team = FACTION_ENEMIES;
    std::uint32_t num = 0;
    float interval = 0.0f;
    std::string archetype;
    // Kept as read; a spawn step always waits for its kills and always
    // spawns at the offsets.
    bool waitForKill = false;
    bool placeRandom = true;
    float offsetX = 0.0f;
    float offsetZ = 0.0f;
    float spawnTimer = 0.0f;
    std::uint32_t spawnedCount = 0;
    CHandle<CEntity> source;
    bool sourceTaken = false;
};
