#pragma once
// RAY: a ray cast from the entity that hits what lies along it.

#include "game/components/ComponentDef.h"

class CComponentRayDef : public IComponentDef {
public:
    explicit CComponentRayDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_RAY; }
    bool HasClientPart() const override { return true; }
};
