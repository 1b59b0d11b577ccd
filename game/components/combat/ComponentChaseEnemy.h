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

    // Walks to a live target unless held; otherwise stands still.
    void Update(float dt) override;

    // While held the brain does not chase (the basic enemy holds it while
    // its attack is in reach).
    void SetHold(bool on) { hold = on; }
    bool IsHeld() const { return hold; }

private:
    bool hold = false;
};

// Not dead: nothing to damage, or health left.
bool IsAliveEntity(const CEntity& entity);
// The brain's target, the nearest foe acquired when it has none; null when
// there is none or it is dead (a dead target is then let go).
CEntity* LiveTargetOf(CComponentBrain& brain);
