#pragma once
// CAST: the casting of a player's skills.

#include "game/components/ComponentDef.h"

class CComponentCastDef : public IComponentDef {
public:
    explicit CComponentCastDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_CAST; }
};
