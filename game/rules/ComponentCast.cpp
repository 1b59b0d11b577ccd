#include "game/rules/ComponentCast.h"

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
