/*
 * Collision handler of the pad: it replaces, rather than adds to, the velocity of a touching
 * entity that has a physics component and is outside the static collision groups.
 */
#include "game/components/combat/ComponentAccelerator.h"

#include "game/world/Entity.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicContact.h"

void CComponentAccelerator::OnCollision(const SPhysicContactEx& contact)
{
    IComponent::OnCollision(contact);
    const auto* def = dynamic_cast<const CComponentAcceleratorDef*>(GetDef());
    CEntity* other = contact.otherEntity.Get();
    const CEntity* self = GetEntity();
    if (def == nullptr || other == nullptr || self == nullptr || other == self)
        return;
    const std::int32_t group = other->GetCollisionGroup();
    if (IsStaticCollisionGroup(group) || other->GetComponent(COMPONENT_PHYSIC) == nullptr)
        return;
    CVector3 push;
    // The result depends on the other entity's collision group; when ComputePushAlongYaw returns
    // false, its velocity stays as it was.
    if (ComputePushAlongYaw(self->GetYaw(), def->GetImpulse(), group, push))
        other->SetVelocity(push);
}
