#pragma once
// SHOOT: the projectiles an entity fires.

#include "game/components/ComponentDef.h"

class CComponentShootDef : public IComponentDef {
public:
    explicit CComponentShootDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_SHOOT; }
};
