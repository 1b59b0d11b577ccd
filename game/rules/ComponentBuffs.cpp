#include "game/rules/ComponentBuffs.h"

bool CComponentBuffsDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    notifyClientGui = params.GetBool("NOTIFY_CLIENT_GUI", false);
    SetLoaded(ok);
    return ok;
}

void CComponentBuffs::Deinit()
{
    running.clear();
    byKind.clear();
    IComponent::Deinit();
}
