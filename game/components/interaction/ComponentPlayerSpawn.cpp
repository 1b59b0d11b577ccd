#include "game/components/interaction/ComponentPlayerSpawn.h"

bool CComponentPlayerSpawnDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    team = params.GetInt("TEAM", -1);
    SetLoaded(ok);
    return ok;
}
