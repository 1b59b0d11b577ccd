#pragma once
// NAVIGATION: path finding and steering over the level's ground.

#include "game/components/ComponentDef.h"

class CComponentNavigationDef : public IComponentDef {
public:
    explicit CComponentNavigationDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_NAVIGATION; }
};
