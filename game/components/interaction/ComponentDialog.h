#pragma once
// DIALOG: the conversations an entity holds.

#include "game/components/ComponentDef.h"

class CComponentDialogDef : public IComponentDef {
public:
    explicit CComponentDialogDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_DIALOG; }
    bool HasClientPart() const override { return true; }
};
