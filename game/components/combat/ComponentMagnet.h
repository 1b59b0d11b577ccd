#pragma once
// MAGNET: a pull towards the entity within a sphere.

#include "game/components/ComponentDef.h"

class CComponentMagnetDef : public IComponentDef {
public:
    explicit CComponentMagnetDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_MAGNET; }
    bool HasClientPart() const override { return true; }
};
