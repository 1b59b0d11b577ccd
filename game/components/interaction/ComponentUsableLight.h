#pragma once
// USABLE_LIGHT: a light switched by use. It lives on the client only: the
// server makes no component for it.

#include "game/components/ComponentUsable.h"

class CComponentUsableLightClientDef : public CComponentUsableDef {
public:
    explicit CComponentUsableLightClientDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_LIGHT; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
};
