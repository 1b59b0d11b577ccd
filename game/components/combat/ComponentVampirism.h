#pragma once
// VAMPIRISM: damage dealt that heals the dealer.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

#include <cstdint>

class CComponentVampirismDef : public IComponentDef, public IStatModifierRegister {
public:
    explicit CComponentVampirismDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentVampirismDef() override { CComponentVampirismDef::Clear(); }

    // An optional STATSMODIF block, whose reading gives the result.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_VAMPIRISM; }
};

// Drains its own entity by one health a second, never below 1, heals half
// the HEALTH of every opposing entity it kills, and holds its modifiers on
// its entity while enabled.
class CComponentVampirism : public IComponent, public IStatModifierRegister {
public:
    CComponentVampirism(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentVampirism() override { CComponentVampirism::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_VAMPIRISM; }
    // Copies of the definition's modifiers.
    bool Init() override;
    void Deinit() override;
    void Update(float dt) override;
    // On applies the modifiers to the own entity once, off takes them back.
    void SetEnabled(bool on) override;
    // KILLEDENTITY heals.
    void HandleEntityEvent(const SEntityEvent& event) override;

    float GetSelfDamagePerSecond() const { return selfDamagePerSecond; }
    bool AreModifiersApplied() const { return modifiersApplied != 0; }

private:
    float selfDamagePerSecond = 1.0f;
    float elapsed = 0.0f;
    std::uint8_t modifiersApplied = 0;
};
