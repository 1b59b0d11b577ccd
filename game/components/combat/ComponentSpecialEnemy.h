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
    CComponentSpecialEnemy(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_SPECIAL_ENEMY; }
    std::int32_t GetSpecialType() const { return specialType; }

private:
    std::int32_t specialType = 1;
    std::vector<CHandle<CEntity>> poisons;
};
