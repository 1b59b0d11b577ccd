/*
 * Builds the components of an entity or compound from its definitions and passes the owner's calls
 * on to them. CreateComponents records each component in the owning vector, which sets the walking
 * order, in the key list, and, for nine types, in a direct pointer. The three must agree, so
 * DestroyComponents clears a component from all of them before deleting it. Parameters and
 * PostInit are separate passes that the owner runs once creation has succeeded. Most other calls
 * are walks through ForAll or ForEnabled.
 */
#include "game/components/ComponentSet.h"

#include "core/BitStream.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentFactory.h"

namespace {

// A call may change which components are enabled, never the vector: only
// creation and destruction do, and neither runs inside a walk.
template <typename Call> void ForAll(const std::vector<IComponent*>& components, Call&& call)
{
    for (IComponent* component : components)
        call(*component);
}

template <typename Call> void ForEnabled(const std::vector<IComponent*>& components, Call&& call)
{
    for (IComponent* component : components) {
        // Tested just before the call, so a component that an earlier one switched off during this
        // same walk is skipped.
        if (component->IsEnabled())
            call(*component);
    }
}

} // namespace

// In a nested set all components share the required base type, so only their own types tell them
// apart. A top-level set files by base type, which makes two variants of one base collide:
// CreateComponents refuses the second. Without definitions the base type is used.
EComponentType CComponentSet::KeyOf(const IComponent& component) const
{
    return definitions && !definitions->IsTopLevel() ? component.GetType() : component.GetBaseType();
}

// Must name the same types as the switch in GetComponentConst. A type listed there but not here
// would read as null although its component is filed.
IComponent** CComponentSet::DirectSlot(EComponentType key)
{
    switch (key) {
    case COMPONENT_PHYSIC: return &physic;
    case COMPONENT_ANIMATION: return &animation;
    case COMPONENT_STATS: return &stats;
    case COMPONENT_TAKE_DAMAGE: return &takeDamage;
    case COMPONENT_DAMAGE: return &damage;
    case COMPONENT_INVENTORY: return &inventory;
    case COMPONENT_PICKUP: return &pickup;
    case COMPONENT_SHOOT: return &shoot;
    case COMPONENT_OFFSCREEN_ARROW: return &offscreenArrow;
    default: return nullptr;
    }
}

bool CComponentSet::CreateComponents()
{
    if (!definitions)
        return false;
    const std::vector<IComponentDef*>& defs = definitions->GetDefs();
    components.reserve(components.size() + defs.size());
    for (const IComponentDef* def : defs) {
        // Checked before the server part, so a foreign definition fails the set even if it would
        // have made nothing here.
        if (!definitions->IsTopLevel() && def->GetBaseType() != definitions->GetRequiredBaseType())
            return false;
        if (!def->HasServerPart())
            continue;
        IComponent* component = CreateComponent(owner, def);
        if (!component)
            return false;
        const EComponentType key = KeyOf(*component);
        // The key list holds the direct types too, so this one test catches every repeat. The
        // duplicate is in no container yet and the destructor would not reach it, hence the delete
        // here.
        if (FindFiled(key) != nullptr) {
            delete component;
            return false;
        }
        componentsByKey.emplace_back(key, component);
        if (IComponent** slot = DirectSlot(key))
            *slot = component;
        components.push_back(component);
    }
    return true;
}

void CComponentSet::ApplyParamsFromMap(const CComponentParamsMap& params)
{
    ForAll(components, [&](IComponent& c) { c.ApplyParamsFromMap(params); });
}

bool CComponentSet::PostInitComponents()
{
    // Components after the failing one get no PostInit, and those before it are not undone.
    for (IComponent* component : components) {
        if (!component->PostInit())
            return false;
    }
    return true;
}

IComponent* CComponentSet::FindFiled(EComponentType key) const
{
    for (const auto& [filed, component] : componentsByKey)
        if (filed == key)
            return component;
    return nullptr;
}

const IComponent* CComponentSet::FindInMap(EComponentType key) const
{
    return FindFiled(key);
}

void CComponentSet::SetComponentEnabled(EComponentType key, bool on)
{
    if (IComponent* component = FindFiled(key))
        component->SetEnabled(on);
}

const IComponent* CComponentSet::FindComponent(EComponentType containerType, EComponentType wantedType) const
{
    // The set's own components win over nested ones. The container is asked with the same pair of
    // types, so a compound can repeat this search in its own set.
    if (const IComponent* component = GetComponentConst(wantedType))
        return component;
    const IComponent* container = GetComponentConst(containerType);
    return container ? container->FindComponent(containerType, wantedType) : nullptr;
}

IComponent* CComponentSet::FindComponent(EComponentType containerType, EComponentType wantedType)
{
    if (IComponent* component = GetComponent(wantedType))
        return component;
    IComponent* container = GetComponent(containerType);
    return container ? container->FindComponent(containerType, wantedType) : nullptr;
}

void CComponentSet::EnableAllHonouringInit(bool on)
{
    // A component with DISABLE_ON_INIT gets two calls when switching on, first true and then
    // false, so its SetEnabled must bear being turned on for a moment.
    ForAll(components, [&](IComponent& c) {
        c.SetEnabled(on);
        if (on && c.GetDef() && c.GetDef()->IsDisabledOnInit())
            c.SetEnabled(false);
    });
}

void CComponentSet::DestroyComponents()
{
    // Takes the last component afresh each round and keeps no iterator, so the walk holds even
    // though the vector shrinks under it.
    while (!components.empty()) {
        IComponent* component = components.back();
        // Unfiled first: while it is destroyed, nothing finds it through the set.
        components.pop_back();
        // The key comes from virtual calls on the component, so it has to be read before the
        // delete.
        const EComponentType key = KeyOf(*component);
        for (auto it = componentsByKey.begin(); it != componentsByKey.end(); ++it) {
            // Keys are unique, so the first match is the only one; the erase invalidates the
            // iterator, and the loop must end here.
            if (it->first == key) {
                componentsByKey.erase(it);
                break;
            }
        }
        if (IComponent** slot = DirectSlot(key))
            *slot = nullptr;
        delete component;
    }
    componentsByKey.clear();
}

void CComponentSet::Update(float dt)
{
    ForEnabled(components, [&](IComponent& c) { c.Update(dt); });
}

void CComponentSet::UpdateExtrapolate(std::int32_t ticksBack, float dt)
{
    ForEnabled(components, [&](IComponent& c) { c.UpdateExtrapolate(ticksBack, dt); });
}

void CComponentSet::DebugDraw(IDbgDraw& drawer)
{
    ForEnabled(components, [&](IComponent& c) { c.DebugDraw(drawer); });
}

void CComponentSet::OnActiveChanged(bool active, float delay)
{
    ForAll(components, [&](IComponent& c) { c.OnActiveChanged(active, delay); });
}

void CComponentSet::OnPositionChanged(const CVector3& position)
{
    ForAll(components, [&](IComponent& c) { c.OnPositionChanged(position); });
}

void CComponentSet::OnTeleported(const CVector3& position)
{
    ForAll(components, [&](IComponent& c) { c.OnTeleported(position); });
}

void CComponentSet::OnYawChanged(float yaw)
{
    ForAll(components, [&](IComponent& c) { c.OnYawChanged(yaw); });
}

void CComponentSet::OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam)
{
    ForAll(components, [&](IComponent& c) { c.OnTeamChanged(oldTeam, newTeam); });
}

void CComponentSet::OnCollision(const SPhysicContactEx& contact)
{
    ForEnabled(components, [&](IComponent& c) { c.OnCollision(contact); });
}

void CComponentSet::ClearFrameState()
{
    ForAll(components, [&](IComponent& c) { c.ClearFrameState(); });
}

void CComponentSet::OnDestroyed(bool withEffects)
{
    // A component that is off at this moment is not told, so a disabled SPAWN_ON_DESTROY leaves
    // nothing behind.
    ForEnabled(components, [&](IComponent& c) { c.OnDestroyed(withEffects); });
}

void CComponentSet::SetEnabled(bool on)
{
    ForAll(components, [&](IComponent& c) { c.SetEnabled(on); });
}

void CComponentSet::WriteSnapshot(SNetEntityState& state)
{
    ForAll(components, [&](IComponent& c) { c.WriteSnapshot(state); });
}

void CComponentSet::WriteSpawnData(SNetPlayerBlock& block)
{
    ForAll(components, [&](IComponent& c) { c.WriteSpawnData(block); });
}

void CComponentSet::WriteOwnerData(SNetOwnerEntry& entry)
{
    ForAll(components, [&](IComponent& c) { c.WriteOwnerData(entry); });
}

void CComponentSet::OnEvadeChanged(bool evading)
{
    ForAll(components, [&](IComponent& c) { c.OnEvadeChanged(evading); });
}

void CComponentSet::OnNetworkTick()
{
    ForEnabled(components, [&](IComponent& c) { c.OnNetworkTick(); });
}

void CComponentSet::HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader)
{
    // Each reads the request from its start: one that reads its payload
    // must not move where the next one starts.
    ForAll(components, [&](IComponent& c) {
        // The caller's reader is not moved either, whatever the components read.
        CBitReader payload = reader;
        c.HandleMessage(command, playerIndex, payload);
    });
}

void CComponentSet::OnEntityEntered(const CHandle<CEntity>& other)
{
    ForEnabled(components, [&](IComponent& c) { c.OnEntityEntered(other); });
}

void CComponentSet::OnEntityLeft(const CHandle<CEntity>& other)
{
    ForEnabled(components, [&](IComponent& c) { c.OnEntityLeft(other); });
}

void CComponentSet::HandleEntityEvent(const SEntityEvent& event)
{
    ForEnabled(components, [&](IComponent& c) { c.HandleEntityEvent(event); });
}
