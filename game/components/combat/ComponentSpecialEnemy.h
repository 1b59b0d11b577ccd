#pragma once
// SPECIAL_ENEMY: the extra powers of a special enemy, the kinds it may take
// and what it drops.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/rules/RuleNames.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

class CComponentSpecialEnemyDef : public IComponentDef {
public:
    explicit CComponentSpecialEnemyDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    // An ALLOWED_TYPES entry without TYPE is bad data and fails the Load.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_SPECIAL_ENEMY; }
    bool HasClientPart() const override { return true; }
    // POISON_PARTICLES, then POISONFIELD and PROJ_ORBIT_ENEMY_FIRE, then the
    // drop types of the mask ready; the first failure ends it.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // Whether (with the percent bonus) and which allowed kind, from its own
    // generator on the seed; NONE also when no kind is allowed.
    std::int32_t RollType(std::uint16_t seed, float bonus) const;

    float GetProbability() const { return probability; }
    const std::string& GetPoisonParticles() const { return poisonParticles; }
    std::int32_t GetPoisonParticlesHandle() const { return poisonParticlesHandle; }
    // ESpecialEnemyType values, in order.
    const std::vector<std::int32_t>& GetAllowedTypes() const { return allowedTypes; }
    std::uint32_t GetDropTypeMask() const { return dropTypeMask; }
    const DefBlocks::DropProbabilities& GetDropProbabilities() const { return dropProbabilities; }

private:
    float probability = 5.0f;
    std::string poisonParticles = "ParticleSystems/DebuffVenom.ps";
    std::int32_t poisonParticlesHandle = -1;
    std::vector<std::int32_t> allowedTypes;
    std::uint32_t dropTypeMask = 0;
    DefBlocks::DropProbabilities dropProbabilities;
    // How many of the two fixed archetypes the last acquisition took.
    int archetypesHeld = 0;
};

class CComponentSpecialEnemy : public IComponent {
public:
    // What FIRE and POISON spawn.
    static constexpr const char* kOrbiterArchetype = "PROJ_ORBIT_ENEMY_FIRE";
    static constexpr const char* kPoisonFieldArchetype = "POISONFIELD";
    static constexpr const char* kPoisonTag = "SPECIAL_POISON";
    static constexpr int kOrbiterCount = 6;
    static constexpr float kForcedBonus = 100.0f;

    CComponentSpecialEnemy(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentSpecialEnemy() override { CComponentSpecialEnemy::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_SPECIAL_ENEMY; }
    void Update(float dt) override { IComponent::Update(dt); }
    // The orbiters follow the enemy's activity.
    void OnActiveChanged(bool active, float delay) override;
    void WriteSnapshot(SNetEntityState& state) override;
    // The kind reaches clients in the snapshot only.
    void WriteSpawnData(SNetPlayerBlock& block) override { IComponent::WriteSpawnData(block); }
    // Rolls with a seed of the world's generator and its bonus, then applies.
    bool Init() override;
    // SPECIAL_ENEMY_TYPE names the kind; FORCE_SPECIAL_ENEMY rolls again
    // with a certain chance for an enemy that is still plain.
    void ApplyParams(const CComponentParams& params) override;
    // A champion taken apart while it stays (a rebuild, a second Init) takes
    // its fire down, or each new Init would add six more; when the champion
    // itself is destroyed the orbiters run out on their own.
    void Deinit() override;
    // DEAD: the extra drops, and POISON's field.
    void HandleEntityEvent(const SEntityEvent& event) override;

    // The kind's stats, ability and ignore-evade on the entity.
    void ApplyType();
    std::int32_t GetSpecialType() const { return specialType; }
    const std::vector<CHandle<CEntity>>& GetOrbiters() const { return orbiters; }

private:
    const CComponentSpecialEnemyDef* Def() const { return static_cast<const CComponentSpecialEnemyDef*>(GetDef()); }
    // The seed from the world's generator.
    std::uint16_t DrawSeed() const;
    // Spawns an archetype owned by the enemy, with its DAMAGE.
    CHandle<CEntity> SpawnOwned(const char* archetype, const CVector3& at) const;

    std::int32_t specialType = 1;
    std::vector<CHandle<CEntity>> orbiters;
};
