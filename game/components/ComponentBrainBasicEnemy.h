#pragma once
// BRAIN_COMPOUND_BASICENEMY: a brain compound that may wait for a target to
// come within its activation radius.

#include "game/components/ComponentBrainCompound.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>

class CComponentBrainBasicEnemyDef : public CComponentBrainCompoundDef {
public:
    explicit CComponentBrainBasicEnemyDef(CArchetypeManager* manager) : CComponentBrainCompoundDef(manager) {}

    // The compound's Load (brain keys, then SUB_COMPONENTS), then its own keys.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_COMPOUND_BASICENEMY; }

    bool IsWaiting() const { return wait; }
    float GetActivateRadius() const { return activateRadius; }

private:
    bool wait = false;
    float activateRadius = -1.0f;

    static std::span<const ComponentKeys::SKey<CComponentBrainBasicEnemyDef>> Keys();
};

// A brain compound whose mode picks which of its sub-brains (attack, chase,
// idle) run.
class CComponentBrainBasicEnemy : public CComponentBrainCompound {
public:
    CComponentBrainBasicEnemy(CEntity* entity, const IComponentDef* def) : CComponentBrainCompound(entity, def) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_COMPOUND_BASICENEMY; }

    std::int32_t GetMode() const { return mode; }

private:
    std::int32_t mode = 2;
};
