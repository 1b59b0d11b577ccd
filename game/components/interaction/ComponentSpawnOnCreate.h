#pragma once
// SPAWN_ON_CREATE: what an entity brings with it when it is made.

#include "game/components/ComponentDef.h"

class CComponentSpawnOnCreateDef : public IComponentDef {
public:
    explicit CComponentSpawnOnCreateDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_CREATE; }
    bool HasClientPart() const override { return true; }
};
