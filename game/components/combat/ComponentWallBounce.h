#pragma once
// BRAIN_WALL_BOUNCE: movement that bounces off walls; no keys beyond the
// brain base.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"

class CComponentWallBounceDef : public CComponentBrainDef {
public:
    explicit CComponentWallBounceDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_WALL_BOUNCE; }
};

class CComponentWallBounce : public CComponentBrain {
public:
    CComponentWallBounce(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_WALL_BOUNCE; }

private:
    CVector3 bounceVelocity;
};
