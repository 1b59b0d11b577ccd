#include "game/components/interaction/ComponentTrail.h"

#include "game/components/ComponentDefBlocks.h"

bool CComponentTrailDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        space = params.GetFloat("SPACE", 1.0f);
        const char* name = params.GetString("ARCHETYPE", "");
        archetype = name ? name : "";
    }
    SetLoaded(ok);
    return ok;
}

bool CComponentTrailDef::AcquireResources()
{
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {archetype.c_str()});
}

void CComponentTrailDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {archetype.c_str()});
}
