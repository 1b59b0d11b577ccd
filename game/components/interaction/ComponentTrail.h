#pragma once
// TRAIL: a trail of entities left behind a moving one.

#include "game/components/ComponentDef.h"

class CComponentTrailDef : public IComponentDef {
public:
    explicit CComponentTrailDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_TRAIL; }
};
