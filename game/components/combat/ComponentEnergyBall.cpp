/*
 * Lets a flying ball be caught by its parent, which destroys the ball. Init creates a sensor
 * sphere from the definition's shape and starts a catch delay; Update then decides from the
 * velocity whether the ball is moving, moves the sphere along and runs the delay down. OnCollision
 * accepts the parent's touch once the delay is over. The moving flag also decides whether the
 * sphere is in the world and what the snapshot reports.
 */
#include "game/components/combat/ComponentEnergyBall.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/ArchetypeManager.h"
#include "core/math/MathUtils.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicContact.h"
#include "game/world/physics/PhysicWorld.h"

namespace {

constexpr std::int32_t kAnyTeam = 0;

} // namespace

bool CComponentEnergyBallDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        radius = params.GetFloat("RADIUS", 2.0f);
        const char* text = params.GetString("PARTICLE_SYSTEM", "");
        particleSystem = text ? text : "";
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        // Only the shape can fail the load at this point; a missing particle system just leaves an
        // empty name.
        sphere = world ? world->CreateSphereShape(radius) : nullptr;
        ok = sphere != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentEnergyBallDef::Clear()
{
    DefBlocks::ReleaseShape(sphere);
    IComponentDef::Clear();
}

bool CComponentEnergyBallDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), DefBlocks::EResource::PARTICLE_SYSTEM, particleSystem,
                                         particleSystemHandle);
}

void CComponentEnergyBallDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), DefBlocks::EResource::PARTICLE_SYSTEM, particleSystemHandle);
}

bool CComponentEnergyBall::Init()
{
    if (!IComponent::Init())
        return false;
    const auto* def = dynamic_cast<const CComponentEnergyBallDef*>(GetDef());
    CEntity* entity = GetEntity();
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    if (def != nullptr && physics != nullptr && physics->IsReady() && def->GetSphere() != nullptr)
        sphere = physics->CreateBodySimple(true, COLLISION_GROUP_TRIGGERS, entity->GetTeam(), kAnyTeam,
                                           const_cast<CPhysicShape*>(def->GetSphere()), entity->GetPosition(), 0.0f,
                                           0.0f, 0.0f, 0.0f, 1.0f, PHYSIC_BODY_SENSOR);
    // Without a ready physics world or a shape there is nothing to catch the ball with, so Init
    // fails although the base succeeded.
    if (sphere == nullptr) {
        SetInitialised(false);
        return false;
    }
    sphere->SetOwner(entity);
    // Started again on each Init. Without it, a ball that starts out touching its parent could be
    // caught at once.
    catchDelay = kCatchDelay;
    SetInitialised(true);
    return true;
}

bool CComponentEnergyBall::PostInit()
{
    const bool ok = IComponent::PostInit();
    // Here active means that the ball moves, not that its entity is active. It is assumed to move
    // until the first Update measures the velocity.
    active = true;
    return ok;
}

void CComponentEnergyBall::Deinit()
{
    DestroyOwnedBody(sphere);
    IComponent::Deinit();
}

void CComponentEnergyBall::PlaceSphere()
{
    const CEntity* entity = GetEntity();
    if (sphere == nullptr || entity == nullptr)
        return;
    // All three conditions must hold, so a ball at rest cannot be touched through its sphere.
    sphere->SetInWorld(active && IsEnabled() && entity->IsActive());
    // Copied even while the sphere is out of the world, so that it does not come back at an old
    // place.
    sphere->SetPosition(entity->GetPosition());
}

void CComponentEnergyBall::Update(float dt)
{
    IComponent::Update(dt);
    const CEntity* entity = GetEntity();
    if (entity == nullptr)
        return;
    // The squared length spares a square root and is enough to tell rest from movement. It has to
    // be settled before PlaceSphere, which reads active.
    active = CompareFloats(entity->GetVelocity().LengthSquared(), 0.0f, GetEpsilon()) != 0;
    PlaceSphere();
    // May end slightly below 0: with 0.05 left and a dt of 0.1 it stops at -0.05. That is why the
    // tests ask for more than 0 and not for equality.
    if (catchDelay > 0.0f)
        catchDelay -= dt;
}

void CComponentEnergyBall::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    CEntity* self = GetEntity();
    const CEntity* other = contact.otherEntity.Get();
    // Contacts of another body of the same entity are dropped by comparing ownBody with the
    // sphere.
    if (!active || sphere == nullptr || contact.ownBody != sphere || other == nullptr || self == nullptr)
        return;
    // Since other is not null here, a ball whose parent is gone matches nobody and cannot be
    // caught.
    if (catchDelay > 0.0f || self->GetParentHandle().Get() != other)
        return;
    if (CEntityManager* manager = self->GetEntityManager())
        manager->DestroyEntityByHandle(self->GetHandle(), true, false);
}

void CComponentEnergyBall::OnActiveChanged(bool on, float delay)
{
    // The base comes first here and in SetEnabled, so that PlaceSphere sees the new state.
    IComponent::OnActiveChanged(on, delay);
    PlaceSphere();
}

void CComponentEnergyBall::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    PlaceSphere();
}

void CComponentEnergyBall::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    // The condition covers both tests, so exactly one of the two flags is added. A moving but
    // disabled ball is reported as still.
    state.flags |= active && IsEnabled() ? kFlagMoving : kFlagStill;
}
