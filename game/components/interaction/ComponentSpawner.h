#pragma once
// SPAWNER: an entity that spawns others in a sequence of places.

#include "game/components/ComponentDef.h"

class CComponentSpawnerDef : public IComponentDef {
public:
    explicit CComponentSpawnerDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_SPAWNER; }
};
