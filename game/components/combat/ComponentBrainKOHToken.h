#pragma once
// BRAIN_KOHTOKEN: the token of a hill game; no keys beyond the brain base.

#include "game/components/ComponentBrain.h"

class CComponentBrainKOHTokenDef : public CComponentBrainDef {
public:
    explicit CComponentBrainKOHTokenDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_KOHTOKEN; }
};
