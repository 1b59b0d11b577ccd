#pragma once
// USABLE_RESURRECT: a use that brings a fallen player back.

#include "game/components/ComponentUsable.h"

class CComponentUsableResurrectDef : public CComponentUsableDef {
public:
    explicit CComponentUsableResurrectDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_RESURRECT; }
};

class CComponentUsableResurrect : public CComponentUsable {
public:
    CComponentUsableResurrect(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_RESURRECT; }
};
