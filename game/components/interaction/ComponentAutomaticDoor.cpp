#include "game/components/interaction/ComponentAutomaticDoor.h"

#include "game/components/ComponentDefBlocks.h"

bool CComponentAutomaticDoorDef::AcquireResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    return DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::MODEL, kModel, modelHandle) &&
           DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::GUI, kLockedLayout, lockedLayoutHandle);
}

void CComponentAutomaticDoorDef::ReleaseResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::GUI, lockedLayoutHandle);
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::MODEL, modelHandle);
}
