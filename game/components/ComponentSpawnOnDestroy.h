#pragma once
// SPAWN_ON_DESTROY: what an entity leaves behind when it goes. Its keys and
// resources are shared by SPAWN_ON_DEATH, which derives from it.

#include "game/components/ComponentDef.h"

class CComponentSpawnOnDestroyDef : public IComponentDef {
public:
    explicit CComponentSpawnOnDestroyDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_DESTROY; }
    bool HasClientPart() const override { return true; }
};
