#pragma once
// CAST: the casting of a player's skills.

#include "game/components/ComponentDef.h"

#include <string>
#include <vector>

class CComponentCastDef : public IComponentDef {
public:
    explicit CComponentCastDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentCastDef() override { CComponentCastDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_CAST; }

    // The non-empty NAMEs of the SKILLS children, in file order.
    const std::vector<std::string>& GetSkills() const { return skills; }

private:
    std::vector<std::string> skills;
};
