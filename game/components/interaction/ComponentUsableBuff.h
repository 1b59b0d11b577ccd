#pragma once
// USABLE_BUFF: a use that grants a buff.

#include "game/components/ComponentUsable.h"

class CComponentUsableBuffDef : public CComponentUsableDef {
public:
    explicit CComponentUsableBuffDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_BUFF; }
};
