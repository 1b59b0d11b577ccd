/*
 * On contact, turns the pad's yaw and impulse into a push and gives it to the touching entity's
 * physic component as its new velocity.
 */
#include "client/components/ComponentAcceleratorClient.h"

#include "client/components/ClientEffects.h"
#include "client/components/ComponentPhysicClient.h"
#include "game/components/combat/ComponentAccelerator.h"
#include "game/world/ClientEntity.h"
#include "game/world/GameDefs.h"

void CComponentAcceleratorClient::OnEntityContact(const CHandle<CClientEntity>& other)
{
    IClientComponent::OnEntityContact(other);
    const auto* def = dynamic_cast<const CComponentAcceleratorDef*>(GetDef());
    CClientEntity* entity = other.Get();
    const CClientEntity* self = GetOwner();
    if (!def || !entity || !self || entity == self)
        return;
    auto* physic = dynamic_cast<CComponentPhysicClient*>(entity->GetComponent(COMPONENT_PHYSIC));
    CVector3 push;
    // The push is used only when the computation accepts the entity's collision group and the
    // result is finite, so a NaN never reaches the physics.
    if (physic && ComputePushAlongYaw(self->GetRotation(), def->GetImpulse(), entity->GetCollisionGroup(), push) &&
        ClientEffects::IsFinite(push))
        physic->SetVelocity(push);
}
