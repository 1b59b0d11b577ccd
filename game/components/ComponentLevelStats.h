#pragma once
// LEVEL_STATS: the per-level statistics of a player; only the common keys.

#include "game/components/ComponentDef.h"

class CComponentLevelStatsDef : public IComponentDef {
public:
    explicit CComponentLevelStatsDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LEVEL_STATS; }
};
