/*
 * Loads a list of stat modifiers, applies it to entities and takes it back. The register's owner
 * id ties the two ends together: untimed modifiers are added under it and removed by it. Each
 * successful apply records the entity, and the removal methods work from those records. Changes to
 * the base carry no owner and are not undone.
 */
#include "game/components/StatModifierRegister.h"

#include "game/components/ComponentStats.h"
#include "game/world/Entity.h"

#include <algorithm>
#include <atomic>

std::uint32_t NextStatModifierOwner()
{
    // Definitions may be loaded away from the server thread.
    static std::atomic<std::uint32_t> counter{0};
    std::uint32_t id = 0;
    // fetch_add returns the old count, so the first id is 1. When the 32-bit counter wraps, the
    // sum is 0 and the loop draws again, because 0 means no owner.
    while (id == 0)
        id = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    return id;
}

IStatModifierRegister::IStatModifierRegister() : ownerId(NextStatModifierOwner()) {}

bool IStatModifierRegister::LoadStatModifiers(const DefinitionBlock::CDefNodeRef& block)
{
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t index = 0; index < count; ++index) {
        const DefinitionBlock::CDefNodeRef entry = block.GetChildAt(index);
        SStatModifier modifier;
        modifier.stat = StatTypeFromName(entry.GetString("STAT", nullptr));
        modifier.value = entry.GetFloat("VALUE", 1.0f);
        modifier.operation = StatModifierOpFromName(entry.GetString("TYPE", nullptr));
        // A missing PRIORITY becomes MEDIUM, but a misspelled one is invalid and ends the load
        // below.
        modifier.priority = StatModifierPriorityFromName(entry.GetString("PRIORITY", "MEDIUM"));
        modifier.permanent = entry.GetBool("PERMANENT", false);
        modifier.lifeTime = entry.GetFloat("LIFE_TIME", -1.0f);
        modifier.scaleFactor = entry.GetFloat("SCALE_FACTOR", 0.0f);
        // Checked before the push, so an invalid entry never joins the list.
        if (modifier.stat == STAT_INVALID || modifier.operation == STAT_MODIFIER_OP_INVALID ||
            modifier.priority == STAT_PRIORITY_INVALID)
            return false;
        modifiers.push_back(modifier);
    }
    return true;
}

void IStatModifierRegister::ApplyStatModifiers(const CHandle<CEntity>& entity, std::optional<std::uint32_t> level)
{
    CComponentStats* stats = CComponentStats::Of(entity.Get());
    if (!stats)
        return;
    for (const SStatModifier& modifier : modifiers) {
        const float value = level ? ScaleStatByLevel(modifier.stat, modifier.value, modifier.scaleFactor, *level)
                                  : modifier.value;
        // PERMANENT is tested first, so a life time on such an entry has no effect. A life time of
        // 0 or less, such as the default -1, gives an owned modifier.
        if (modifier.permanent)
            stats->AddToStatBase(modifier.stat, modifier.operation, value);
        else if (modifier.lifeTime > 0.0f)
            stats->AddTimedModifier(modifier.stat, modifier.operation, value, modifier.lifeTime, modifier.priority);
        else
            stats->AddModifier(modifier.stat, modifier.operation, value, ownerId, modifier.priority);
    }
    entities.push_back(entity);
}

void IStatModifierRegister::RemoveFromEntity(const CHandle<CEntity>& entity)
{
    CComponentStats* stats = CComponentStats::Of(entity.Get());
    if (!stats)
        return;
    for (const SStatModifier& modifier : modifiers) {
        if (!modifier.permanent)
            stats->RemoveModifier(modifier.stat, ownerId);
    }
}

bool IStatModifierRegister::RemoveStatModifiers(const CHandle<CEntity>& entity)
{
    if (!entity.GetData())
        return false;
    // The record is looked up first, so an entity this register never applied to keeps its stats
    // untouched.
    const auto found = std::find(entities.begin(), entities.end(), entity);
    if (found == entities.end())
        return false;
    RemoveFromEntity(entity);
    entities.erase(found);
    return true;
}

void IStatModifierRegister::AddStatModifiers(std::vector<SStatModifier> entries)
{
    // Entities already recorded do not receive the new entries until the list is applied to them
    // again.
    modifiers.insert(modifiers.end(), entries.begin(), entries.end());
}

void IStatModifierRegister::UnregisterAll()
{
    // RemoveFromEntity leaves the entity list alone; RemoveStatModifiers would erase from the
    // vector being walked.
    for (const CHandle<CEntity>& entity : entities)
        RemoveFromEntity(entity);
    entities.clear();
}

void IStatModifierRegister::ReleaseStatModifiers()
{
    for (const CHandle<CEntity>& entity : entities) {
        if (entity.IsValid())
            RemoveFromEntity(entity);
    }
    entities.clear();
    // Cleared last, since RemoveFromEntity walks these entries to know which stats to visit.
    modifiers.clear();
}

void IStatModifierRegister::CopyStatModifiersTo(IStatModifierRegister& other) const
{
    if (&other == this) {
        // Appending to the vector being read would invalidate the walk.
        const std::vector<SStatModifier> copy = modifiers;
        other.modifiers.insert(other.modifiers.end(), copy.begin(), copy.end());
        return;
    }
    // Only entries are copied. The other register keeps its own owner id and entity records, so
    // each takes back only what it applied.
    other.modifiers.insert(other.modifiers.end(), modifiers.begin(), modifiers.end());
}
