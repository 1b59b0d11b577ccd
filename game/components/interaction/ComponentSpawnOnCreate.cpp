#include "game/components/interaction/ComponentSpawnOnCreate.h"

#include "game/components/ComponentDefBlocks.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentSpawnOnCreateDef>> CComponentSpawnOnCreateDef::Keys()
{
    using T = CComponentSpawnOnCreateDef;
    static const SKey<T> keys[] = {
        String("ARCHETYPE", &T::archetype, ""),
        String("ARCHETYPE2", &T::archetype2, ""),
        Axis("OFFSET_X", &T::offset, 0, 0.0f),
        Axis("OFFSET_Y", &T::offset, 1, 0.0f),
        Axis("OFFSET_Z", &T::offset, 2, 0.0f),
        Axis("OFFSET2_X", &T::offset2, 0, 0.0f),
        Axis("OFFSET2_Y", &T::offset2, 1, 0.0f),
        Axis("OFFSET2_Z", &T::offset2, 2, 0.0f),
        String("PARTICLE_SYSTEM", &T::particleSystem, ""),
        String("SPAWN_ON_BONE", &T::spawnOnBone, ""),
        Bool("ATTACH_TO_OWNER", &T::attachToOwner, false),
        Bool("INHERIT_OWNER", &T::inheritOwner, true),
        Bool("AMBUSH_BEHAVIOUR", &T::ambushBehaviour, false),
    };
    return keys;
}

bool CComponentSpawnOnCreateDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // The mask only: PROBABILITY means nothing here.
    DefBlocks::ReadDropGroup(params.GetChild("DROP_GROUP"), dropTypeMask, nullptr);
    SetLoaded(ok);
    return ok;
}

void CComponentSpawnOnCreateDef::Clear()
{
    dropTypeMask = 0;
    IComponentDef::Clear();
}

bool CComponentSpawnOnCreateDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, particleSystem,
                                            particleSystemHandle);
    ok = DefBlocks::AcquireArchetypes(manager, {archetype.c_str(), archetype2.c_str()}) && ok;
    return ok && DefBlocks::AreDropTypesReady(manager, dropTypeMask);
}

void CComponentSpawnOnCreateDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseArchetypes(manager, {archetype.c_str(), archetype2.c_str()});
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, particleSystemHandle);
}
