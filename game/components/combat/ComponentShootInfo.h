#pragma once
// SHOOTINFO: what a projectile carries from the one who shot it.

#include "game/components/ComponentDef.h"

class CComponentShootInfoDef : public IComponentDef {
public:
    explicit CComponentShootInfoDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_SHOOTINFO; }
};
