#pragma once
// SPECIAL_ENEMY: the extra powers of a special enemy.

#include "game/components/ComponentDef.h"

class CComponentSpecialEnemyDef : public IComponentDef {
public:
    explicit CComponentSpecialEnemyDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_SPECIAL_ENEMY; }
    bool HasClientPart() const override { return true; }
};
