#pragma once
// SPAWN_ON_DESTROY: what an entity leaves behind when it goes: spawn entries,
// a single archetype and up to two drop groups. Its keys and resources are
// shared by SPAWN_ON_DEATH, which derives from it.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefBlocks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SSpawnOnDestroyEntry {
    std::uint32_t num = 1;
    std::string name;
    bool randomOffset = false;
    bool spawnCool = false;
    float spawnCoolForce = 1.0f;
};

class CComponentSpawnOnDestroyDef : public IComponentDef {
public:
    // Every drop type but NULL: what drops when nothing else is named.
    static constexpr std::uint32_t kAnyDropMask = 254;

    explicit CComponentSpawnOnDestroyDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentSpawnOnDestroyDef() override { CComponentSpawnOnDestroyDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_DESTROY; }
    bool HasClientPart() const override { return true; }
    // Every entry's archetype, then ARCHETYPE, then the archetypes of the
    // primary drop types through the drop tables; the first failure fails.
    bool AcquireResources() override;
    void ReleaseResources() override;

    bool GetSpawnInAngles() const { return spawnInAngles; }
    bool GetIgnoreDestroyNoImpact() const { return ignoreDestroyNoImpact; }
    bool GetInheritDamage() const { return inheritDamage; }
    float GetDamageFactor() const { return damageFactor; }
    const std::vector<SSpawnOnDestroyEntry>& GetEntries() const { return entries; }
    const std::string& GetArchetype() const { return archetype; }
    std::uint32_t GetDropTypeMask() const { return dropTypeMask; }
    const DefBlocks::DropProbabilities& GetProbabilities() const { return probabilities; }
    std::uint32_t GetSecondaryDropTypeMask() const { return secondaryDropTypeMask; }
    const DefBlocks::DropProbabilities& GetSecondaryProbabilities() const { return secondaryProbabilities; }

private:
    bool spawnInAngles = false;
    bool ignoreDestroyNoImpact = false;
    bool inheritDamage = false;
    float damageFactor = 1.0f;
    std::vector<SSpawnOnDestroyEntry> entries;
    std::string archetype;
    std::uint32_t dropTypeMask = 0;
    DefBlocks::DropProbabilities probabilities;
    std::uint32_t secondaryDropTypeMask = 0;
    DefBlocks::DropProbabilities secondaryProbabilities;
    // What AcquireResources holds, for a balanced release.
    std::size_t acquiredEntries = 0;
    bool archetypeAcquired = false;
    bool dropsAcquired = false;
};

// Leaves the definition's entities behind when its entity goes; a spawn
// may force one archetype instead.
class CComponentSpawnOnDestroy : public IComponent {
public:
    CComponentSpawnOnDestroy(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}

    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_DESTROY; }
    // FORCED_ARCHETYPE, when given, names the one archetype to leave.
    void ApplyParams(const CComponentParams& params) override;

    // Only the destroy type leaves things here; the death variant waits for
    // its DEAD event.
    void OnDestroyed(bool noDrops) override;

    // The forced archetype alone when forced; else the drops (unless
    // noDrops), ARCHETYPE, then the entries. The killer is not used.
    void SpawnArchetypes(const CHandle<CEntity>& killer, bool noDrops);

    bool IsForced() const { return forced; }
    const std::string& GetForcedArchetype() const { return forcedArchetype; }

private:
    bool forced = false;
    std::string forcedArchetype;
};
