/*
 * Builds client components from a definition set and passes each per-entity call on to them in the
 * order they were made. InitComponents records every component in the vector, which is used for
 * walking and deletion, and in the map by type; a few types also get a direct slot.
 * PostInitComponents is a second pass over what the first one made. DestroyComponents takes the
 * components out of all three and deletes them. A failed initialisation leaves the earlier
 * components in place, so DestroyComponents has to run to free them.
 */
#include "game/components/ClientComponentSet.h"

#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentFactory.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefSet.h"

namespace {

// Only creation and destruction change the vector, and neither runs inside a walk.
template <typename Call> void ForAll(const std::vector<IClientComponent*>& components, Call&& call)
{
    for (IClientComponent* component : components)
        call(*component);
}

} // namespace

// Gives the address of the member rather than its value, so creation can fill the slot and
// destruction can null it through the same switch. Null means the type has no slot and is indexed
// by the map alone.
IClientComponent** CClientComponentSet::FastSlot(EComponentType type)
{
    switch (type) {
    case COMPONENT_PHYSIC: return &physic;
    case COMPONENT_ANIMATION: return &animation;
    case COMPONENT_VISUALIZATION: return &visualization;
    case COMPONENT_LIFE_TIME: return &lifeTime;
    case COMPONENT_AUDIO: return &audio;
    case COMPONENT_PLAYER_GUI: return &playerGUI;
    case COMPONENT_PICKUP: return &pickup;
    default: return nullptr;
    }
}

const IClientComponent* CClientComponentSet::FindInMap(EComponentType type) const
{
    const auto found = componentsByType.find(type);
    return found != componentsByType.end() ? found->second : nullptr;
}

bool CClientComponentSet::InitComponents(std::uint32_t initValue, bool isLocalPlayer)
{
    if (!definitions)
        return false;
    const std::vector<IComponentDef*>& defs = definitions->GetDefs();
    // An upper bound, since skipped definitions make nothing: with five definitions, two of them
    // without a client part, there is room for five and three are used.
    components.reserve(components.size() + defs.size());
    for (const IComponentDef* def : defs) {
        // A set that is not top level accepts just one base type. The test comes before the skip
        // below, so even a definition without a client part fails the whole set when its base type
        // is wrong.
        if (!definitions->IsTopLevel() && def->GetBaseType() != definitions->GetRequiredBaseType())
            return false;
        // Skipping is not a failure: an owner-only definition such as the player's GUI simply
        // makes nothing on other entities.
        if (!def->HasClientPart() || (def->IsOwnerOnly() && !isLocalPlayer))
            continue;
        IClientComponent* component = CreateClientComponent(owner, def, initValue);
        if (!component)
            return false;
        const EComponentType type = component->GetType();
        // One component per type. With two definitions giving the same type, the second component
        // is deleted before it is recorded anywhere, and the first keeps its map entry and slot.
        if (componentsByType.contains(type)) {
            delete component;
            return false;
        }
        componentsByType[type] = component;
        if (IClientComponent** slot = FastSlot(type))
            *slot = component;
        components.push_back(component);
    }
    return true;
}

// Run after InitComponents has finished, so each PostInit can already find its siblings in the
// set. The first failure stops the pass and deletes nothing; the later components stay without
// their PostInit.
bool CClientComponentSet::PostInitComponents(std::uint32_t initValue)
{
    for (IClientComponent* component : components) {
        if (!component->PostInit(initValue))
            return false;
    }
    return true;
}

void CClientComponentSet::DestroyComponents()
{
    // Last made, first deleted. Each component leaves the vector, the map and its slot before its
    // delete, so a lookup made from its destructor cannot return it, while those made earlier can
    // still be found.
    while (!components.empty()) {
        IClientComponent* component = components.back();
        components.pop_back();
        const EComponentType type = component->GetType();
        const auto found = componentsByType.find(type);
        // The entry goes only if it points to this very component, so another one recorded under
        // the same type would keep its place.
        if (found != componentsByType.end() && found->second == component)
            componentsByType.erase(found);
        if (IClientComponent** slot = FastSlot(type); slot && *slot == component)
            *slot = nullptr;
        delete component;
    }
    componentsByType.clear();
}

void CClientComponentSet::ApplyInput(float dt, const SPlayerInput& input)
{
    ForAll(components, [&](IClientComponent& c) { c.ApplyInput(dt, input); });
}

void CClientComponentSet::UpdateExtrapolate(float dt)
{
    ForAll(components, [&](IClientComponent& c) { c.UpdateExtrapolate(dt); });
}

void CClientComponentSet::Update(float dt)
{
    ForAll(components, [&](IClientComponent& c) { c.Update(dt); });
}

void CClientComponentSet::UpdateVisuals(float dt, float alpha)
{
    ForAll(components, [&](IClientComponent& c) { c.UpdateVisuals(dt, alpha); });
}

void CClientComponentSet::Render(bool rogueLike)
{
    ForAll(components, [&](IClientComponent& c) { c.Render(rogueLike); });
}

void CClientComponentSet::RenderAlways(bool rogueLike)
{
    ForAll(components, [&](IClientComponent& c) { c.RenderAlways(rogueLike); });
}

void CClientComponentSet::RenderLocalPlayer(bool rogueLike)
{
    ForAll(components, [&](IClientComponent& c) { c.RenderLocalPlayer(rogueLike); });
}

void CClientComponentSet::DebugDraw()
{
    ForAll(components, [&](IClientComponent& c) { c.DebugDraw(); });
}

void CClientComponentSet::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported)
{
    ForAll(components, [&](IClientComponent& c) { c.ApplySnapshot(state, previous, teleported); });
}

void CClientComponentSet::ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state)
{
    ForAll(components, [&](IClientComponent& c) { c.ApplyServerState(player, state); });
}

void CClientComponentSet::SetPlayerName(const char16_t* name, bool isLocalPlayer)
{
    ForAll(components, [&](IClientComponent& c) { c.SetPlayerName(name, isLocalPlayer); });
}

void CClientComponentSet::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    ForAll(components, [&](IClientComponent& c) { c.ProcessOnlineCommand(commandId, reader); });
}

void CClientComponentSet::OnDeath()
{
    ForAll(components, [&](IClientComponent& c) { c.OnDeath(); });
}

void CClientComponentSet::OnDestroyed(bool withEffects)
{
    ForAll(components, [&](IClientComponent& c) { c.OnDestroyed(withEffects); });
}

void CClientComponentSet::OnEntityContact(const CHandle<CClientEntity>& other)
{
    ForAll(components, [&](IClientComponent& c) { c.OnEntityContact(other); });
}

void CClientComponentSet::OnLevelLoaded()
{
    ForAll(components, [&](IClientComponent& c) { c.OnLevelLoaded(); });
}

// A component of the wanted type held directly by this set wins, and the container is then not
// asked. For PICKUP inside PHYSIC, the set looks for its own PICKUP first, then hands both types
// to its PHYSIC component.
const IClientComponent* CClientComponentSet::FindComponent(EComponentType containerType,
                                                          EComponentType wantedType) const
{
    if (const IClientComponent* component = GetComponent(wantedType))
        return component;
    const IClientComponent* container = GetComponent(containerType);
    // No other component is searched, so without a container of that type the result is null even
    // if some other component holds the wanted one.
    return container ? container->FindComponent(containerType, wantedType) : nullptr;
}

IClientComponent* CClientComponentSet::FindComponent(EComponentType containerType, EComponentType wantedType)
{
    if (IClientComponent* component = GetComponent(wantedType))
        return component;
    IClientComponent* container = GetComponent(containerType);
    return container ? container->FindComponent(containerType, wantedType) : nullptr;
}

bool CClientComponentSet::AnyUnderCursor()
{
    for (IClientComponent* component : components) {
        // The first component that answers true ends the walk, so OnHovered is not called on those
        // made after it.
        if (component->OnHovered())
            return true;
    }
    return false;
}
