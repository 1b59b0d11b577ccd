#pragma once
// INVENTORY: the items an entity carries.

#include "game/components/ComponentDef.h"

class CComponentInventoryDef : public IComponentDef {
public:
    explicit CComponentInventoryDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_INVENTORY; }
};
