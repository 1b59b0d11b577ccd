#pragma once
// USABLE_COMPOUND: one object offering several uses. Unlike the brain
// compound it files under its own type and always has both parts.

#include "game/components/ComponentCompoundDef.h"
#include "game/components/ComponentUsable.h"

class CComponentUsableCompoundDef
    : public CComponentCompoundDef<CComponentUsableDef, COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND> {
public:
    explicit CComponentUsableCompoundDef(CArchetypeManager* manager) : CComponentCompoundDef(manager) {}
    EComponentType GetBaseType() const override { return COMPONENT_USABLE_COMPOUND; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return true; }
};
