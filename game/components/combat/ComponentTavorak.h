#pragma once
// TAVORAK: the frenzy mode and the stat changes it brings.

#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

class CComponentTavorakDef : public IComponentDef, public IStatModifierRegister {
public:
    explicit CComponentTavorakDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentTavorakDef() override { CComponentTavorakDef::Clear(); }

    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_TAVORAK; }
};
