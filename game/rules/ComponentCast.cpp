#include "game/rules/ComponentCast.h"

#include "game/world/WorldStandins.h"

bool CComponentCastDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    const DefinitionBlock::CDefNodeRef block = params.GetChild("SKILLS");
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        const char* name = block.GetChildAt(i).GetString("NAME", "");
        if (name && *name)
            skills.emplace_back(name);
    }
    SetLoaded(ok);
    return ok;
}

void CComponentCastDef::Clear()
{
    skills.clear();
    IComponentDef::Clear();
}

bool CComponentCast::Init()
{
    if (!IComponent::Init())
        return false;
    if (const auto* def = dynamic_cast<const CComponentCastDef*>(GetDef())) {
        const std::vector<std::string>& names = def->GetSkills();
        for (std::size_t slot = 0; slot < kSkillSlots && slot < names.size(); ++slot)
            SetSkill(slot, CreateSkill(names[slot]));
    }
    SetInitialised(true);
    return true;
}

void CComponentCast::Deinit()
{
    for (std::size_t slot = 0; slot < kSkillSlots; ++slot)
        SetSkill(slot, nullptr);
    castingSkill = -1;
    animationListener = false;
    IComponent::Deinit();
}

void CComponentCast::SetSkill(std::size_t slot, CSkill* skill)
{
    if (slot >= kSkillSlots) {
        delete skill;
        return;
    }
    delete skills[slot];
    skills[slot] = skill;
}
