#pragma once
// USABLE_VENDOR: a vendor a player can trade with.

#include "game/components/ComponentUsable.h"

class CComponentUsableVendorDef : public CComponentUsableDef {
public:
    explicit CComponentUsableVendorDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_VENDOR; }
    bool HasClientPart() const override { return true; }
};
