#include "game/components/interaction/ComponentSpawner.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/rules/DropType.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentSpawnerDef>> CComponentSpawnerDef::Keys()
{
    using T = CComponentSpawnerDef;
    static const SKey<T> keys[] = {
        String("ARCH", &T::archetype, ""),
        String("SPAWN_FX_ARCH", &T::spawnFxArchetype, ""),
        Float("SPAWNTIME", &T::spawnTime, 0.0f),
        Float("RADIUS", &T::radius, 0.0f),
        Bool("PICKUPSPAWNER", &T::pickupSpawner, false),
        Bool("START_IDLE", &T::startIdle, false),
        Bool("LOOPSEQUENCE", &T::loopSequence, false),
        Unsigned("MAX_SPAWNED_ENTITIES", &T::maxSpawnedEntities, 0),
        Bool("USER_CONTROLLED", &T::userControlled, false),
    };
    return keys;
}

bool CComponentSpawnerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    DefBlocks::ReadDropGroup(params.GetChild("DROP_GROUP"), dropTypeMask, nullptr, "NULL");
    const DefinitionBlock::CDefNodeRef offsetList = params.GetChild("OFFSETS");
    for (std::uint32_t i = 0; i < offsetList.GetChildCount(); ++i) {
        const DefinitionBlock::CDefNodeRef node = offsetList.GetChildAt(i);
        offsets.emplace_back(node.GetFloat("OFFSET_X", 0.0f), node.GetFloat("OFFSET_Y", 0.0f),
                             node.GetFloat("OFFSET_Z", 0.0f));
    }
    const DefinitionBlock::CDefNodeRef sequenceList = params.GetChild("SEQUENCE");
    for (std::uint32_t i = 0; i < sequenceList.GetChildCount(); ++i) {
        const DefinitionBlock::CDefNodeRef node = sequenceList.GetChildAt(i);
        SSpawnerSequenceEntry entry;
        const char* arch = node.GetString("ARCH", "");
        entry.archetype = arch ? arch : "";
        entry.dropBit = 1u << DropTypeFromName(node.GetString("DROP", "VOID"));
        entry.next = node.GetFloat("NEXT", 3.0f);
        entry.spawnIfAlive = node.GetBool("SPAWN_IF_ALIVE", false);
        dropTypeMask |= entry.dropBit;
        sequence.push_back(std::move(entry));
    }
    SetLoaded(ok);
    return ok;
}

void CComponentSpawnerDef::Clear()
{
    dropTypeMask = 0;
    offsets.clear();
    sequence.clear();
    IComponentDef::Clear();
}

bool CComponentSpawnerDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = DefBlocks::AcquireArchetypes(manager, {archetype.c_str(), spawnFxArchetype.c_str()});
    for (const SSpawnerSequenceEntry& entry : sequence)
        ok = DefBlocks::AcquireArchetypes(manager, {entry.archetype.c_str()}) && ok;
    return ok && DefBlocks::AreDropTypesReady(manager, dropTypeMask);
}

void CComponentSpawnerDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    for (auto it = sequence.rbegin(); it != sequence.rend(); ++it)
        DefBlocks::ReleaseArchetypes(manager, {it->archetype.c_str()});
    DefBlocks::ReleaseArchetypes(manager, {archetype.c_str(), spawnFxArchetype.c_str()});
}

bool CComponentSpawner::Init()
{
    const bool ok = IComponent::Init();
    if (const auto* def = dynamic_cast<const CComponentSpawnerDef*>(GetDef())) {
        sequence = def->GetSequence();
        spawnFxArchetype = def->GetSpawnFxArchetype();
    }
    nextEntry = 0;
    SetInitialised(ok);
    return ok;
}

void CComponentSpawner::Deinit()
{
    spawned.clear();
    sequence.clear();
    spawnFxArchetype.clear();
    IComponent::Deinit();
}
