#pragma once
// ACTION_ON_COLLISION: what a collision does to the one hit, among it
// the buffs it grants.

#include "game/components/BuffRegister.h"
#include "game/components/ComponentDef.h"

class CComponentActionOnCollisionDef : public IComponentDef, public IBuffRegister {
public:
    explicit CComponentActionOnCollisionDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_ACTION_ON_COLLISION; }
};
