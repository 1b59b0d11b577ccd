#pragma once
// ACCELERATOR: a pad that speeds up what crosses it.

#include "game/components/ComponentDef.h"

class CComponentAcceleratorDef : public IComponentDef {
public:
    explicit CComponentAcceleratorDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_ACCELERATOR; }
    bool HasClientPart() const override { return true; }
};
