#pragma once
// USABLE_DROP: a use that drops something.

#include "game/components/ComponentUsable.h"

class CComponentUsableDropDef : public CComponentUsableDef {
public:
    explicit CComponentUsableDropDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_DROP; }
};
