#pragma once
// INVULNERABLE_AURA: an aura that makes those near the entity invulnerable.

#include "game/components/ComponentDef.h"

class CComponentInvulnerableAuraDef : public IComponentDef {
public:
    explicit CComponentInvulnerableAuraDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_INVULNERABLE_AURA; }
};
