/*
 * Pulls nearby movable entities towards the owning entity through a sensor sphere in the physics
 * world. The definition builds the shared shape when it loads, and a component makes its own body
 * from that shape in Init. Contacts reported to OnCollision fill a list of handles, which the next
 * Update turns into accelerations and then empties, so an entity is pulled only while contacts
 * keep arriving. Two switches are independent: the magnet's own on/off state, driven by
 * synchronization events, gates the pull, while the entity's activity and the component's enabling
 * decide whether the sphere is in the world.
 */
#include "game/components/combat/ComponentMagnet.h"

#include "core/math/MathUtils.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/World.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicContact.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>

using namespace ComponentKeys;
using DefBlocks::EResource;

std::span<const SKey<CComponentMagnetDef>> CComponentMagnetDef::Keys()
{
    using T = CComponentMagnetDef;
    // Static storage keeps the returned span valid after the call. The three offset keys each fill
    // one axis of the same vector, and TEAM_TEST is written as a name but stored as a number.
    static const SKey<T> keys[] = {
        Float("ATTRACTION", &T::attraction, 5.0f),
        Float("RADIUS", &T::radius, 5.0f),
        Float("FOV", &T::fov, -1.0f),
        Float("ACTIVATION_DELAY", &T::activationDelay, 0.2f),
        String("PARTICLE_SYSTEM", &T::particleSystem, ""),
        Bool("IGNORE_SYNC", &T::ignoreSync, false),
        Bool("DYNAMIC_BODY", &T::dynamicBody, false),
        Bool("CHECK_ROOM", &T::checkRoom, false),
        Axis("PARTICLES_OFFSET_X", &T::particlesOffset, 0, 0.0f),
        Axis("PARTICLES_OFFSET_Y", &T::particlesOffset, 1, 1.0f),
        Axis("PARTICLES_OFFSET_Z", &T::particlesOffset, 2, 0.0f),
        Name("TEAM_TEST", &T::teamTest, "ALL", &DefBlocks::TeamRelationKey),
    };
    return keys;
}

bool CComponentMagnetDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    // The keys come before the shape because the sphere is built from the radius just read.
    // Without an archetype manager or a physics world there is no shape, and the whole load counts
    // as failed.
    if (ok) {
        ReadKeys(*this, params, Keys());
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        sphere = world ? world->CreateSphereShape(radius) : nullptr;
        ok = sphere != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

// Gives up the definition's reference to the shape before the base class is cleared; the
// destructor comes through here too.
void CComponentMagnetDef::Clear()
{
    DefBlocks::ReleaseShape(sphere);
    IComponentDef::Clear();
}

bool CComponentMagnetDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), EResource::PARTICLE_SYSTEM, particleSystem,
                                         particleSystemHandle);
}

void CComponentMagnetDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), EResource::PARTICLE_SYSTEM, particleSystemHandle);
}


namespace {

// Walks from entity to manager to world and gives null as soon as a link is missing. A physics
// world that is not ready also counts as missing, so Init fails instead of creating a body in it.
CPhysicWorld* PhysicWorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    return physics && physics->IsReady() ? physics : nullptr;
}

} // namespace

const CComponentMagnetDef* CComponentMagnet::MagnetDef() const
{
    return dynamic_cast<const CComponentMagnetDef*>(GetDef());
}

bool CComponentMagnet::Init()
{
    if (!IComponent::Init())
        return false;
    const CComponentMagnetDef* def = MagnetDef();
    CEntity* entity = GetEntity();
    CPhysicWorld* physics = PhysicWorldOf(entity);
    // The body is a sensor placed at the entity's current position. The definition keeps its shape
    // const, while body creation takes a non-const pointer, hence the cast.
    if (def != nullptr && physics != nullptr && def->GetSphere() != nullptr)
        sphere = physics->CreateBodySimple(def->HasDynamicBody(), COLLISION_GROUP_DYNAMIC_SMALL, entity->GetTeam(),
                                           def->GetTeamTest(), const_cast<CPhysicShape*>(def->GetSphere()),
                                           entity->GetPosition(), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                           PHYSIC_BODY_SENSOR | PHYSIC_BODY_NO_DAMAGE);
    if (sphere == nullptr) {
        SetInitialised(false);
        return false;
    }
    // Ties the body to this entity; reached only once the body is known to exist.
    sphere->SetOwner(entity);
    SetInitialised(true);
    return true;
}

bool CComponentMagnet::PostInit()
{
    const bool ok = IComponent::PostInit();
    const CComponentMagnetDef* def = MagnetDef();
    CEntity* entity = GetEntity();
    if (def != nullptr && entity != nullptr) {
        // IGNORE_SYNC cancels the effect of a synchronization component. Example: with that
        // component present and IGNORE_SYNC false the magnet starts off and waits for
        // ENTITY_EVENT_SYNCHRONIZED_ON; with IGNORE_SYNC true it starts on, unless CHECK_ROOM
        // finds the entity outside the active zone.
        const bool synchronized = entity->GetComponent(COMPONENT_SYNCHRONIZATION) != nullptr && !def->IgnoresSync();
        const bool elsewhere = def->ChecksRoom() && !entity->IsInActiveZone();
        active = !(synchronized || elsewhere);
    }
    return ok;
}

void CComponentMagnet::Deinit()
{
    DestroyOwnedBody(sphere);
    attracted.clear();
    IComponent::Deinit();
}

void CComponentMagnet::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    CEntity* other = contact.otherEntity.Get();
    // Contacts of another body of the same entity can arrive here too, so only those of the sensor
    // sphere count. While the magnet is off nothing is collected.
    if (!active || sphere == nullptr || contact.ownBody != sphere || other == nullptr || other == GetEntity())
        return;
    // A handle is stored, not the pointer, because the entity may be gone by the time Update
    // resolves it.
    if (IsMovableCollisionGroup(other->GetCollisionGroup()))
        attracted.push_back(contact.otherEntity);
}

void CComponentMagnet::Update(float dt)
{
    IComponent::Update(dt);
    const CComponentMagnetDef* def = MagnetDef();
    const CEntity* self = GetEntity();
    if (def == nullptr || self == nullptr)
        return;
    // The delay is tested before it is reduced below, so the step that uses up the last of it does
    // not pull yet. With a delay of 0.2 and steps of 0.1, two updates pass without a pull and the
    // third one pulls.
    if (active && CompareFloats(delayLeft, 0.0f, GetEpsilon()) <= 0) {
        for (const CHandle<CEntity>& handle : attracted) {
            CEntity* other = handle.Get();
            // Covers both an entity that has vanished since the contact and one without a physics
            // component; either is skipped.
            auto* physic = other ? dynamic_cast<CComponentPhysic*>(other->GetComponent(COMPONENT_PHYSIC)) : nullptr;
            if (physic == nullptr || physic->IgnoresMagnets())
                continue;
            // Filled by the cone test, and used only when that test returns true.
            CVector3 pull;
            if (ComputeConePush(other->GetPosition(), self->GetPosition(), self->GetYaw(), def->GetAttraction(),
                                def->GetFov(), other->GetCollisionGroup(), pull))
                physic->SetPhysicParam(PHYSIC_PARAM_ACCELERATE, pull, def->GetAttraction(), false);
        }
    }
    // Emptied on steps without a pull as well, so contacts gathered during the delay are not acted
    // on later.
    attracted.clear();
    delayLeft = std::max(delayLeft - dt, 0.0f);
    // Without DYNAMIC_BODY the sphere is not moved here and keeps the position it was given in
    // Init.
    if (def->HasDynamicBody())
        PlaceSphere();
}

void CComponentMagnet::PlaceSphere()
{
    if (sphere != nullptr && GetEntity() != nullptr)
        sphere->SetPosition(GetEntity()->GetPosition());
}

void CComponentMagnet::OnActiveChanged(bool on, float delay)
{
    IComponent::OnActiveChanged(on, delay);
    // The sphere is in the world only when the entity is active and the component is enabled. This
    // method receives the first condition and asks for the second; SetEnabled does the reverse, so
    // the order of the two calls does not matter.
    if (sphere != nullptr)
        sphere->SetInWorld(on && IsEnabled());
}

void CComponentMagnet::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    const CEntity* entity = GetEntity();
    if (sphere != nullptr)
        sphere->SetInWorld(IsEnabled() && entity != nullptr && entity->IsActive());
}

void CComponentMagnet::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    // Exactly one of the two flags is added, so a disabled magnet is reported as off even if its
    // own state is on.
    state.flags |= active && IsEnabled() ? kFlagOn : kFlagOff;
}

void CComponentMagnet::HandleEntityEvent(const SEntityEvent& event)
{
    IComponent::HandleEntityEvent(event);
    const CComponentMagnetDef* def = MagnetDef();
    const CEntity* entity = GetEntity();
    if (def == nullptr || entity == nullptr || def->IgnoresSync())
        return;
    if (event.type == ENTITY_EVENT_SYNCHRONIZED_ON) {
        // With CHECK_ROOM an entity outside the active zone ignores the event and keeps its state.
        // A repeated event starts the delay again.
        if (entity->IsInActiveZone() || !def->ChecksRoom()) {
            delayLeft = def->GetActivationDelay();
            active = true;
        }
    } else if (event.type == ENTITY_EVENT_SYNCHRONIZED_OFF) {
        delayLeft = 0.0f;
        active = false;
    }
}
