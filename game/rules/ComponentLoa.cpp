#include "game/rules/ComponentLoa.h"

#include "game/components/ComponentDefBlocks.h"

bool CComponentLoaDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), DefBlocks::EResource::GUI, kLayout, layoutHandle);
}

void CComponentLoaDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), DefBlocks::EResource::GUI, layoutHandle);
}
