/*
 * Gives component definitions their common load step and a counted hold on their resources. The
 * virtual AcquireResources runs when the count leaves 0, or again after a failed attempt, and
 * ReleaseResources when it returns to 0.
 */
#include "game/components/ComponentDef.h"

#include "game/world/PersistentEvent.h"

bool IComponentDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& name)
{
    Clear();
    disableOnInit = params.GetBool("DISABLE_ON_INIT", false);
    disablePersistentEvent = PersistentEventFromName(params.GetString("DISABLE_PERSISTENT_EVENT", "NONE"));
    archetypeName = name;
    loaded = true;
    return true;
}

const IComponentDef* IComponentDef::FindDef(EComponentType, EComponentType wantedType) const
{
    return wantedType == GetType() ? this : nullptr;
}

bool IComponentDef::AcquireCounted()
{
    const bool first = acquireCount == 0;
    ++acquireCount;
    if (!first && resourcesAcquired)
        return true;
    // A failed attempt may have loaded part of what it names.
    if (!first)
        ReleaseResources();
    resourcesAcquired = AcquireResources();
    return resourcesAcquired;
}

void IComponentDef::ReleaseCounted()
{
    // The count is unsigned: going below 0 would wrap to 4294967295, and later releases would not
    // bring it back to 0.
    if (acquireCount == 0)
        return;
    if (--acquireCount == 0) {
        ReleaseResources();
        resourcesAcquired = false;
    }
}
