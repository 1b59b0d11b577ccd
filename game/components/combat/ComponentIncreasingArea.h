#pragma once
// INCREASING_AREA: an area that grows over time.

#include "game/components/ComponentDef.h"

class CComponentIncreasingAreaDef : public IComponentDef {
public:
    explicit CComponentIncreasingAreaDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_INCREASING_AREA; }
    bool HasClientPart() const override { return true; }
};
