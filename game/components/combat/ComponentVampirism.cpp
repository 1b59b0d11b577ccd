#include "game/components/combat/ComponentVampirism.h"

#include "game/components/ComponentDefBlocks.h"

bool CComponentVampirismDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    DefBlocks::ReadStatsModifBlock(params, *this, ok);
    SetLoaded(ok);
    return ok;
}

void CComponentVampirismDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}
