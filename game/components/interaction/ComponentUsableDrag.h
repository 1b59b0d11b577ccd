#pragma once
// USABLE_DRAG: an object a player can drag.

#include "game/components/ComponentUsable.h"

class CComponentUsableDragDef : public CComponentUsableDef {
public:
    explicit CComponentUsableDragDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_DRAG; }
};
