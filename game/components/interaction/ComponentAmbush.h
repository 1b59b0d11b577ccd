#pragma once
// AMBUSH: an enemy group that springs out when players come near. The
// definition owns the enemy-group table its waves are drawn from, loaded
// from the file ENEMY_GROUP names.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/components/EnemyGroup.h"
#include "game/world/EntityEvent.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CComponentAmbushDef : public IComponentDef {
public:
    explicit CComponentAmbushDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentAmbushDef() override { CComponentAmbushDef::Clear(); }

    // The keys when the base Load succeeded, then the enemy-group table:
    // false when ENEMY_GROUP names no file that loads (an empty name too).
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    // Drops the table.
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_AMBUSH; }
    // The named archetypes of the three archetype keys, then the table's.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // Each range's upper end defaults to the value read before it.
    std::uint32_t GetMinMinSteps() const { return minMinSteps; }
    std::uint32_t GetMaxMinSteps() const { return maxMinSteps; }
    std::uint32_t GetMinMaxSteps() const { return minMaxSteps; }
    std::uint32_t GetMaxMaxSteps() const { return maxMaxSteps; }
    std::uint32_t GetMinEnemyCount() const { return minEnemyCount; }
    std::uint32_t GetMaxEnemyCount() const { return maxEnemyCount; }
    std::uint32_t GetWaves() const { return waves; }
    float GetWaveTimer() const { return waveTimer; }
    const std::string& GetAdditionalSpawnArchetype() const { return additionalSpawnArchetype; }
    const std::string& GetEndArchetype() const { return endArchetype; }
    const std::string& GetAttachToEnemiesArchetype() const { return attachToEnemiesArchetype; }
    bool GetAdditionalAsEnemy() const { return additionalAsEnemy; }
    bool GetForceSpecialEnemy() const { return forceSpecialEnemy; }
    // An entity event; ENTITY_EVENT_NONE when none is named.
    std::int32_t GetEntityActivationEvent() const { return entityActivationEvent; }
    const std::string& GetEnemyGroup() const { return enemyGroup; }
    // Null until a Load has made it.
    const CEnemyGroupTable* GetEnemyGroupTable() const { return enemyGroupTable.get(); }

private:
    std::uint32_t minMinSteps = 2;
    std::uint32_t maxMinSteps = 2;
    std::uint32_t minMaxSteps = 3;
    std::uint32_t maxMaxSteps = 2;
    std::uint32_t minEnemyCount = 8;
    std::uint32_t maxEnemyCount = 8;
    std::uint32_t waves = 1;
    float waveTimer = 5.0f;
    std::string additionalSpawnArchetype;
    std::string endArchetype;
    std::string attachToEnemiesArchetype;
    bool additionalAsEnemy = false;
    bool forceSpecialEnemy = false;
    std::int32_t entityActivationEvent = ENTITY_EVENT_NONE;
    std::string enemyGroup;
    std::unique_ptr<CEnemyGroupTable> enemyGroupTable;

    static std::span<const ComponentKeys::SKey<CComponentAmbushDef>> Keys();
};

// Springs when its entity's trigger reports the first entry: waves of
// enemies around it, every WAVE_TIMER seconds or on each activation event;
// in timer mode, END_ARCHETYPE and AMBUSH_FINISHED once the enemies are gone.
class CComponentAmbush : public IComponent {
public:
    CComponentAmbush(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentAmbush() override { CComponentAmbush::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_AMBUSH; }

    // The enemy spawner over the definition's table.
    bool Init() override;
    void Deinit() override;
    void Update(float dt) override;
    void WriteSnapshot(SNetEntityState& state) override;
    // The first living entrant triggers it; later ones do nothing.
    void OnEntityEntered(const CHandle<CEntity>& other) override;
    // The activation event spawns a wave once triggered.
    void HandleEntityEvent(const SEntityEvent& event) override;

    // One wave: nothing until triggered; enemies only with a dungeon.
    void SpawnWave();

    bool IsTriggered() const { return trigger.IsValid(); }
    std::uint32_t GetWavesSpawned() const { return wavesSpawned; }
    float GetWaveTimer() const { return waveTimer; }
    const std::vector<CHandle<CEntity>>& GetEnemies() const { return waveMembers; }

private:
    const CComponentAmbushDef* AmbushDef() const;

    std::uint32_t wavesSpawned = 0;
    float waveTimer = 0.0f;
    // Empty until something enters the volume; then the ambush's own entity.
    CHandle<CEntity> trigger;
    std::unique_ptr<CEnemyGroupSpawner> spawner;
    std::vector<CHandle<CEntity>> waveMembers;
};
