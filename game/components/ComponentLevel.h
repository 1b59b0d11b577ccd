#pragma once
// LEVEL: an entity's experience level and the stat changes it brings.

#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

class CComponentLevelDef : public IComponentDef, public IStatModifierRegister {
public:
    explicit CComponentLevelDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentLevelDef() override { CComponentLevelDef::Clear(); }

    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_LEVEL; }
};
