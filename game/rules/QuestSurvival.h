#pragma once
// The survival quest: the whole level is the active zone while it runs, and
// hordes of growing size come through the level's survival spawners. Horde n
// brings 3 + 2n members per spawner, drawn from the dungeon template's
// SURVIVAL tile set, one spawn per spawner a second; the next horde comes
// when every member of the last one is dead or a minute after it began.

#include "game/rules/Quest.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <vector>

class CArchetypeSet;
class CEntity;
class CQuestManagerServer;
class CWorld;

class CQuestSurvival final : public IQuest {
public:
    static constexpr std::uint8_t kKind = kKindWholeLevel;
    static constexpr const char* kQuestName = "SURVIVAL";
    static constexpr const char* kSpawnerName = "ENEMY_SPAWNER_SURVIVAL";
    static constexpr const char* kTileSetName = "SURVIVAL";
    static constexpr float kFirstHordeDelay = 5.0f;
    static constexpr float kHordeTimeLimit = 60.0f;
    static constexpr float kSpawnInterval = 1.0f;
    static constexpr std::uint32_t kMaxMembersPerSpawner = 64;
    static constexpr std::uint32_t kMaxHorde = 255;
    static constexpr std::uint16_t kHordeCommand = 47;
    static constexpr std::uint8_t kStateStopped = 2;

    // Running from here on; the world is the manager's.
    explicit CQuestSurvival(CQuestManagerServer& manager);

    std::uint8_t GetKind() const override { return kKind; }
    std::uint8_t GetState() const override { return state; }
    void Update(float dt) override;
    void Stop() override;

    // 0 before the first horde.
    std::uint32_t GetHorde() const { return horde; }
    // Members per spawner of horde n.
    static std::uint32_t MembersFor(std::uint32_t n);
    std::size_t GetLivingMemberCount() const;

private:
    struct SHordeSpawner {
        CHandle<CEntity> entity;
        std::uint32_t left = 0; // spawns still to come
    };

    void StartHorde();
    // One spawn on each spawner that still has members to bring.
    void SpawnStep();
    bool IsSpawning() const;
    bool IsMemberDead(const CHandle<CEntity>& member) const;
    const CArchetypeSet* TileSet() const;

    CWorld* world; // not owned
    std::uint8_t state = kStateRunning;
    std::uint32_t horde = 0;
    // Since the quest began until the first horde, then since the horde began.
    float hordeTime = 0.0f;
    float spawnTime = 0.0f;
    bool nothingToSpawn = false;
    std::vector<SHordeSpawner> spawners;
    // Weak handles: a member destroyed by anything else just counts as dead.
    std::vector<CHandle<CEntity>> members;
};

// The survival quest for the manager's quest table.
IQuest* MakeSurvivalQuest(CQuestManagerServer& manager);
