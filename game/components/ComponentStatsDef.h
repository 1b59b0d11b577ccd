#pragma once
// The STATS definition: one stat record for each of the 34 stats, from a
// float parameter or a named block (VALUE, MIN, MAX, SCALE_FACTOR) of the
// PARAMS block, or the stat's default. Built by Load and only read after.

#include "game/components/ComponentDef.h"
#include "game/components/StatValue.h"

#include <cstdint>
#include <map>
#include <memory>

using StatValueMap = std::map<EStatType, std::unique_ptr<CStatValue>>;

class CComponentStatsDef : public IComponentDef {
public:
    explicit CComponentStatsDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentStatsDef() override { CComponentStatsDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_STATS; }

    // Fresh records for an entity: HEALTH times the client factor, then every
    // stat scaled by the level with its own factor.
    void BuildStats(StatValueMap& target, float clientFactor, std::uint32_t level) const;
    // The record's value, or the stat's default without one.
    float GetStat(EStatType stat) const;
    // The record's MAX, or the largest float without one.
    float GetStatMax(EStatType stat) const;
    const StatValueMap& GetStats() const { return stats; }

private:
    StatValueMap stats;
};
