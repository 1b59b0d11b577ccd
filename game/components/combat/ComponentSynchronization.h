#pragma once
// SYNCHRONIZATION: groups of entities that act in step.

#include "game/components/ComponentDef.h"

class CComponentSynchronizationDef : public IComponentDef {
public:
    explicit CComponentSynchronizationDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_SYNCHRONIZATION; }
};
