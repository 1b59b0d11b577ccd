#pragma once
// AMBUSH: an enemy group that springs out when players come near.

#include "game/components/ComponentDef.h"

class CComponentAmbushDef : public IComponentDef {
public:
    explicit CComponentAmbushDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_AMBUSH; }
};
