#pragma once
// USABLE_EVENT: a use that sends an entity event.

#include "game/components/ComponentUsable.h"

class CComponentUsableEventDef : public CComponentUsableDef {
public:
    explicit CComponentUsableEventDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_EVENT; }
};
