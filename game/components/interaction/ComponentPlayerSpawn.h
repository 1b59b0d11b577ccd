#pragma once
// PLAYERSPAWN: a place where players start.

#include "game/components/ComponentDef.h"

class CComponentPlayerSpawnDef : public IComponentDef {
public:
    explicit CComponentPlayerSpawnDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_PLAYERSPAWN; }
};
