/*
 * Disables the entity's physics component on use; nothing here enables it again, and an entity
 * without one is left unchanged.
 */
#include "game/components/interaction/ComponentUsablePhysicDisable.h"

#include "game/world/Entity.h"

void CComponentUsablePhysicDisable::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    if (IComponent* physic = GetEntity()->GetComponent(COMPONENT_PHYSIC))
        physic->SetEnabled(false);
}
