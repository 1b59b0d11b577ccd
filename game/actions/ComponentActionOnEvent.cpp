#include "game/actions/ComponentActionOnEvent.h"

bool CComponentActionOnEventDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok)
        ok = LoadActions(params.GetChild("ACTIONS"), GetArchetypeManager());
    SetLoaded(ok);
    return ok;
}

void CComponentActionOnEventDef::Clear()
{
    ClearActions();
    IComponentDef::Clear();
}
