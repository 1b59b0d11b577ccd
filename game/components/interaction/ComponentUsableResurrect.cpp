/*
 * Lets a team mate revive this entity: one method decides who may use it and when, the other
 * revives it through its own damage component.
 */
#include "game/components/interaction/ComponentUsableResurrect.h"

#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"

namespace {

CComponentTakeDamage* HealthOf(CEntity* entity)
{
    // The cast also gives null when the component found is of another class.
    return entity ? dynamic_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
}

} // namespace

bool CComponentUsableResurrect::CanBeUsedBy(const CHandle<CEntity>& user) const
{
    CEntity* self = GetEntity();
    const CEntity* other = user.Get();
    // Masks must be equal, not merely overlap: 1 and 3 do not match.
    if (other == nullptr || other == self || other->GetTeamMask() != self->GetTeamMask())
        return false;
    const CComponentTakeDamage* health = HealthOf(self);
    return health == nullptr || health->GetDeathState() == CComponentTakeDamage::DEATH_STATE_CORPSE;
}

void CComponentUsableResurrect::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    if (CComponentTakeDamage* health = HealthOf(GetEntity()))
        health->Resurrect();
}
