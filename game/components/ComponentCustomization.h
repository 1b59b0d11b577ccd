#pragma once
// CUSTOMIZATION: the looks a player chooses from.

#include "game/components/ComponentDef.h"

class CComponentCustomizationDef : public IComponentDef {
public:
    explicit CComponentCustomizationDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_CUSTOMIZATION; }
    bool HasClientPart() const override { return true; }
};
