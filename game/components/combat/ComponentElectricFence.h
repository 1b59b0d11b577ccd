#pragma once
// ELECTRIC_FENCE: a fence that hurts what crosses it while it is on.

#include "game/components/ComponentDef.h"

class CComponentElectricFenceDef : public IComponentDef {
public:
    explicit CComponentElectricFenceDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_ELECTRIC_FENCE; }
    bool HasClientPart() const override { return true; }
};
