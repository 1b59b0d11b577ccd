#pragma once
// LEVEL: an entity's experience level and the stat changes it brings.

#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

class CComponentLevelDef : public IComponentDef, public IStatModifierRegister {
public:
    explicit CComponentLevelDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentLevelDef() override { CComponentLevelDef::Clear(); }

    // An optional STATSMODIF block; when present, its reading is the result.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_LEVEL; }
};
