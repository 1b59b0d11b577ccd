/*
 * Switches the god mode of other entities as they enter and leave, both events going through one
 * helper that differs only in the entering flag.
 */
#include "game/components/combat/ComponentInvulnerableAura.h"

#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"

void CComponentInvulnerableAura::SetGodModeOf(const CHandle<CEntity>& other, bool entering) const
{
    const auto* def = static_cast<const CComponentInvulnerableAuraDef*>(GetDef());
    CEntity* entity = other.Get();
    if (def == nullptr || entity == nullptr)
        return;
    // Without INVERSE entering gives true and leaving false; with it entering gives false and
    // leaving true. An entity without this component is passed over.
    if (auto* health = dynamic_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)))
        health->SetGodMode(entering != def->IsInverse());
}

void CComponentInvulnerableAura::OnEntityEntered(const CHandle<CEntity>& other)
{
    IComponent::OnEntityEntered(other);
    SetGodModeOf(other, true);
}

void CComponentInvulnerableAura::OnEntityLeft(const CHandle<CEntity>& other)
{
    IComponent::OnEntityLeft(other);
    SetGodModeOf(other, false);
}
