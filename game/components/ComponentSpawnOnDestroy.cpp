#include "game/components/ComponentSpawnOnDestroy.h"

#include "game/components/ComponentParams.h"

bool CComponentSpawnOnDestroyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    spawnInAngles = params.GetBool("SPAWN_IN_ANGLES", false);
    ignoreDestroyNoImpact = params.GetBool("IGNORE_DESTROY_NO_IMPACT", false);
    inheritDamage = params.GetBool("INHERIT_DAMAGE", false);
    damageFactor = params.GetFloat("DAMAGE_FACTOR", 1.0f);
    const DefinitionBlock::CDefNodeRef list = params.GetChild("ARCHETYPES");
    for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) {
        const DefinitionBlock::CDefNodeRef node = list.GetChildAt(i);
        SSpawnOnDestroyEntry entry;
        entry.num = node.GetUInt("NUM", 1);
        const char* name = node.GetString("NAME", "");
        entry.name = name ? name : "";
        entry.randomOffset = node.GetBool("RANDOM_OFFSET", false);
        entry.spawnCool = node.GetBool("SPAWN_COOL", false);
        entry.spawnCoolForce = node.GetFloat("SPAWN_COOL_FORCE", 1.0f);
        entries.push_back(std::move(entry));
    }
    const char* single = params.GetString("ARCHETYPE", "");
    archetype = single ? single : "";
    const DefinitionBlock::CDefNodeRef dropGroup = params.GetChild("DROP_GROUP");
    if (!dropGroup.IsEmpty()) {
        DefBlocks::ReadDropGroup(dropGroup, dropTypeMask, &probabilities);
        // A second group only beside a first one.
        const DefinitionBlock::CDefNodeRef secondary = params.GetChild("SECONDARY_DROP_GROUP");
        if (!secondary.IsEmpty())
            DefBlocks::ReadDropGroup(secondary, secondaryDropTypeMask, &secondaryProbabilities);
    } else if (entries.empty()) {
        dropTypeMask = kAnyDropMask;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentSpawnOnDestroyDef::Clear()
{
    entries.clear();
    dropTypeMask = 0;
    probabilities.clear();
    secondaryDropTypeMask = 0;
    secondaryProbabilities.clear();
    IComponentDef::Clear();
}

// Every archetype is tried, so that the release gives back exactly what was taken.
bool CComponentSpawnOnDestroyDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = true;
    for (const SSpawnOnDestroyEntry& entry : entries)
        ok = DefBlocks::AcquireArchetypes(manager, {entry.name.c_str()}) && ok;
    ok = DefBlocks::AcquireArchetypes(manager, {archetype.c_str()}) && ok;
    return ok && DefBlocks::AreDropTypesReady(manager, dropTypeMask);
}

void CComponentSpawnOnDestroyDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseArchetypes(manager, {archetype.c_str()});
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        DefBlocks::ReleaseArchetypes(manager, {it->name.c_str()});
}

void CComponentSpawnOnDestroy::ApplyParams(const CComponentParams& params)
{
    IComponent::ApplyParams(params);
    if (const char* name = params.GetStringOr("FORCED_ARCHETYPE", nullptr)) {
        forced = true;
        forcedArchetype = name;
    }
}
