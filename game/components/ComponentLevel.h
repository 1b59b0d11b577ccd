#pragma once
// LEVEL: an entity's experience level and the stat changes it brings.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

#include <cstdint>
#include <vector>

class CComponentLevelDef : public IComponentDef, public IStatModifierRegister {
public:
    explicit CComponentLevelDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentLevelDef() override { CComponentLevelDef::Clear(); }

    // An optional STATSMODIF block; when present, its reading is the result.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_LEVEL; }
};

class CComponentLevel : public IComponent, public IStatModifierRegister {
public:
    static constexpr std::int32_t kMaxAssignedSkills = 2;

    CComponentLevel(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_LEVEL; }

    // With a CAST component: the count of skills given, at most two.
    // Stand-in: the skills themselves are not passed on yet.
    void AssignSkills(std::uint8_t godIndex, const std::vector<std::uint8_t>& skills);
    std::int32_t GetAssignedSkillCount() const { return assignedSkills; }

private:
    std::int32_t assignedSkills = kMaxAssignedSkills;
};
