/*
 * Gives component definitions their shared readers and resource steps: name lookups that return
 * plain integers, block readers that tell whether a block was present, and acquire and release
 * pairs that reach the right manager through the archetype manager. A definition reads names and
 * blocks first and later trades the resource names for handles, with -1 meaning none held.
 * ReleaseDefResource skips -1, so a partly failed acquisition can be undone by the same calls as a
 * full one.
 */
#include "game/components/ComponentDefBlocks.h"

#include "core/files/Resource.h"
#include "game/actions/BuffList.h"
#include "game/components/StatModifierRegister.h"
#include "game/rules/DropManagerDef.h"
#include "game/rules/DropType.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/EntityEvent.h"
#include "game/world/GameDefs.h"
#include "game/world/MetaManager.h"
#include "game/world/PersistentEvent.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <iterator>

namespace DefBlocks {

std::int32_t CollisionShapeKey(const char* name)
{
    // The flag is dropped, so a caller cannot tell an unknown name from NULL.
    bool found = false;
    return static_cast<std::int32_t>(CollisionShapeFromName(name, found));
}

std::int32_t TeamRelationKey(const char* name)
{
    bool found = false;
    return static_cast<std::int32_t>(TeamRelationFromName(name, found));
}

std::int32_t WorldEventKey(const char* name)
{
    return static_cast<std::int32_t>(WorldEventFromName(name));
}

std::int32_t PersistentEventKey(const char* name)
{
    return static_cast<std::int32_t>(PersistentEventFromName(name));
}

std::int32_t EntityEventKey(const char* name)
{
    return static_cast<std::int32_t>(EntityEventFromName(name));
}

std::int32_t DropTypeKey(const char* name)
{
    return static_cast<std::int32_t>(DropTypeFromName(name));
}

bool ReadStatsModifBlock(const DefinitionBlock::CDefNodeRef& params, IStatModifierRegister& modifiers, bool& result)
{
    const DefinitionBlock::CDefNodeRef block = params.GetChild("STATSMODIF");
    if (block.IsEmpty())
        return false;
    // Assigned, not combined: a false already in result is overwritten, so a caller that passes
    // one flag to several readers keeps only the last outcome.
    result = modifiers.LoadStatModifiers(block);
    return true;
}

bool ReadBuffBlock(const DefinitionBlock::CDefNodeRef& params, IBuffRegister& buffs, const CArchetypeManager* manager,
                   bool& result, const std::string& archetypeName)
{
    const DefinitionBlock::CDefNodeRef block = params.GetChild("BUFF");
    if (block.IsEmpty())
        return false;
    const CGameInfo* gameInfo = manager ? manager->GetGameInfo() : nullptr;
    // The list is handed the block even when gameInfo is null; result then becomes false while the
    // function still returns true, because the block was there.
    buffs.LoadBuffs(block, gameInfo, archetypeName);
    result = gameInfo != nullptr;
    return true;
}

void ReadDropGroup(const DefinitionBlock::CDefNodeRef& block, std::uint32_t& mask, DropProbabilities* probabilities,
                   const char* defaultType)
{
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef entry = block.GetChildAt(i);
        const EDropType type = DropTypeFromName(entry.GetString("DROP_TYPE", defaultType));
        // The bit is set before PROBABILITY is looked at, so an entry without one still counts.
        // Entries for VOID (1) and MEDAL (7) give 2 + 128 = 130.
        mask |= 1u << static_cast<std::uint32_t>(type);
        if (!probabilities || !entry.HasParam("PROBABILITY"))
            continue;
        const float probability = entry.GetFloat("PROBABILITY", 0.0f);
        // The key carries the probability too, so the old key goes with its value.
        probabilities->erase(SProbDropType(type));
        // With VOID at 0.2 and then at 0.5, the first pair is erased and the table ends with 0.5
        // alone; emplace by itself would not replace an equivalent key.
        probabilities->emplace(SProbDropType(type, probability), probability);
    }
}

bool AreDropTypesReady(const CArchetypeManager* manager, std::uint32_t mask)
{
    if (mask == 0)
        return true;
    if (!manager)
        return false;
    const CDropManagerDef* drops = manager->GetDropDefs();
    if (!drops)
        return true;
    for (std::int32_t type = 0; type < DROP_TYPE_COUNT; ++type) {
        // A mask of 130 lets only types 1 and 7 through.
        if ((mask & (1u << type)) == 0)
            continue;
        for (const CDropManagerDef::SEntry& entry : drops->GetEntries(type)) {
            const CArchetype* archetype = manager->GetArchetype(entry.archetypeId);
            // An id that resolves to no archetype counts as not loaded, and one such entry settles
            // the answer for the whole mask.
            if (!archetype || !archetype->AreResourcesLoaded())
                return false;
        }
    }
    return true;
}

IResourceManager* ResourceManagerOf(const CArchetypeManager* manager, EResource kind)
{
    IMetaManager* meta = manager ? manager->GetMetaManager() : nullptr;
    if (!meta)
        return nullptr;
    // Without a default case a compiler can warn when a new EResource value is not handled here;
    // the return after the switch answers for values outside the enum.
    switch (kind) {
    case EResource::MODEL:
        return meta->GetModelManager();
    case EResource::DECAL:
        return meta->GetDecalManager();
    case EResource::ANIM_GRAPH:
        return meta->GetAnimGraphManager();
    case EResource::PARTICLE_SYSTEM:
        return meta->GetParticleSystemManager();
    case EResource::RAY:
        return meta->GetRayManager();
    case EResource::TEXTURE:
        return meta->GetTextureManager();
    case EResource::GUI:
        return meta->GetGUIManager();
    case EResource::SOUND_BANK:
        return meta->GetSoundBankManager();
    case EResource::DEBRIS:
        return meta->GetDebrisManager();
    }
    return nullptr;
}

bool AcquireDefResource(const CArchetypeManager* manager, EResource kind, const std::string& name,
                        std::int32_t& handle)
{
    // What handle held before is forgotten, not released, so a held handle has to go through
    // ReleaseDefResource before it is passed here again.
    handle = -1;
    if (name.empty())
        return true;
    IResourceManager* resources = ResourceManagerOf(manager, kind);
    if (!resources)
        return false;
    handle = resources->Acquire(name.c_str());
    // Any negative answer is folded into -1, the only value ReleaseDefResource takes as nothing to
    // release.
    if (handle < 0)
        handle = -1;
    return handle != -1;
}

// The kind has to be the one used to acquire, since it alone picks the manager that gets the
// handle back.
void ReleaseDefResource(const CArchetypeManager* manager, EResource kind, std::int32_t& handle)
{
    if (handle != -1) {
        if (IResourceManager* resources = ResourceManagerOf(manager, kind))
            resources->Release(handle);
    }
    handle = -1;
}

bool AcquireArchetypes(CArchetypeManager* manager, std::initializer_list<const char*> names)
{
    bool ok = true;
    for (const char* name : names) {
        if (!name || !*name)
            continue;
        // The call comes before && ok, so later names are tried after a failure. A null manager
        // makes each non-empty name fail without a call.
        ok = (manager && manager->AcquireArchetypeByName(name)) && ok;
    }
    return ok;
}

void ReleaseArchetypes(CArchetypeManager* manager, std::initializer_list<const char*> names)
{
    if (!manager)
        return;
    for (auto it = std::rbegin(names); it != std::rend(names); ++it) {
        // The same test as in AcquireArchetypes, so both sides skip the same names.
        if (*it && **it)
            manager->ReleaseArchetypeByName(*it);
    }
}

CPhysicShape* CreateShape(CPhysicWorld* world, std::int32_t kind, const CVector3& size)
{
    if (!world)
        return nullptr;
    // Only a box uses size.z. A size of (2, 3, 5) gives a sphere of radius 1, or a cylinder or
    // capsule of radius 1 and height 3.
    switch (kind) {
    case COLLISION_SHAPE_SPHERE:
        return world->CreateSphereShape(size.x * 0.5f);
    case COLLISION_SHAPE_BOX:
        return world->CreateBoxShape(size);
    case COLLISION_SHAPE_CYLINDER:
        return world->CreateCylinderShape(size.x * 0.5f, size.y);
    case COLLISION_SHAPE_CAPSULE:
        return world->CreateCapsuleShape(size.x * 0.5f, size.y);
    default:
        return nullptr;
    }
}

// The pointer is taken by reference so that the caller's own copy becomes null and a second call
// does nothing.
void ReleaseShape(CPhysicShape*& shape)
{
    if (shape)
        shape->Release();
    shape = nullptr;
}

} // namespace DefBlocks
