#include "game/components/interaction/ComponentAutomaticDoor.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"

#include <cstdio>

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

void CComponentAutomaticDoor::ApplyParams(const CComponentParams& params)
{
    IComponent::ApplyParams(params);
    for (std::int32_t index = 0;; ++index) {
        char name[32];
        std::snprintf(name, sizeof(name), "CORRIDOR_%d_ID", index);
        std::int32_t id = 0;
        if (!params.TryGetInt(name, id))
            break;
        corridorIds.insert(id);
    }
}

void CComponentAutomaticDoor::Deinit()
{
    corridorIds.clear();
    IComponent::Deinit();
}
