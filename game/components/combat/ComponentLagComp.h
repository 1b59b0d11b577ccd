#pragma once
// LAG_COMPESATION (the key is spelled so): the past positions kept so that
// a shot is judged where its shooter saw the target.

#include "game/components/ComponentDef.h"

class CComponentLagCompDef : public IComponentDef {
public:
    explicit CComponentLagCompDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LAG_COMPESATION; }
};
