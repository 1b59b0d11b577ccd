#pragma once
// LEVEL_STATS: the per-level statistics of a player; only the common keys.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/rules/RulesStandins.h"
#include "game/world/WorldEvent.h"

class CComponentLevelStatsDef : public IComponentDef {
public:
    explicit CComponentLevelStatsDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LEVEL_STATS; }
};

class CComponentLevelStats : public IComponent, public IWorldEventListener {
public:
    CComponentLevelStats(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_LEVEL_STATS; }
    void OnWorldEvent(const SWorldEvent&) override {}

    // Stand-in: the counters as they stand; nothing counts yet.
    const SScoreCounters& GetCounters() const { return counters; }

private:
    SScoreCounters counters;
};
