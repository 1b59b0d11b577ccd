#pragma once
// AUTOMATIC_DOOR: a door that opens by itself when someone comes near.

#include "game/components/ComponentDef.h"

class CComponentAutomaticDoorDef : public IComponentDef {
public:
    explicit CComponentAutomaticDoorDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_AUTOMATIC_DOOR; }
    bool HasClientPart() const override { return true; }
};
