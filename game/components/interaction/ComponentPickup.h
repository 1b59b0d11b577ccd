#pragma once
// PICKUP: an item lying in the level and the actions it runs when taken.

#include "game/actions/ActionDefHandler.h"
#include "game/components/ComponentDef.h"

class CComponentPickupDef : public IComponentDef, public IActionDefHandler {
public:
    explicit CComponentPickupDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentPickupDef() override { CComponentPickupDef::Clear(); }

    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_PICKUP; }
    bool HasClientPart() const override { return true; }
};
