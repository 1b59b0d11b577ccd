/*
 * Turns numbered ticks into on and off events, so that entities with the same pattern switch
 * together. Load reads the patterns into the definition; HandleEntityEvent picks one by the
 * entity's link value, evaluates it for the tick and reports only a changed result.
 */
#include "game/components/combat/ComponentSynchronization.h"

#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"

#include <algorithm>

bool CComponentSynchronizationDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    groups.clear();
    const DefinitionBlock::CDefNodeRef block = params.GetChild("GROUPS");
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef child = block.GetChildAt(i);
        SSyncGroup group;
        group.inverse = child.GetBool("INV", false);
        group.reference = child.GetUInt("REF", 0);
        // Both divide the tick count.
        group.mod = std::max(child.GetUInt("MOD", 1), 1u);
        group.div = std::max(child.GetUInt("DIV", 1), 1u);
        group.delay = child.GetFloat("DELAY", 0.0f);
        groups.push_back(group);
    }
    if (groups.empty())
        groups.emplace_back();
    SetLoaded(ok);
    return ok;
}

void CComponentSynchronization::HandleEntityEvent(const SEntityEvent& event)
{
    IComponent::HandleEntityEvent(event);
    const auto* def = dynamic_cast<const CComponentSynchronizationDef*>(GetDef());
    CEntity* entity = GetEntity();
    if (event.type != ENTITY_EVENT_SYNCHRONIZED_TICK || def == nullptr || entity == nullptr)
        return;
    const std::vector<SSyncGroup>& groups = def->GetGroups();
    if (groups.empty())
        return;
    // The link value wraps around the group count: with 3 groups, value 4 takes group 1. The empty
    // check above keeps the modulo from dividing by zero.
    const SSyncGroup& group = groups[entity->GetLinkValue() % groups.size()];
    // With DIV 2, MOD 3 and REF 1, ticks 2 and 3 of every six are on.
    const std::int32_t on = group.IsOn(static_cast<std::uint32_t>(event.value)) ? 1 : 0;
    const bool changed = on != lastState;
    lastState = on;
    if (changed)
        entity->SendEntityEvent(
            SEntityEvent::FromType(on ? ENTITY_EVENT_SYNCHRONIZED_ON : ENTITY_EVENT_SYNCHRONIZED_OFF));
}
