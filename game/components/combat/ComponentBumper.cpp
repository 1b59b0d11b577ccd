/*
 * Throws movable entities that have physics away horizontally when they touch, and reports it to
 * snapshots as one packed number. OnCollision sets the velocity, starts a delay for that entity
 * and updates the bump state; Update runs the delays down, and without it an entity could be
 * thrown only once.
 */
#include "game/components/combat/ComponentBumper.h"

#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicContact.h"

#include <iterator>

using namespace ComponentKeys;

std::span<const SKey<CComponentBumperDef>> CComponentBumperDef::Keys()
{
    using T = CComponentBumperDef;
    static const SKey<T> keys[] = {
        Float("IMPULSE", &T::impulse, 50.0f),
        String("ANIM", &T::anim, "Bumping"),
        Axis("LIGHT_COLOR_R", &T::lightColor, 0, 1.0f),
        Axis("LIGHT_COLOR_G", &T::lightColor, 1, 1.0f),
        Axis("LIGHT_COLOR_B", &T::lightColor, 2, 0.0f),
        Float("LIGHT_COLOR_A", &T::lightAlpha, 1.0f),
        Float("LIGHT_RADIUS", &T::lightRadius, 5.0f),
        Float("LIGHT_MULT", &T::lightMult, 1.0f),
        Float("LIGHT_TIME", &T::lightTime, 0.2f),
        Axis("LIGHT_OFFSET_X", &T::lightOffset, 0, 0.0f),
        Axis("LIGHT_OFFSET_Y", &T::lightOffset, 1, 0.0f),
        Axis("LIGHT_OFFSET_Z", &T::lightOffset, 2, 0.0f),
    };
    return keys;
}

bool CComponentBumperDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

namespace {

CComponentPhysic* PhysicOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
}

} // namespace

void CComponentBumper::Update(float dt)
{
    IComponent::Update(dt);
    for (auto it = repeatDelays.begin(); it != repeatDelays.end();) {
        it->second -= dt;
        // erase returns the entry after the removed one, so the loop never steps from an invalid
        // iterator.
        it = it->second <= 0.0f ? repeatDelays.erase(it) : std::next(it);
    }
}

void CComponentBumper::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    const auto* def = dynamic_cast<const CComponentBumperDef*>(GetDef());
    CEntity* other = contact.otherEntity.Get();
    CEntity* self = GetEntity();
    if (def == nullptr || other == nullptr || self == nullptr || other == self)
        return;
    const std::int32_t group = other->GetCollisionGroup();
    // The physics component is only tested for presence; the push itself is set on the entity.
    if (!IsMovableCollisionGroup(group) || repeatDelays.contains(other->GetId()) || PhysicOf(other) == nullptr)
        return;
    CVector3 push;
    // Straight under the centre there is no way out, and no bump to show.
    if (!ComputeHorizontalPush(other->GetPosition(), self->GetPosition(), def->GetImpulse(), group, push))
        return;
    // A contact that yields no push has returned by now and starts no delay, so the next one may
    // throw at once.
    other->SetVelocity(push);
    repeatDelays[other->GetId()] = BumperRepeatDelay;
    // Both branches change the bump state, so each bump differs from the one before: a first bump
    // of id 7 gives 0x00070000, a second 0x00070001, then id 9 gives 0x00090001. The count is not
    // reset for a new entity and wraps from 65535 to 0.
    if (other->GetId() == lastBumped)
        ++bumpCount;
    else
        lastBumped = other->GetId();
}

void CComponentBumper::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    // Written after the base has run, so that the base cannot overwrite it.
    state.*SnapshotLayout::kBumpState = GetBumpState();
}
