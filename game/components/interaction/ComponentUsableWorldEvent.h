#pragma once
// USABLE_WORLD_EVENT: a use that sends a world event.

#include "game/components/ComponentUsable.h"

class CComponentUsableWorldEventDef : public CComponentUsableDef {
public:
    explicit CComponentUsableWorldEventDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_WORLD_EVENT; }
};
