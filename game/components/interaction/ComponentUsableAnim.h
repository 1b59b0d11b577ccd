#pragma once
// USABLE_ANIM: a use that plays an animation.

#include "game/components/ComponentUsable.h"

class CComponentUsableAnimDef : public CComponentUsableDef {
public:
    explicit CComponentUsableAnimDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_ANIM; }
};
