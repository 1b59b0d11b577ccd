#pragma once
// VAMPIRISM: damage dealt that heals the dealer.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

class CComponentVampirismDef : public IComponentDef, public IStatModifierRegister {
public:
    explicit CComponentVampirismDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentVampirismDef() override { CComponentVampirismDef::Clear(); }

    // An optional STATSMODIF block, whose reading gives the result.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_VAMPIRISM; }
};

class CComponentVampirism : public IComponent, public IStatModifierRegister {
public:
    CComponentVampirism(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_VAMPIRISM; }
    float GetSelfDamagePerSecond() const { return selfDamagePerSecond; }

private:
    float selfDamagePerSecond = 1.0f;
    [[maybe_unused]] float elapsed = 0.0f;
};
