#include "game/components/combat/ComponentShockwave.h"

bool CComponentShockwaveDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok)
        ok = LoadActions(params.GetChild("ACTIONS"), GetArchetypeManager());
    if (ok) {
        radius = params.GetFloat("RADIUS", 10.0f);
        time = params.GetFloat("TIME", 0.5f);
        sameTeam = params.GetBool("SAME_TEAM", false);
    }
    SetLoaded(ok);
    return ok;
}

void CComponentShockwaveDef::Clear()
{
    ClearActions();
    IComponentDef::Clear();
}

void CComponentShockwave::Deinit()
{
    ClearActions();
    alreadyHit.clear();
    IComponent::Deinit();
}
