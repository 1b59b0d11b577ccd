#pragma once
// DAMAGE: the damage an entity deals on contact.

#include "game/components/ComponentDef.h"

class CComponentDamageDef : public IComponentDef {
public:
    explicit CComponentDamageDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_DAMAGE; }
};
