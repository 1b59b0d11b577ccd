#pragma once
// TRIGGER: a volume that reports what enters and leaves it.

#include "game/components/ComponentDef.h"

class CComponentTriggerDef : public IComponentDef {
public:
    explicit CComponentTriggerDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_TRIGGER; }
};
