#pragma once
// ENERGYBALL: a ball of energy that hurts what it touches.

#include "game/components/ComponentDef.h"

class CComponentEnergyBallDef : public IComponentDef {
public:
    explicit CComponentEnergyBallDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_ENERGYBALL; }
    bool HasClientPart() const override { return true; }
};
