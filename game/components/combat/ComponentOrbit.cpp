/*
 * Keeps an entity circling its parent until a launch event sends it off or the parent is gone for
 * long enough. Init takes the starting angle and height from the spawn position, PostInit makes
 * the body a ghost, and Update then recomputes the position from the angle at each step. The
 * launch event undoes the ghosting and stops the circling, after which the body moves by its own
 * velocity. The countdown to destruction runs in both states.
 */
#include "game/components/combat/ComponentOrbit.h"

#include "core/math/MathUtils.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"

#include <cmath>

using namespace ComponentKeys;

std::span<const SKey<CComponentOrbitDef>> CComponentOrbitDef::Keys()
{
    using T = CComponentOrbitDef;
    static const SKey<T> keys[] = {
        Float("SPEED", &T::speed, 0.5f),
        Float("ORBIT_DIST", &T::orbitDist, 1.0f),
        Bool("OSC_MOV", &T::oscMov, false),
        Float("OSC_FREQ", &T::oscFreq, 1.0f),
        Float("OSC_AMP", &T::oscAmp, 1.0f),
        Float("DESTROY_TIME", &T::destroyTime, 0.0f),
    };
    return keys;
}

bool CComponentOrbitDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

namespace {

// Null for a missing entity, a missing component or one of another class, so callers need a single
// check.
CComponentPhysic* PhysicOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
}

void SetCollisionActionsEnabled(CEntity& entity, bool on)
{
    if (IComponent* actions = entity.GetComponent(COMPONENT_ACTION_ON_COLLISION))
        actions->SetEnabled(on);
}

} // namespace

bool CComponentOrbit::Init()
{
    bool ok = CComponentBrain::Init();
    CEntity* self = GetEntity();
    const CComponentOrbitDef* def = Def();
    if (self && def) {
        radius = def->GetOrbitDist();
        height = self->GetPosition().y;
        lastPosition = self->GetPosition();
        if (const CEntity* owner = self->GetParentHandle().Get()) {
            const CVector3 d = self->GetPosition() - owner->GetPosition();
            // At the owner's exact position there is no bearing, so the angle keeps its default of
            // 0.
            if (CompareFloats(d.Length(), 0.0f, GetEpsilon()) > 0)
                angle = d.GetYaw();
            CVector3 place = owner->GetPosition() + d * radius;
            place.y = height;
            self->Teleport(place);
            lastPosition = place;
        }
    }
    SetInitialised(ok);
    return ok;
}

bool CComponentOrbit::PostInit()
{
    const bool ok = CComponentBrain::PostInit();
    CEntity* self = GetEntity();
    if (CComponentPhysic* physic = PhysicOf(self)) {
        // Ghosting and the disabled collision actions last until the launch event reverses them.
        physic->SetLinearVelocity(CVector3::ZERO);
        physic->EnterGhostMode();
    }
    if (self)
        SetCollisionActionsEnabled(*self, false);
    return ok;
}

void CComponentOrbit::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    const CComponentOrbitDef* def = Def();
    if (self == nullptr || def == nullptr)
        return;
    const CEntity* owner = self->GetParentHandle().Get();
    if (orbiting) {
        // SPEED is in radians per unit of time: 0.5 makes a full circle in about 12.6 units. The
        // remainder keeps the sign of its input, so a negative speed needs the correction below;
        // for example -0.1 becomes about 6.18.
        angle = std::fmod(angle + def->GetSpeed() * dt, TWO_PI);
        if (angle < 0.0f)
            angle += TWO_PI;
        if (owner != nullptr) {
            // The height stays that of the spawn, even when the owner moves up or down.
            CVector3 p = owner->GetPosition() + RotatedAroundY(CVector3::UNIT_Z, angle) * radius;
            p.y = height;
            self->MoveTo(p);
            // The velocity is derived from the distance actually covered, so it includes the
            // owner's own movement. A step of zero length would divide by zero and is left out.
            if (CComponentPhysic* physic = PhysicOf(self); physic != nullptr && dt > 0.0f)
                physic->SetLinearVelocity((p - lastPosition) / dt);
            lastPosition = p;
        }
    }
    if (owner != nullptr)
        return;
    // The time adds up and is not reset if an owner is found again. With DESTROY_TIME 1 and steps
    // of 0.25, four updates count and the fifth destroys; with 0 the first update without an owner
    // does.
    if (CompareFloats(timeWithoutOwner, def->GetDestroyTime(), GetEpsilon()) < 0) {
        timeWithoutOwner += dt;
        return;
    }
    if (CEntityManager* entities = self->GetEntityManager())
        entities->DestroyEntity(self, true, false);
}

void CComponentOrbit::HandleEntityEvent(const SEntityEvent& event)
{
    CComponentBrain::HandleEntityEvent(event);
    if (event.type != ENTITY_EVENT_LAUNCH_ORBIT_ENTITIES)
        return;
    CEntity* self = GetEntity();
    if (self != nullptr && self->GetParentHandle().Get() != nullptr) {
        if (CComponentPhysic* physic = PhysicOf(self)) {
            // The same rotation gives the offset from the owner, so the launch goes straight
            // outwards. At angle 0 the entity sits on the +Z side and leaves along +Z.
            physic->SetLinearVelocity(RotatedAroundY(CVector3::UNIT_Z, angle) * static_cast<float>(event.value));
            physic->LeaveGhostMode();
        }
        SetCollisionActionsEnabled(*self, true);
    }
    // Set even without an owner; otherwise Update would go on overwriting the position and
    // velocity of a launched entity.
    orbiting = false;
}
