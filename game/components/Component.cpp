/*
 * Runs the life cycle that server components share and decides whether one may be enabled. Init
 * takes down earlier state, ApplyParamsFromMap hands over the parameters, and PostInit then
 * settles the enabled flag. SetEnabled and PostInit both test the definition's persistent event,
 * where 0 means none, through the same world lookup.
 */
#include "game/components/Component.h"

#include "game/components/ComponentDef.h"
#include "game/components/ComponentParams.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

bool IComponent::HasPersistentEventHappened(std::int32_t event) const
{
    CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    return world && world->HasPersistentEvent(event);
}

void IComponent::SetEnabled(bool on)
{
    if (!on) {
        enabled = false;
        return;
    }
    const std::int32_t event = def ? def->GetDisablePersistentEvent() : 0;
    enabled = !(event != 0 && HasPersistentEventHappened(event));
}

const IComponent* IComponent::FindComponent(EComponentType, EComponentType wantedType) const
{
    return wantedType == GetType() ? this : nullptr;
}

IComponent* IComponent::FindComponent(EComponentType, EComponentType wantedType)
{
    return wantedType == GetType() ? this : nullptr;
}

bool IComponent::Init()
{
    // Deinit is virtual, so this releases what the derived class acquired; a derived Init that
    // acquired before calling here would lose it again.
    Deinit();
    initialised = true;
    return true;
}

bool IComponent::PostInit()
{
    if (!def)
        return true;
    if (def->IsDisabledOnInit()) {
        SetEnabled(false);
    } else {
        const std::int32_t event = def->GetDisablePersistentEvent();
        // Without an event the flag keeps its earlier value.
        if (event != 0)
            SetEnabled(!HasPersistentEventHappened(event));
    }
    return true;
}

void IComponent::ApplyParamsFromMap(const CComponentParamsMap& params)
{
    ApplyBaseParams(params.GetParams(GetBaseType()));
    ApplyParams(params.GetParams(GetType()));
}
