#pragma once
// BRAIN_SHOOT_ENEMY: an enemy that shoots from a distance at one or more
// targets.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>

class CComponentShootEnemyDef : public CComponentBrainDef {
public:
    explicit CComponentShootEnemyDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOT_ENEMY; }

    float GetMinDistance() const { return minDistance; }
    std::uint32_t GetNumTargets() const { return numTargets; }

private:
    float minDistance = 10.0f;
    std::uint32_t numTargets = 1u;

    static std::span<const ComponentKeys::SKey<CComponentShootEnemyDef>> Keys();
};

class CComponentShootEnemy : public CComponentBrain {
public:
    CComponentShootEnemy(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOT_ENEMY; }
};
