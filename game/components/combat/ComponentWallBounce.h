#pragma once
// BRAIN_WALL_BOUNCE: movement that bounces off walls; no keys beyond the
// brain base.

#include "game/components/ComponentBrain.h"

class CComponentWallBounceDef : public CComponentBrainDef {
public:
    explicit CComponentWallBounceDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_WALL_BOUNCE; }
};
