#pragma once
// DOOR: a door that opens and closes.

#include "game/components/ComponentDef.h"

class CComponentDoorDef : public IComponentDef {
public:
    explicit CComponentDoorDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_DOOR; }
    bool HasClientPart() const override { return true; }
};
