/*
 * Creates companions for an entity when it is initialised: the named archetypes first, then drops
 * through the world's drop manager. The definition reads the settings and holds the resources,
 * counting the archetypes it got so that a release after a failed acquisition gives back just
 * those. One spawned entity may be remembered in a handle, which Update watches in ambush mode to
 * switch off the owner's physics. Later spawns can replace the handle, so the order in Init
 * decides which entity is watched.
 */
#include "game/components/interaction/ComponentSpawnOnCreate.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/rules/DropManager.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <vector>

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
    // The base class alone decides success; a key left out falls back to the default in Keys and
    // does not fail the load.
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
    if (!DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, particleSystem,
                                       particleSystemHandle))
        return false;
    for (const std::string* name : {&archetype, &archetype2}) {
        if (!DefBlocks::AcquireArchetypes(manager, {name->c_str()}))
            return false;
        // Counted after success: if the second archetype fails, the count is 1 and
        // ReleaseResources gives back the first alone.
        ++acquiredArchetypes;
    }
    if (dropTypeMask == 0)
        return true;
    CDropManagerDef* drops = manager ? manager->GetDropDefs() : nullptr;
    if (!drops)
        return manager != nullptr;
    // Set before the call, so a release follows even when AcquireDropTypes reports failure.
    dropsAcquired = true;
    return drops->AcquireDropTypes(dropTypeMask);
}

void CComponentSpawnOnCreateDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    // Runs in the reverse order of the acquisition. The flag and the count are cleared on the way,
    // so a repeated call skips the drops and the archetypes.
    if (dropsAcquired) {
        if (CDropManagerDef* drops = manager ? manager->GetDropDefs() : nullptr)
            drops->ReleaseDropTypes(dropTypeMask);
        dropsAcquired = false;
    }
    if (acquiredArchetypes > 1)
        DefBlocks::ReleaseArchetypes(manager, {archetype2.c_str()});
    if (acquiredArchetypes > 0)
        DefBlocks::ReleaseArchetypes(manager, {archetype.c_str()});
    acquiredArchetypes = 0;
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, particleSystemHandle);
}

namespace {

// An entity queued for destruction no longer counts as live, even if its handle still resolves.
// One without a TAKE_DAMAGE component has no death to report and counts as live.
bool IsLive(const CEntity* entity)
{
    if (!entity)
        return false;
    const CEntityManager* entities = entity->GetEntityManager();
    if (entities && entities->IsPendingDestruction(entity->GetId()))
        return false;
    const auto* health = static_cast<const CComponentTakeDamage*>(entity->GetComponentConst(COMPONENT_TAKE_DAMAGE));
    return !health || !health->IsDead();
}

} // namespace

bool CComponentSpawnOnCreate::Init()
{
    const bool ok = IComponent::Init();
    const auto* def = dynamic_cast<const CComponentSpawnOnCreateDef*>(GetDef());
    if (ok && def) {
        if (!def->GetArchetype().empty())
            SpawnOne(def->GetArchetype(), def->GetOffset());
        if (!def->GetArchetype2().empty())
            SpawnOne(def->GetArchetype2(), def->GetOffset2());
        SpawnDrops();
    }
    SetInitialised(ok);
    return ok;
}

void CComponentSpawnOnCreate::SpawnOne(const std::string& name, const CVector3& offset)
{
    const auto* def = dynamic_cast<const CComponentSpawnOnCreateDef*>(GetDef());
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    const CArchetypeManager* archetypes = entities ? entities->GetArchetypeManager() : nullptr;
    CArchetype* archetype = archetypes ? archetypes->FindArchetype(name) : nullptr;
    if (!def || !archetype || archetype->IsClientOnly())
        return;
    // INHERIT_OWNER hands the new entity to this entity's own parent, if that still exists;
    // otherwise this entity becomes the parent.
    const CHandle<CEntity> parent =
        self->GetParentHandle().Get() && def->GetInheritOwner() ? self->GetParentHandle() : self->GetHandle();
    // The offset is added in world axes, not turned with the entity: at (10, 0, 5) an OFFSET_Y of
    // 2 gives (10, 2, 5).
    const CHandle<CEntity> made = entities->CreateEntity(self->GetTeam(), archetype, self->GetPosition() + offset,
                                                         CVector3(), parent, -1, CComponentParamsMap(), 0, false, 0, 0);
    // ARCHETYPE2 is spawned second, so when both are made the handle ends up on that one.
    if (def->GetAmbushBehaviour())
        tracked = made;
}

void CComponentSpawnOnCreate::SpawnDrops()
{
    const auto* def = dynamic_cast<const CComponentSpawnOnCreateDef*>(GetDef());
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    CWorld* world = entities ? entities->GetWorld() : nullptr;
    CDropManager* drops = world ? world->GetDropManager() : nullptr;
    if (!def || !drops || def->GetDropTypeMask() == 0)
        return;
    // INHERIT_OWNER is not asked here: an existing parent owns the drops either way.
    const CHandle<CEntity> owner = self->GetParentHandle().Get() ? self->GetParentHandle() : self->GetHandle();
    std::vector<std::uint16_t> spawned;
    drops->SpawnDrops(def->GetDropTypeMask(), self->GetPosition(), CVector3(), owner, &spawned, {});
    // Attaching needs exactly one drop; if two come out, they stay unattached and the tracked
    // handle is left alone.
    if (!def->GetAttachToOwner() || spawned.size() != 1)
        return;
    const CHandle<CEntity> drop = entities->GetEntityById(spawned.front());
    CEntity* dropped = drop.Get();
    if (!dropped)
        return;
    tracked = drop;
    // The drop manager leaves drops without a parent; the attachment
    // follows the owner.
    if (!dropped->GetParentHandle().Get())
        dropped->SetParentHandle(owner);
    dropped->SetAttachment(true, false, CVector3(), 0.0f);
    if (CEntity* holder = owner.Get())
        holder->AddChild(drop);
}

void CComponentSpawnOnCreate::Update(float)
{
    const auto* def = dynamic_cast<const CComponentSpawnOnCreateDef*>(GetDef());
    CEntity* self = GetEntity();
    // A null entity also counts as not live, so in ambush mode the physics goes off too when
    // nothing was spawned.
    if (!def || !self || !def->GetAmbushBehaviour() || IsLive(tracked.Get()))
        return;
    if (IComponent* physic = self->GetComponent(COMPONENT_PHYSIC))
        physic->SetEnabled(false);
}

void CComponentSpawnOnCreate::Deinit()
{
    tracked = CHandle<CEntity>();
    IComponent::Deinit();
}
