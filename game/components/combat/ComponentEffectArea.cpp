#include "game/components/combat/ComponentEffectArea.h"

#include "game/components/ComponentDefBlocks.h"

bool CComponentEffectAreaDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    affectTeam = params.GetBool("AFFECT_TEAM", true);
    DefBlocks::ReadStatsModifBlock(params, *this, ok);
    DefBlocks::ReadBuffBlock(params, *this, GetArchetypeManager(), ok, archetypeName);
    SetLoaded(ok);
    return ok;
}

void CComponentEffectAreaDef::Clear()
{
    ReleaseBuffs();
    ReleaseStatModifiers();
    IComponentDef::Clear();
}
