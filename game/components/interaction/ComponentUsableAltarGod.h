#pragma once
// USABLE_ALTAR_GOD: an altar where a player meets a god.

#include "game/components/ComponentUsable.h"

class CComponentUsableAltarGodDef : public CComponentUsableDef {
public:
    explicit CComponentUsableAltarGodDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_ALTAR_GOD; }
    bool HasClientPart() const override { return true; }
};
