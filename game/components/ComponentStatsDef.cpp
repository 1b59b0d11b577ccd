/*
 * Reads the stat definitions once and produces each entity's own records from them. Load fills the
 * map with a record for every stat id, and BuildStats later copies those into an entity's map with
 * scaled values, leaving the definition's records unchanged for the next entity.
 */
#include "game/components/ComponentStatsDef.h"

#include <limits>

namespace {

constexpr float kLargestFloat = std::numeric_limits<float>::max();

} // namespace

bool CComponentStatsDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    for (std::int32_t id = 0; id < STAT_COUNT; ++id) {
        const EStatType stat = static_cast<EStatType>(id);
        const char* name = StatTypeName(id);
        float value = StatDefaultValue(id);
        float minimum = 0.0f;
        float maximum = kLargestFloat;
        float scaleFactor = 0.0f;
        // A named block wins over a plain parameter of the same name, and only a block can set
        // limits or a scale factor.
        const DefinitionBlock::CDefNodeRef block = params.GetChild(name);
        if (!block.IsEmpty()) {
            // Inside a block the value defaults to 0, not to the stat's default.
            value = block.GetFloat("VALUE", 0.0f);
            minimum = block.GetFloat("MIN", 0.0f);
            maximum = block.GetFloat("MAX", kLargestFloat);
            scaleFactor = block.GetFloat("SCALE_FACTOR", 0.0f);
        } else if (params.HasParam(name)) {
            value = params.GetFloat(name, value);
        }
        stats[stat] = std::make_unique<CStatValue>(stat, value, StatIsInteger(id), minimum, maximum, scaleFactor);
    }
    SetLoaded(ok);
    // A failure of the base does not stop the loop: the records exist either way and only the
    // result and loaded flag tell.
    return ok;
}

void CComponentStatsDef::Clear()
{
    stats.clear();
    IComponentDef::Clear();
}

void CComponentStatsDef::BuildStats(StatValueMap& target, float clientFactor, std::uint32_t level) const
{
    // Frees the target's old records, so a caller that keeps pointers to them must index again
    // afterwards.
    target.clear();
    for (const auto& [stat, record] : stats) {
        // The client factor is applied before the level: a scaled stat of 100 with factor 1.5
        // enters the level step as 150. Limits are copied unscaled.
        float value = record->GetValue() * (StatIsScaled(stat) ? clientFactor : 1.0f);
        value = ScaleStatByLevel(stat, value, record->GetScaleFactor(), level);
        target[stat] = std::make_unique<CStatValue>(stat, value, record->IsInteger(), record->GetMin(),
                                                    record->GetMax(), record->GetScaleFactor());
    }
}

float CComponentStatsDef::GetStat(EStatType stat) const
{
    const auto found = stats.find(stat);
    return found != stats.end() ? found->second->GetValue() : StatDefaultValue(stat);
}

float CComponentStatsDef::GetStatMax(EStatType stat) const
{
    const auto found = stats.find(stat);
    return found != stats.end() ? found->second->GetMax() : kLargestFloat;
}
