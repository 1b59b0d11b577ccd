#pragma once
// ATTACK: an entity's close attack.

#include "game/components/ComponentDef.h"

class CComponentAttackDef : public IComponentDef {
public:
    explicit CComponentAttackDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_ATTACK; }
};
