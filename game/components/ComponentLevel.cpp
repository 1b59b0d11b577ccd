#include "game/components/ComponentLevel.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/world/Entity.h"

#include <algorithm>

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

void CComponentLevel::AssignSkills(std::uint8_t, const std::vector<std::uint8_t>& skills)
{
    CEntity* entity = GetEntity();
    if (!entity || !entity->GetComponent(COMPONENT_CAST))
        return;
    assignedSkills = std::min(static_cast<std::int32_t>(skills.size()), kMaxAssignedSkills);
}
