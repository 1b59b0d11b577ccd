#pragma once
// TAKE_DAMAGE: how an entity receives damage and shows it.

#include "game/components/ComponentDef.h"

class CComponentTakeDamageDef : public IComponentDef {
public:
    explicit CComponentTakeDamageDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_TAKE_DAMAGE; }
    bool HasClientPart() const override { return true; }
};
