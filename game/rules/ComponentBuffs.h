#pragma once
// BUFFS: the buffs running on an entity.

#include "game/components/ComponentDef.h"

class CComponentBuffsDef : public IComponentDef {
public:
    explicit CComponentBuffsDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BUFFS; }
    bool HasClientPart() const override { return true; }
};
