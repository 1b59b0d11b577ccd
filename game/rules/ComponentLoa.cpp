#include "game/rules/ComponentLoa.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/world/WorldStandins.h"

bool CComponentLoaDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), DefBlocks::EResource::GUI, kLayout, layoutHandle);
}

void CComponentLoaDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), DefBlocks::EResource::GUI, layoutHandle);
}

void CComponentLoa::DeleteLoa()
{
    if (loa == nullptr)
        return;
    loa->Stop();
    delete loa;
    loa = nullptr;
}

void CComponentLoa::Deinit()
{
    DeleteLoa();
    IComponent::Deinit();
}
