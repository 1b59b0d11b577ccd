#include "game/components/combat/ComponentTavorak.h"

#include "game/components/ComponentDefBlocks.h"

bool CComponentTavorakDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    DefBlocks::ReadStatsModifBlock(params, *this, ok);
    SetLoaded(ok);
    return ok;
}

void CComponentTavorakDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}

bool CComponentTavorakDef::AcquireResources()
{
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {"EXPLOSION_TAVORAK"});
}

void CComponentTavorakDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {"EXPLOSION_TAVORAK"});
}
