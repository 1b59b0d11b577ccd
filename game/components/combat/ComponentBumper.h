#pragma once
// BUMPER: a bumper that throws back what hits it.

#include "game/components/ComponentDef.h"

class CComponentBumperDef : public IComponentDef {
public:
    explicit CComponentBumperDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BUMPER; }
    bool HasClientPart() const override { return true; }
};
