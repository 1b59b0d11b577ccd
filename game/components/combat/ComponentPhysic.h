#pragma once
// PHYSIC: the body of an entity in the physics world (its shapes, mass and
// collision settings).

#include "game/components/ComponentDef.h"

class CComponentPhysicDef : public IComponentDef {
public:
    explicit CComponentPhysicDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_PHYSIC; }
    bool HasClientPart() const override { return true; }
};
