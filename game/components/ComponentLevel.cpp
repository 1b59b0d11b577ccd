#include "game/components/ComponentLevel.h"

#include "game/components/ComponentDefBlocks.h"

bool CComponentLevelDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok)
        DefBlocks::ReadStatsModifBlock(params, *this, ok);
    SetLoaded(ok);
    return ok;
}

void CComponentLevelDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}
