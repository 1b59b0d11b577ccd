#pragma once
// BRAIN_CHASE_ENEMY: an enemy that runs after its target; no keys beyond
// the brain base.

#include "game/components/ComponentBrain.h"

class CComponentChaseEnemyDef : public CComponentBrainDef {
public:
    explicit CComponentChaseEnemyDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_CHASE_ENEMY; }
};

class CComponentChaseEnemy : public CComponentBrain {
public:
    CComponentChaseEnemy(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_CHASE_ENEMY; }
};
